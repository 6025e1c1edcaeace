#include "client/debug/SampleGuiWindow.h"

#include <imgui.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Client {

namespace {
constexpr size_t kFieldCapacity = 64;  // characters a number field can hold

// ImGui takes NUL-terminated labels; the names here are short literals or the caller's strings.
std::string Str(std::string_view text) {
    return std::string(text);
}

int InputTextResize(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace

void SampleGuiWindow::OnGui(const std::function<void()>& drawCallback) {
    if (ImGui::GetCurrentContext() == nullptr) return;
    _controlIndex = 0;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::SetNextWindowBgAlpha(1.0f);  // an opaque backdrop: the scene below is not readable anyway
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##GameDebugWindow", nullptr, flags)) {
        const float baseSize = ImGui::GetFontSize();
        if (baseSize > 0) ImGui::SetWindowFontScale(kFontSize / baseSize);
        if (drawCallback) drawCallback();
    }
    ImGui::End();
}

bool SampleGuiWindow::Button(std::string_view name) {
    ImGui::PushID(_controlIndex++);
    const bool pressed = ImGui::Button(Str(name).c_str());
    ImGui::PopID();
    return pressed;
}

void SampleGuiWindow::Label(std::string_view text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void SampleGuiWindow::Space(float pixels) {
    ImGui::Dummy(ImVec2(0, pixels));
}

void SampleGuiWindow::SameRow() {
    ImGui::SameLine();
}

bool SampleGuiWindow::Toggle(std::string_view name, bool value) {
    Label(name);
    SameRow();
    return Button(value ? "True" : "False") ? !value : value;
}

int SampleGuiWindow::IntField(std::string_view name, int value) {
    std::string text = std::to_string(value);
    if (!BaseField(name, text)) return value;
    return ParseInt(text).value_or(value);
}

float SampleGuiWindow::FloatField(std::string_view name, float value) {
    char buffer[kFieldCapacity];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    std::string text = buffer;
    if (!BaseField(name, text)) return value;
    return ParseFloat(text).value_or(value);
}

bool SampleGuiWindow::BaseField(std::string_view name, std::string& text) {
    if (!name.empty()) {
        Label(name);
        SameRow();
        ImGui::Dummy(ImVec2(kLabelGap, 0));
        SameRow();
    }
    ImGui::PushID(_controlIndex++);
    ImGui::SetNextItemWidth(std::fmax(kFieldMinWidth, ImGui::CalcTextSize(text.c_str()).x + kLabelGap));
    const bool changed = ImGui::InputText("##field", text.data(), text.capacity() + 1,
                                          ImGuiInputTextFlags_CallbackResize, InputTextResize, &text);
    ImGui::PopID();
    return changed;
}

std::optional<int> SampleGuiWindow::ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<float> SampleGuiWindow::ParseFloat(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace Client
