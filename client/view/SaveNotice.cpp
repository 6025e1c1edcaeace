/*
 * Polls the save file's write status each frame until a failure turns up, then builds the message
 * once and logs it. From then on the non-empty message is the state: Update only counts the
 * seconds, and OnGUI draws until that count reaches kShowSeconds.
 */
#include "client/view/SaveNotice.h"

#include <imgui.h>

#include "client/services/SaveService.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflection.h"
#include "shared/SaveUtility.h"

namespace Client {

GS_REGISTER_COMPONENT(SaveNotice);

bool& SaveNotice::ShownThisRun() {
    static bool shown = false;
    return shown;
}

void SaveNotice::Update() {
    if (!_message.empty()) {
        _shownFor += engine::Time::UnscaledDeltaTime();
        return;
    }
    // The flag is shared by the whole process, so a second instance stays silent after the first
    // has spoken.
    if (ShownThisRun()) return;
    const Vortell::SaveUtility::WriteStatus status = Vortell::SaveUtility::StatusOf(SaveService::kFileName);
    if (!status.lastFailed) return;
    ShownThisRun() = true;
    std::string cause = status.lastError;
    // rfind with position 0 matches only at the very start; the prefix is 13 characters long, so
    // the player reads just the cause.
    if (cause.rfind("SaveUtility: ", 0) == 0) cause.erase(0, 13);
    _message = "Progress cannot be saved: " + cause;
    engine::Log::Warning("SaveNotice: " + _message, name());
}

void SaveNotice::OnGUI() {
    if (!showing()) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + 8, viewport->Pos.y + viewport->Size.y * 0.36f));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x - 16, 0));
    ImGui::SetNextWindowBgAlpha(0.92f);
    // Taps pass through to the game: the notice goes by itself and never blocks play.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##SaveNotice", nullptr, flags)) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.55f, 0.4f, 1));
        ImGui::TextWrapped("%s", _message.c_str());
        ImGui::PopStyleColor();
        ImGui::TextWrapped("Play goes on; the game tries again at the next level and when it closes.");
    }
    // ImGui needs End for every Begin, even one that returned false, so this stays outside the if.
    ImGui::End();
}

}  // namespace Client
