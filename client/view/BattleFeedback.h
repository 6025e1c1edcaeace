// Battle feedback beyond the hit flash: floating damage numbers and the camera shake.
//
// - DamageNumbers (one per scene, made on first use): a fixed pool of small world-space canvases,
//   each a number with a dark shadow, that rise and fade over the configured lifetime, turned to
//   face the camera and sized with its distance. Show() takes a free entry (or the oldest), so
//   once the pool exists a hit allocates nothing. The damage step calls it once per victim per
//   frame with that frame's sum, so arrows of a volley landing together make one number.
// - CameraShake: a short decaying offset of the main camera, added after every LateUpdate and
//   taken off again at the end of the frame, so only the drawn image moves: everything that
//   reads the camera during a frame (the aim, the landing marker, the bot) sees its real pose.
// Tuning: HitFeedbackConfig.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace Client {

class DamageNumbers final : public engine::Behaviour {
public:
    enum class Kind { Unit, Door };

    // The scene's numbers (created in the active scene on first use).
    static DamageNumbers* Instance();
    // A number for `amount` rising from `position` (its lowest point); amounts <= 0 show nothing.
    void Show(const engine::Vector3& position, int amount, Kind kind);

    int liveCount() const;
    int poolSize() const { return static_cast<int>(_entries.size()); }
    // The text of a live number (tests); null when that entry is free.
    const engine::Text* liveText(int index) const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    template <class V>
    void Reflect(V&) {}

private:
    struct Entry {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Text> text;
        engine::Ref<engine::Text> shadow;
        engine::Vector3 start{0.0f};
        engine::Color color;
        float scale = 1.0f;
        float age = -1.0f;  // < 0: free
        std::array<char, 16> digits{};
    };
    void Place(Entry& e);
    std::vector<Entry> _entries;
};

class CameraShake {
public:
    // Starts (or strengthens) a shake of `amplitude` metres dying away over `duration` seconds.
    static void Kick(float amplitude, float duration);
    static bool active();
    // Frame hooks (the shake module calls them; tests may too): Apply moves the main camera by the
    // current offset, Restore puts back exactly the pose it had before Apply.
    static void Apply();
    static void Restore();
    // Forgets any running shake (a new scene).
    static void Reset();
};

}  // namespace Client
