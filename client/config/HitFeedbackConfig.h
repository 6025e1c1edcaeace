// Tuning of the battle's hit feedback (assets/config/HitFeedbackConfig.json): the floating damage
// numbers and the camera shake.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace Client {

struct DamageNumberConfig {
    int32_t poolSize = 24;   // numbers on screen at once; the oldest is reused past that
    float lifetime = 0.8f;   // seconds from appearing to gone
    float rise = 1.2f;       // metres risen over the lifetime (before the distance scale)
    float height = 0.6f;     // metres of a digit's height up to 12 m away; grows beyond (DistanceScale)
    float fadeStart = 0.5f;  // share of the lifetime before the number starts to fade
    engine::Color unitColor{1.0f, 0.95f, 0.45f, 1.0f};
    engine::Color doorColor{1.0f, 0.45f, 0.3f, 1.0f};
    engine::Color shadowColor{0.05f, 0.03f, 0.02f, 0.85f};

    template <class V>
    void Reflect(V& v) {
        v("poolSize", poolSize);
        v("lifetime", lifetime);
        v("rise", rise);
        v("height", height);
        v("fadeStart", fadeStart);
        v("unitColor", unitColor);
        v("doorColor", doorColor);
        v("shadowColor", shadowColor);
    }
};

struct ShakeConfig {
    float amplitude = 0.1f;  // metres at the start
    float duration = 0.25f;  // seconds to die away
    template <class V>
    void Reflect(V& v) {
        v("amplitude", amplitude);
        v("duration", duration);
    }
};

struct HitFeedbackConfig {
    DamageNumberConfig damageNumbers;
    ShakeConfig stoneShake{0.12f, 0.3f};
    ShakeConfig doorShake{0.05f, 0.2f};
    float shakeFrequency = 28.0f;  // oscillations per second

    template <class V>
    void Reflect(V& v) {
        v("damageNumbers", damageNumbers);
        v("stoneShake", stoneShake);
        v("doorShake", doorShake);
        v("shakeFrequency", shakeFrequency);
    }

    // The shipped tuning (loaded once; the defaults above if the file is missing or bad, with the
    // loader's error logged).
    static const HitFeedbackConfig& Get();
};

}  // namespace Client
