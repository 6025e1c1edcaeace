/*
 * Wraps ImGui widgets in one full-screen window and remembers where each was drawn. OnGui resets
 * the pass state, sets the font scale and runs the caller's callback. Controls called from there
 * go through Place, which picks the row, then draw, then Record, which stores the rectangle. The
 * finished records are swapped into _lastPass, so Find sees the previous complete pass, not the
 * one being drawn. Number fields travel as text: formatted, edited in BaseField, then parsed back.
 */
#include "client/debug/SampleGuiWindow.h"

#include <imgui.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Compat.h"
#include "engine/ui/ImGuiLayer.h"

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
        // Resizing may move the string's storage, so ImGui must be given the new address or it
        // would write to freed memory.
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace

void SampleGuiWindow::OnGui(const std::function<void()>& drawCallback) {
    if (ImGui::GetCurrentContext() == nullptr) return;
    // Numbering restarts each pass, so a control keeps its id, and with it ImGui's focus, as long
    // as the same controls are drawn before it.
    _controlIndex = 0;
    _sameRow = false;
    _pass.clear();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    _screenScale = engine::ImGuiLayer::ScreenScale(static_cast<int>(viewport->Size.x),
                                                   static_cast<int>(viewport->Size.y));
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::SetNextWindowBgAlpha(1.0f);  // an opaque backdrop: the scene below is not readable anyway
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##GameDebugWindow", nullptr, flags)) {
        // The unscaled size: GetFontSize() already carries this window's scale of the last pass.
        const float baseSize = ImGui::GetFont()->FontSize * ImGui::GetIO().FontGlobalScale;
        // With a 15 px base font and a screen scale of 1 this gives 30 / 15 = 2.
        _fontScale = baseSize > 0 ? fontPixels() / baseSize : 1.0f;
        ImGui::SetWindowFontScale(_fontScale);
        // Calling an empty std::function would throw.
        if (drawCallback) drawCallback();
    }
    ImGui::End();
    _lastPass.swap(_pass);
}

void SampleGuiWindow::Place(float width) {
    if (_sameRow) {
        const ImGuiStyle& style = ImGui::GetStyle();
        // The content region is relative to the window while item rectangles are in screen pixels,
        // so the window position is added.
        const float right = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x;
        // With the previous item ending at 400, spacing 8, width 150 and a right edge of 532, 558
        // does not fit, and ImGui's default of a new row stands.
        if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= right) ImGui::SameLine();
    }
    // The request holds for one control, whether or not it fitted.
    _sameRow = false;
}

// Reads ImGui's last item, so it must directly follow the widget it names.
void SampleGuiWindow::Record(std::string_view name) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    _pass.push_back({std::string(name), min.x, min.y, max.x, max.y});
}

const SampleGuiWindow::DrawnControl* SampleGuiWindow::Find(std::string_view name) const {
    // The pointer reaches into the stored pass; don't keep it across another OnGui.
    for (const DrawnControl& c : _lastPass)
        if (c.name == name) return &c;
    return nullptr;
}

bool SampleGuiWindow::Button(std::string_view name) {
    const std::string caption = Str(name);
    // The true leaves out anything after "##", matching the caption as drawn.
    Place(ImGui::CalcTextSize(caption.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
    ImGui::PushID(_controlIndex++);
    const bool pressed = ImGui::Button(caption.c_str());
    ImGui::PopID();
    Record(name);
    return pressed;
}

void SampleGuiWindow::Label(std::string_view text) {
    Place(ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
    // Lowers the text to line up with a button or field on the same row.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    Record(text);
}

void SampleGuiWindow::Space(float pixels) {
    ImGui::Dummy(ImVec2(0, pixels * _screenScale));
}

void SampleGuiWindow::SameRow() {
    _sameRow = true;
}

bool SampleGuiWindow::Toggle(std::string_view name, bool value) {
    Label(name);
    // Renames the record Label just added; otherwise Find would return the label before the
    // button.
    _pass.back().name += " (label)";
    SameRow();
    const bool pressed = Button(value ? "True" : "False");
    _pass.back().name = std::string(name);  // the toggle is found by its name, not its caption
    return pressed ? !value : value;
}

int SampleGuiWindow::IntField(std::string_view name, int value) {
    std::string text = std::to_string(value);
    if (!BaseField(name, text)) return value;
    // Typing "12x" fails to parse and returns the old value.
    return ParseInt(text).value_or(value);
}

float SampleGuiWindow::FloatField(std::string_view name, float value) {
    char buffer[kFieldCapacity];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    std::string text = buffer;
    // "%g" keeps six significant digits, so returning the original value when nothing was edited
    // avoids rounding it in every pass.
    if (!BaseField(name, text)) return value;
    return ParseFloat(text).value_or(value);
}

bool SampleGuiWindow::BaseField(std::string_view name, std::string& text) {
    const float gap = kLabelGap * _screenScale;
    // The box grows with its text: at scale 1, text 200 px wide gives 220, while a single digit
    // gets the minimum of 150.
    const float width = std::fmax(kFieldMinWidth * _screenScale, ImGui::CalcTextSize(text.c_str()).x + gap);
    if (!name.empty()) {
        Label(name);
        _pass.back().name += " (label)";
        SameRow();
        // Reserves the gap, the spacing and the box together, so they wrap as one.
        Place(gap + ImGui::GetStyle().ItemSpacing.x + width);
        if (ImGui::GetCursorPosX() > ImGui::GetStyle().WindowPadding.x) {  // the field stayed on the row
            ImGui::Dummy(ImVec2(gap, 0));
            ImGui::SameLine();
        }
    } else {
        Place(width);
    }
    // Every box has the label "##field", so the pushed number is what tells them apart.
    ImGui::PushID(_controlIndex++);
    ImGui::SetNextItemWidth(width);
    const bool changed = InputString("##field", text);
    ImGui::PopID();
    Record(name);
    return changed;
}

bool SampleGuiWindow::InputString(const char* label, std::string& text, int flags, const char* hint) {
    // The size counts the terminator, hence capacity() + 1; beyond that ImGui calls
    // InputTextResize, which needs the string as user data.
    return ImGui::InputTextWithHint(label, hint, text.data(), text.capacity() + 1,
                                    flags | ImGuiInputTextFlags_CallbackResize, InputTextResize, &text);
}

std::optional<int> SampleGuiWindow::ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so ptr must reach the end: "12a" is
    // refused, as are "+5", " 5" and values beyond int.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<float> SampleGuiWindow::ParseFloat(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", which the isfinite test keeps out of the live
    // values.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace Client
