// LiveInspector: the debug window's page for looking into the running game. It shows the scene
// tree (with a name search), the selected object's components with their reflected fields, the
// level's ECS world (entities with their components, and how many components of each type there
// are), and holds the frame controls: pause, step one frame, time scale.
//
// Decisions:
// - No per-type GUI code: fields come from the same reflection that loads asset files
//   (engine::InspectComponent), and an edit goes back through that loader (SetField), as if the
//   scene file had said `"field": value`. So an edit obeys the same checks as a file: a value the
//   loader refuses is reported and changes nothing. Numbers, booleans, colours, vectors and enums
//   (by name) get widgets; every other field takes its JSON form in a text box (strings, asset
//   paths, lists, nested records given as an object of the fields to change). Object references
//   are shown but not edited: they are ids within a file, which a live object no longer has.
// - The transform, name, active flag and layer are the object's own data, edited through its API.
// - The ECS view is read only: components are plain records without reflection.
// - Pause sets the time scale to 0 and remembers the scale; "Step" lets exactly one frame run at
//   that scale (the next GUI pass pauses again); closing the window resumes.
// - The selection is a weak reference: an object destroyed while selected just deselects.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/World.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Client {

class LiveInspector {
public:
    // Draws the page inside the debug window's GUI pass. `world` may be null (no level running).
    void Draw(engine::ecs::World* world);
    // Runs every GUI pass while the window is open, drawn or not: ends a requested single step.
    void Tick();

    // ---- what the page does, usable without a GUI pass --------------------------------------------
    // Sets one reflected field of `component` from its JSON form through the asset loader (and
    // "enabled" of a behaviour). False, with the loader's message in `error`, when refused.
    static bool SetField(engine::Component& component, std::string_view field, const nlohmann::json& value,
                         std::string* error = nullptr);
    // Objects of every live scene whose name contains `text` (any case), depth first in scene order.
    static std::vector<engine::GameObject*> Search(std::string_view text);
    // (type name, count) of every component type that has a pool in `world`, by name.
    static std::vector<std::pair<std::string, int>> ComponentCounts(const engine::ecs::World& world);
    // The type names of an entity's components, by name.
    static std::vector<std::string> EntityComponents(const engine::ecs::World& world, int entity);

    enum class Tab { Scene, World, Assets };
    // Brings a tab to the front in the next pass.
    void ShowTab(Tab tab) { _showTab = static_cast<int>(tab); }

    void Select(engine::GameObject* object) { _selected = object; }
    engine::GameObject* selected() const { return _selected.get(); }

    void Pause();
    void Resume();
    void StepFrame();  // while paused: one frame runs at the remembered scale
    bool paused() const { return _paused; }
    // The scale used while running (the one restored by Resume).
    float runScale() const { return _runScale; }
    void SetRunScale(float scale);

    // The last refused edit, "" when the last edit was taken.
    const std::string& lastError() const { return _lastError; }

private:
    void DrawFrameControls();
    void DrawSceneTree();
    void DrawNode(engine::GameObject& object);
    void DrawSelected();
    void DrawObjectHeader(engine::GameObject& object);
    void DrawComponent(engine::Component& component, int index);
    void DrawWorld(engine::ecs::World& world);
    void Apply(engine::Component& component, const std::string& field, const nlohmann::json& value);

    engine::Ref<engine::GameObject> _selected;
    std::string _search;
    std::string _entityFilter;  // shows only entities with a component whose name contains this
    std::string _lastError;
    int _showTab = -1;  // a Tab to bring to the front, or -1
    bool _paused = false;
    bool _stepping = false;  // one frame is running; the next pass pauses again
    float _stepAskedAt = 0;  // game time when the step was asked for
    float _runScale = 1;
};

}  // namespace Client
