/*
 * Draws up to two stacked panels in the GUI pass, the reload offer and the list of bad files, and
 * decides at start whether the assets are watched. Both panels read the AssetWatcher singleton
 * afresh in each pass, so no state is kept here and a panel goes away once the watcher has nothing
 * for it. The option parser and the start callback share one mode value. A command-line choice
 * therefore counts only if it is parsed before the engine runs that callback, which creates the
 * notice's object and returns the decision.
 */
#include "client/debug/HotReloadNotice.h"

#include <imgui.h>

#include <optional>
#include <string>

#include "engine/app/App.h"
#include "engine/app/Host.h"
#include "engine/app/Options.h"
#include "engine/scene/AssetWatcher.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(HotReloadNotice);

void HotReloadNotice::OnGUI() {
    engine::AssetWatcher& watcher = engine::AssetWatcher::Instance();
    const auto& errors = watcher.errors();
    if (watcher.reloadOffer().empty() && errors.empty()) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    // Below the top bar, so the debug window's button (and its "Assets" details) stays reachable.
    float y = viewport->Pos.y + viewport->Size.y * 0.16f;
    if (!watcher.reloadOffer().empty()) {
        // Only this small window takes the pointer (its two buttons).
        ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + 8, y));
        // Height 0 lets the window fit its text, while the width stays fixed at the viewport's
        // less 8 px on either side, which gives TextWrapped an edge to wrap at.
        ImGui::SetNextWindowSize(ImVec2(viewport->Size.x - 16, 0));
        ImGui::SetNextWindowBgAlpha(0.9f);
        if (ImGui::Begin("##HotReloadOffer", nullptr, flags)) {
            std::string changed = watcher.reloadOffer();
            // The cut counts bytes: an offer of 200 becomes its first 120 plus the dots.
            if (changed.size() > kMaxOfferChars) changed = changed.substr(0, kMaxOfferChars) + "...";
            ImGui::TextWrapped("Changed: %s", changed.c_str());
            if (ImGui::Button("Reload scene")) watcher.AcceptSceneReload();
            ImGui::SameLine();
            if (ImGui::Button("Later")) watcher.DismissSceneReload();
            // Moves the start of the error panel below this one by its real height, which depends
            // on how the text wrapped.
            y += ImGui::GetWindowSize().y + 4;
        }
        // ImGui wants End after Begin even when Begin returned false, so it stays outside the if.
        ImGui::End();
    }
    if (errors.empty()) return;
    // The bad files: a few lines, and the pointer passes through to the game underneath (a list
    // that grew with every bad save would otherwise cover the screen and swallow every tap).
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + 8, y));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x - 16, 0));
    ImGui::SetNextWindowBgAlpha(0.8f);
    if (ImGui::Begin("##HotReloadErrors", nullptr, flags | ImGuiWindowFlags_NoInputs)) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.5f, 0.45f, 1));
        int shown = 0;
        for (const auto& [path, message] : errors) {
            // Compares before counting: with five errors the fourth round sees 3 and stops, and
            // the line below the list reports "and 2 more".
            if (shown++ == kMaxErrorLines) break;
            std::string line = message;
            if (line.size() > kMaxLineChars) line = line.substr(0, kMaxLineChars) + "...";
            ImGui::TextWrapped("%s", line.c_str());
        }
        // Popped before the summary line, which is therefore drawn in the normal text colour.
        ImGui::PopStyleColor();
        if (errors.size() > kMaxErrorLines)
            ImGui::TextWrapped("and %d more bad file(s): see the log or the debug window's Assets page",
                               static_cast<int>(errors.size() - kMaxErrorLines));
    }
    ImGui::End();
}

namespace {
enum class HotReloadMode { Auto, On, Off };
HotReloadMode& Mode() {
    static HotReloadMode mode = HotReloadMode::Auto;
    return mode;
}
}  // namespace

void InstallHotReload() {
    engine::Options::Register({"hot-reload", "on|off", "on with a window, off headless and in the browser",
                               "apply changes to files under assets/ while the game runs",
                               [](std::string_view value) -> std::optional<std::string> {
                                   if (value == "on") {
                                       Mode() = HotReloadMode::On;
                                   } else if (value == "off") {
                                       Mode() = HotReloadMode::Off;
                                   } else {
                                       // A returned text is the error message, and the mode keeps
                                       // its earlier value; nullopt means the value was taken.
                                       return "expected on or off";
                                   }
                                   return std::nullopt;
                               }});
    engine::RegisterAssetWatchModule([] {
        const engine::App* app = engine::App::Current();
        // An explicit "on" wins even when headless or in the browser. Auto needs a current app
        // with a window, so without an app it counts as off.
        const bool on = Mode() == HotReloadMode::On ||
                        (Mode() == HotReloadMode::Auto && app != nullptr && !app->settings().headless &&
                         !engine::host::kBrowser);  // the page's assets are a read-only package
        if (on) {
            engine::GameObject* host = engine::GameObject::Create("HotReloadNotice");
            engine::DontDestroyOnLoad(*host);
            host->AddComponent<HotReloadNotice>();
        }
        return on;
    });
}

}  // namespace Client
