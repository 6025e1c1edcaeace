/*
 * Draws the debug window's page on the running game, reading objects, fields and ECS pools afresh
 * in each pass. A field edit goes from its widget in DrawComponent through Apply to SetField,
 * which hands that one field to the type's reflected loader; a refusal is kept in _lastError and
 * shown above the components. Name, transform, layer and active flag go straight to the object
 * instead. Pausing and stepping work only through the engine's time scale: StepFrame lets time run
 * and a later Tick stops it, so Tick has to be called even in passes where the page is not drawn.
 */
#include "client/debug/LiveInspector.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "client/debug/SampleGuiWindow.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/AssetWatcher.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

namespace Client {

namespace {

constexpr float kFontSize = 20;         // px: the page holds more than the cheats, in a smaller font
constexpr int kMaxEntitiesShown = 400;  // rows of the entity list; the counts cover every entity
constexpr int kMaxSearchResults = 200;

// Compares with both sides lowered, so "door" is found in "FrontDoor". An empty part matches
// everything, which is what makes an empty search or filter text select the whole list.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // The cast is needed because tolower is undefined for negative values, and a plain char
        // above 127 can be negative.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// "(1, 2, 3)" -> {1, 2, 3}; false when the text is not such a tuple of `count` numbers.
bool ParseTuple(const std::string& text, float* out, int count) {
    // The size is tested first: front() and back() need a non-empty string.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    const char* p = text.c_str() + 1;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        // strtof leaves end where it stopped, and end equal to p means it found no number. For
        // "(1, 2)" with count 3 the third round starts at ')' and fails. Numbers read before a
        // failure stay in out, so callers use it only after true.
        out[i] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        while (*p == ',' || *p == ' ') ++p;
    }
    // Only the closing bracket may be left: "(1, 2, 3, 4)" read with count 3 stops at the 4 and is
    // refused.
    return *p == ')';
}

// The JSON a field's text form stands for, as the loader reads it: tuples become arrays, asset
// paths strings. Text that is not JSON (lists of paths, nested records) is given as it is.
std::string JsonText(const engine::FieldInfo& f) {
    std::string text = f.value;
    if (!text.empty() && text.front() == '(' && text.back() == ')') {
        text.front() = '[';
        text.back() = ']';
    }
    // dump() adds the quotes and escapes. The text null stays bare, so that it parses as JSON null
    // and not as a path of that name.
    if (f.type.rfind("AssetRef<", 0) == 0 && text != "null") return nlohmann::json(text).dump();
    return text;
}

// Edit texts of the JSON boxes while they are being typed in, by widget id.
std::unordered_map<ImGuiID, std::string>& EditTexts() {
    static std::unordered_map<ImGuiID, std::string> texts;
    return texts;
}

bool IsIntegerType(const std::string& type) {
    // Prefix tests, so sized names such as int64_t and uint8_t count as integers too.
    return type == "int" || type.rfind("int", 0) == 0 || type.rfind("uint", 0) == 0;
}

}  // namespace

// ---- operations ----------------------------------------------------------------------------------

bool LiveInspector::SetField(engine::Component& component, std::string_view field,
                             const nlohmann::json& value, std::string* error) {
    auto fail = [&](std::string message) {
        if (error != nullptr) *error = std::move(message);
        return false;
    };
    // Handled before the reflection lookup, through the behaviour's own setter, so it does not
    // depend on the type having a loader.
    if (field == "enabled") {
        auto* behaviour = dynamic_cast<engine::Behaviour*>(&component);
        if (behaviour == nullptr) return fail("enabled: only behaviours can be switched off");
        // Checked up front because get<bool>() throws on any other JSON type, and this branch lies
        // outside the try block below.
        if (!value.is_boolean()) return fail("enabled: expected true or false");
        behaviour->SetEnabled(value.get<bool>());
        return true;
    }
    const engine::TypeInfo* info = engine::TypeRegistry::Of(component);
    if (info == nullptr || info->load == nullptr) return fail("this component type has no reflected fields");
    // The same loader a scene file goes through, given only this one field.
    engine::LoadContext ctx(std::string(component.gameObject().name()) + "." + info->name);
    // Loader exceptions end here as a message. Let through, they would unwind a half-drawn GUI
    // pass and skip its closing Pop and End calls.
    try {
        info->load(info->fromComponent(&component), nlohmann::json{{std::string(field), value}}, ctx,
                   nullptr);
    } catch (const engine::AssetError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return true;
}

std::vector<engine::GameObject*> LiveInspector::Search(std::string_view text) {
    std::vector<engine::GameObject*> out;
    // A struct and not a lambda, since the walk has to call itself for the children. An object is
    // added before its children, which gives the depth-first order.
    struct Walk {
        std::string_view text;
        std::vector<engine::GameObject*>& out;
        void operator()(engine::GameObject& o) {
            if (ContainsNoCase(o.name(), text)) out.push_back(&o);
            for (engine::Transform* child : o.transform().children()) (*this)(child->gameObject());
        }
    } walk{text, out};
    for (engine::Scene* scene : engine::SceneManager::LiveScenes())
        for (engine::GameObject* root : scene->rootObjects())
            if (root != nullptr && !root->isDestroyPending()) walk(*root);
    return out;
}

// Pairs sort by type name first. Pools that are empty at the moment are returned with a count of
// 0; DrawWorld leaves those out when it prints.
std::vector<std::pair<std::string, int>> LiveInspector::ComponentCounts(const engine::ecs::World& world) {
    std::vector<std::pair<std::string, int>> out;
    for (const engine::ecs::PoolBase* pool : world.Pools()) out.emplace_back(pool->TypeName(), pool->Count());
    std::sort(out.begin(), out.end());
    return out;
}

// Asks every pool about the entity, so the cost grows with the number of component types. Sorting
// keeps a row's text independent of the pool order.
std::vector<std::string> LiveInspector::EntityComponents(const engine::ecs::World& world, int entity) {
    std::vector<std::string> out;
    for (const engine::ecs::PoolBase* pool : world.Pools())
        if (pool->Has(entity)) out.push_back(pool->TypeName());
    std::sort(out.begin(), out.end());
    return out;
}

void LiveInspector::Pause() {
    // Going on while already paused would cut short a step in progress.
    if (_paused) return;
    // Only a positive scale is remembered: at 0.5, Pause stores 0.5 and Resume brings it back. If
    // time already stands still, the earlier _runScale is kept.
    if (engine::Time::TimeScale() > 0) _runScale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    _paused = true;
    _stepping = false;
}

void LiveInspector::Resume() {
    if (!_paused) return;
    engine::Time::SetTimeScale(_runScale);
    _paused = false;
    // Drops a step still in progress. Otherwise the next Tick would see time moving and set the
    // scale of a resumed game back to 0.
    _stepping = false;
}

void LiveInspector::StepFrame() {
    if (!_paused) return;
    // The scale set now is read when the next frame begins; Tick in that frame's GUI pass stops it.
    engine::Time::SetTimeScale(_runScale);
    _stepping = true;
    // The mark Tick compares with. It must be the time before the step's frame, so that any later
    // time means the frame has run.
    _stepAskedAt = engine::Time::TimeSinceStart();
}

void LiveInspector::SetRunScale(float scale) {
    _runScale = std::clamp(scale, 0.0f, 10.0f);
    // While paused the new scale is only stored, and applies from the next StepFrame or Resume;
    // setting it at once would start the game.
    if (!_paused) engine::Time::SetTimeScale(_runScale);
}

void LiveInspector::Tick() {
    // The first pass in which the game's time has moved on ends the step: one frame ran.
    if (!_stepping || !(engine::Time::TimeSinceStart() > _stepAskedAt)) return;
    // Asked at 12.0 s, the rest of that pass still reads 12.0 and returns above; the next frame
    // reads about 12.02 and gets here. _paused stayed true throughout, so only the scale has to go
    // back to 0.
    _stepping = false;
    engine::Time::SetTimeScale(0);
}

// ---- drawing -------------------------------------------------------------------------------------

void LiveInspector::Draw(engine::ecs::World* world) {
    // Taken from the font's own size, because GetFontSize() already includes the scale set here. A
    // 10 px font gives 20 / 10 = 2 in every pass.
    const float base = ImGui::GetFont()->FontSize * ImGui::GetIO().FontGlobalScale;
    if (base > 0) ImGui::SetWindowFontScale(kFontSize / base);
    DrawFrameControls();
    // EndTabBar may only follow a true result. Leaving here also keeps _showTab, so a requested
    // tab waits for a pass that does draw the bar.
    if (!ImGui::BeginTabBar("##inspector")) return;
    auto flags = [this](Tab tab) {
        return _showTab == static_cast<int>(tab) ? ImGuiTabItemFlags_SetSelected : ImGuiTabItemFlags_None;
    };
    if (ImGui::BeginTabItem("Scene", nullptr, flags(Tab::Scene))) {
        const float treeHeight = ImGui::GetContentRegionAvail().y * 0.4f;
        // EndChild is due whatever BeginChild returned, unlike EndTabItem, which belongs inside
        // the if.
        if (ImGui::BeginChild("##tree", ImVec2(0, treeHeight), true)) DrawSceneTree();
        ImGui::EndChild();
        if (ImGui::BeginChild("##selected", ImVec2(0, 0), true)) DrawSelected();
        ImGui::EndChild();
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("ECS", nullptr, flags(Tab::World))) {
        if (world != nullptr && world->IsAlive())
            DrawWorld(*world);
        else
            ImGui::TextUnformatted("No level world is running.");
        ImGui::EndTabItem();
    }
    const auto& problems = engine::AssetWatcher::Instance().errors();
    // ImGui takes the id from the part after ###, so the tab stays the same one, and stays
    // selected, when its caption gains or loses the "(!)".
    if (ImGui::BeginTabItem(problems.empty() ? "Assets###assets" : "Assets (!)###assets", nullptr,
                            flags(Tab::Assets))) {
        engine::AssetWatcher& watcher = engine::AssetWatcher::Instance();
        ImGui::Text("Hot reload: %s", watcher.watching() ? "watching assets/" : "off");
        for (const std::string& line : watcher.recent()) ImGui::TextWrapped("%s", line.c_str());
        if (!problems.empty()) ImGui::Separator();
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.45f, 0.4f, 1));
        for (const auto& [path, message] : problems) ImGui::TextWrapped("%s", message.c_str());
        ImGui::PopStyleColor();
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
    // The request is good for one pass; left set, it would force that tab to the front again and
    // again and the user could not leave it.
    _showTab = -1;
}

void LiveInspector::DrawFrameControls() {
    if (ImGui::Button(_paused ? "Resume" : "Pause")) _paused ? Resume() : Pause();
    ImGui::SameLine();
    // Step is greyed out while the game runs and while an earlier step has not ended yet.
    ImGui::BeginDisabled(!_paused || _stepping);
    if (ImGui::Button("Step")) StepFrame();
    ImGui::EndDisabled();
    ImGui::SameLine();
    float scale = _runScale;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    // The slider spans 0 to 4, but ImGui lets a value be typed in with Ctrl+click; SetRunScale
    // clamps that to at most 10.
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) SetRunScale(scale);
    ImGui::Text("frame %ld, %.1f s", engine::Time::FrameCount(), engine::Time::TimeSinceStart());
}

void LiveInspector::DrawSceneTree() {
    ImGui::SetNextItemWidth(-1);
    SampleGuiWindow::InputString("##search", _search, 0, "search objects by name");
    // A search text replaces the tree with a flat list of matches.
    if (!_search.empty()) {
        const auto found = Search(_search);
        int shown = 0;
        for (engine::GameObject* o : found) {
            // With 250 matches, 200 rows are drawn and the 201st round prints "... 50 more".
            if (++shown > kMaxSearchResults) {
                ImGui::Text("... %d more", static_cast<int>(found.size()) - kMaxSearchResults);
                break;
            }
            // Objects may share a name, so the address keeps their rows' ids apart.
            ImGui::PushID(o);
            if (ImGui::Selectable(o->name().c_str(), o == selected())) Select(o);
            ImGui::PopID();
        }
        return;
    }
    for (engine::Scene* scene : engine::SceneManager::LiveScenes()) {
        const std::string title = scene->name().empty() ? std::string("(scene)") : scene->name();
        if (!ImGui::TreeNodeEx(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (engine::GameObject* root : scene->rootObjects())
            if (root != nullptr && !root->isDestroyPending()) DrawNode(*root);
        ImGui::TreePop();
    }
}

// Draws one object and, if its node is open, its children by recursion. The object's address
// serves as the node id, so siblings with equal names open and close separately.
void LiveInspector::DrawNode(engine::GameObject& object) {
    const auto& children = object.transform().children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (&object == selected()) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    const bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.name().c_str());
    if (!object.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only folds or unfolds the node; a click elsewhere on the row selects.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Select(&object);
    if (!open) return;
    for (engine::Transform* child : children) DrawNode(child->gameObject());
    // Needed for leaves too: ImGui reports a leaf as open and pushes its id like any other node.
    ImGui::TreePop();
}

void LiveInspector::DrawSelected() {
    // Fetched anew in each pass, since the weak reference turns null once the object is destroyed.
    engine::GameObject* object = selected();
    if (object == nullptr) {
        ImGui::TextUnformatted("Select an object in the tree.");
        return;
    }
    // Widgets take 60% of the row, names the rest.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
    DrawObjectHeader(*object);
    if (!_lastError.empty()) ImGui::TextColored(ImVec4(1, 0.45f, 0.4f, 1), "%s", _lastError.c_str());
    // Counts the drawn components and becomes their ImGui id, so two components of the same type
    // do not share widgets.
    int index = 0;
    for (engine::Component* c : object->components())
        if (dynamic_cast<engine::Transform*>(c) == nullptr) DrawComponent(*c, index++);  // in the header
    ImGui::PopItemWidth();
}

void LiveInspector::DrawObjectHeader(engine::GameObject& object) {
    // A copy is edited, and SetName is called only on Enter, so half-typed names never reach the
    // object.
    std::string name = object.name();
    if (SampleGuiWindow::InputString("name", name, ImGuiInputTextFlags_EnterReturnsTrue))
        object.SetName(name);
    bool active = object.activeSelf();
    if (ImGui::Checkbox("active", &active)) object.SetActive(active);
    ImGui::SameLine();
    int layer = object.layer();
    ImGui::SetNextItemWidth(120);
    if (ImGui::InputInt("layer", &layer)) object.SetLayer(layer);
    engine::Transform& t = object.transform();
    // The drag widgets read and write three floats in a row starting at x. Setters run only in a
    // pass where a widget changed, so merely looking at an object writes nothing to it.
    engine::Vector3 p = t.localPosition();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    engine::Vector3 r = t.localEulerAngles();
    if (ImGui::DragFloat3("rotation", &r.x, 0.5f)) t.SetLocalEulerAngles(r);
    engine::Vector3 s = t.localScale();
    if (ImGui::DragFloat3("scale", &s.x, 0.02f)) t.SetLocalScale(s);
}

void LiveInspector::Apply(engine::Component& component, const std::string& field,
                          const nlohmann::json& value) {
    std::string error;
    // An accepted edit clears the message of an earlier refusal, whichever field that was about.
    if (SetField(component, field, value, &error)) {
        _lastError.clear();
        return;
    }
    _lastError = error;
    engine::Log::Warning("LiveInspector: " + error);
}

void LiveInspector::DrawComponent(engine::Component& component, int index) {
    std::string title(component.typeName().empty() ? "(unregistered component)" : component.typeName());
    ImGui::PushID(index);
    // A folded component stops here, before its fields are read. The id pushed above has to be
    // popped on this path as well.
    if (!ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::PopID();
        return;
    }
    // Field values arrive as text. Each widget edits a local copy parsed from it, and only Apply
    // changes the component.
    for (const engine::FieldInfo& f : engine::InspectComponent(component)) {
        const char* label = f.name.c_str();
        ImGui::PushID(label);
        if (f.type == "bool") {
            bool v = f.value == "true";
            if (ImGui::Checkbox(label, &v)) Apply(component, f.name, v);
        } else if (!f.options.empty()) {
            // Fields with a fixed set of options are caught before the number types, and the
            // chosen option is passed on by name.
            if (ImGui::BeginCombo(label, f.value.c_str())) {
                for (const std::string& option : f.options)
                    if (ImGui::Selectable(option.c_str(), option == f.value))
                        Apply(component, f.name, option);
                ImGui::EndCombo();
            }
        } else if (IsIntegerType(f.type)) {
            // One 64-bit widget serves all integer widths. It reports on Enter, so typing 150 does
            // not apply 1 and 15 on the way.
            long long v = std::strtoll(f.value.c_str(), nullptr, 10);
            if (ImGui::InputScalar(label, ImGuiDataType_S64, &v, nullptr, nullptr, "%lld",
                                   ImGuiInputTextFlags_EnterReturnsTrue))
                Apply(component, f.name, static_cast<int64_t>(v));
        } else if (f.type == "float" || f.type == "double") {
            float v = std::strtof(f.value.c_str(), nullptr);
            // Dragging moves the value by 1% of its size per pixel: 250 changes by 2.5. The floor
            // of 0.001 lets a value of 0 be dragged at all.
            const float speed = std::max(0.001f, std::fabs(v) * 0.01f);
            if (ImGui::DragFloat(label, &v, speed, 0, 0, "%g")) Apply(component, f.name, v);
        } else if (f.type == "Color") {
            float c[4];
            // Text that is not a tuple of four numbers draws no widget, and the unset array is
            // never read.
            if (ParseTuple(f.value, c, 4) && ImGui::ColorEdit4(label, c))
                Apply(component, f.name, nlohmann::json::array({c[0], c[1], c[2], c[3]}));
        } else if (f.type == "Vector2" || f.type == "Vector3" || f.type == "Vector4") {
            // The last character of the type name is the component count: '3' - '0' is 3 for
            // Vector3.
            const int n = f.type.back() - '0';
            float v[4] = {0, 0, 0, 0};
            bool changed = false;
            if (ParseTuple(f.value, v, n)) {
                if (n == 2) changed = ImGui::DragFloat2(label, v, 0.05f);
                if (n == 3) changed = ImGui::DragFloat3(label, v, 0.05f);
                if (n == 4) changed = ImGui::DragFloat4(label, v, 0.05f);
            }
            if (changed) {
                nlohmann::json a = nlohmann::json::array();
                for (int i = 0; i < n; ++i) a.push_back(v[i]);
                Apply(component, f.name, a);
            }
        } else if (f.type.rfind("Ref<", 0) == 0 || f.type.rfind("vector<Ref<", 0) == 0) {
            ImGui::LabelText(label, "%s", f.value.c_str());  // ids of a file: not editable live
        } else {
            // Anything else in its JSON form; Enter applies it through the loader.
            const ImGuiID id = ImGui::GetID("##json");
            std::string& text = EditTexts()[id];
            if (ImGui::GetActiveID() != id) text = JsonText(f);
            if (SampleGuiWindow::InputString(label, text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                // With exceptions turned off, bad text yields a discarded value, so a typing
                // mistake becomes a message and never reaches the loader.
                const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
                if (parsed.is_discarded())
                    _lastError = f.name + ": not JSON: " + text;
                else
                    Apply(component, f.name, parsed);
            }
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s (JSON; Enter applies)", f.type.c_str());
        }
        ImGui::PopID();
    }
    ImGui::PopID();
}

void LiveInspector::DrawWorld(engine::ecs::World& world) {
    ImGui::Text("%d entities", world.EntityCount());
    if (ImGui::CollapsingHeader("Components per type", ImGuiTreeNodeFlags_DefaultOpen)) {
        for (const auto& [type, count] : ComponentCounts(world))
            if (count > 0) ImGui::Text("%6d  %s", count, type.c_str());
    }
    if (!ImGui::CollapsingHeader("Entities", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::SetNextItemWidth(-1);
    SampleGuiWindow::InputString("##entityFilter", _entityFilter, 0,
                                 "only entities with a component named like");
    int shown = 0;
    for (int e = 0; e < world.EntitySlots(); ++e) {
        // Slots are numbered through, dead ones included, so the number shown is the slot index
        // and may have gaps.
        if (!world.IsEntityAlive(e)) continue;
        const auto types = EntityComponents(world, e);
        std::string line;
        // An entity without components has no name to match and appears only while the filter is
        // empty.
        bool match = _entityFilter.empty();
        for (const std::string& t : types) {
            line += (line.empty() ? "" : ", ") + t;
            match = match || ContainsNoCase(t, _entityFilter);
        }
        if (!match) continue;
        // Only matching entities count towards the limit, so a narrower filter can bring up
        // entities from later slots.
        if (++shown > kMaxEntitiesShown) {
            ImGui::TextUnformatted("... (narrow the list with the filter)");
            break;
        }
        ImGui::TextWrapped("#%d (gen %u): %s", e, static_cast<unsigned>(world.Generation(e)), line.c_str());
    }
}

}  // namespace Client
