// Behaviours and records used by the scene and app tests; every hook call is written to a journal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Objects.h"

namespace gstest {

// "Name.Hook" lines in call order.
std::vector<std::string>& Journal();
// Index of the first journal line equal to `line`, or -1.
int IndexOf(const std::string& line);
int CountOf(const std::string& line);

// Journals every hook as "<object name>.<Hook>".
struct Recorder : engine::Behaviour {
    std::string label;  // journal prefix; the object's name when empty
    template <class V>
    void Reflect(V& v) {
        v("label", label);
    }
    std::string Prefix() const { return label.empty() ? gameObject().name() : label; }
    void Note(const char* hook) { Journal().push_back(Prefix() + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "OnFocusTrue" : "OnFocusFalse"); }
};

enum class Mood { Calm, Angry, Sleepy };

struct Stats {
    int hp = 10;
    float armor = 0.5f;
    std::vector<std::string> tags;
    template <class V>
    void Reflect(V& v) {
        v("hp", hp);
        v("armor", armor);
        v("tags", tags);
    }
};

// A data record loadable as an asset.
struct Tuning {
    float speed = 1;
    int count = 3;
    Stats stats;
    template <class V>
    void Reflect(V& v) {
        v("speed", speed);
        v("count", count);
        v("stats", stats);
    }
};

// A record whose fields carry rules: ranges on numbers, vectors and lists, and a required asset.
struct Bounded {
    int count = 1;
    float rate = 1;
    engine::Vector2 spread{0, 0};
    std::vector<int> steps;
    engine::AssetRef<Tuning> tuning;
    template <class V>
    void Reflect(V& v) {
        v("count", count, engine::Range(1, 100));
        v("rate", rate, engine::Range(0, 10.5));
        v("spread", spread, engine::Range(-1, 1));
        v("steps", steps, engine::Range(0, 9));
        v("tuning", tuning, engine::Required());
    }
};

// One field of every supported kind.
struct AllFields : engine::Behaviour {
    bool flag = false;
    int count = 0;
    uint8_t small = 0;
    float speed = 1;
    double precise = 0;
    std::string title;
    Mood mood = Mood::Calm;
    engine::Vector2 v2{0};
    engine::Vector3 v3{0};
    engine::Vector4 v4{0};
    engine::Quaternion rotation{1, 0, 0, 0};
    engine::Color color;
    std::vector<int> numbers;
    Stats stats;
    std::vector<Stats> waves;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Recorder> recorder;
    std::vector<engine::Ref<engine::GameObject>> group;
    engine::AssetRef<Tuning> tuning;
    engine::AssetRef<engine::Template> prefab;
    template <class V>
    void Reflect(V& v) {
        v("flag", flag);
        v("count", count);
        v("small", small);
        v("speed", speed);
        v("precise", precise);
        v("title", title);
        v("mood", mood);
        v("v2", v2);
        v("v3", v3);
        v("v4", v4);
        v("rotation", rotation);
        v("color", color);
        v("numbers", numbers);
        v("stats", stats);
        v("waves", waves);
        v("target", target);
        v("anchor", anchor);
        v("recorder", recorder);
        v("group", group);
        v("tuning", tuning);
        v("prefab", prefab);
    }
};

// A Recorder that also runs code given by the test.
struct Scripted : Recorder {
    std::function<void(Scripted&)> onStart, onUpdate, onLateUpdate, onDestroy;
    void Start() override {
        Recorder::Start();
        if (onStart) onStart(*this);
    }
    void Update() override {
        Recorder::Update();
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Recorder::LateUpdate();
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (onDestroy) onDestroy(*this);
    }
};

// A behaviour without fields, to check that such types load and copy.
struct Marker : engine::Behaviour {};

}  // namespace gstest
