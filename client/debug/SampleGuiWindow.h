// SampleGuiWindow: the debug window's small drawing toolkit over the immediate-mode GUI. It lays
// controls out top to bottom in one full-screen window, in a large font so they can be used with
// a finger on a phone. Every call is only valid inside OnGui's callback (the engine's GUI pass).
//
// Number fields return the value they were given unless the text was edited in this pass and
// parses completely as a number of the field's type, so a half-typed "-" or "abc" changes nothing.
//
// Layout: the font is set to kFontSize from the font's own size, never from the current (already
// scaled) one, so the layout is the same in every pass and a tap lands on the control it was aimed
// at. A control asked to follow on the same row (SameRow, a field after its name) goes to the next
// row when it would not fit, so the window stays within a narrow phone screen (540 px).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Client {

class SampleGuiWindow {
public:
    // Sizes on the reference phone (a shorter side of 540 px); every pass draws them times
    // screenScale(), so the window reads the same on any screen.
    static constexpr float kFontSize = 30;        // px
    static constexpr float kLabelGap = 20;        // px between a field's name and its text box
    static constexpr float kFieldMinWidth = 150;  // px

    // A control drawn in the last pass, in GUI pixels (origin top-left): what a test taps.
    struct DrawnControl {
        // The caption, or the field's or toggle's name ("" for unnamed fields); the name label of
        // a field or toggle is "<name> (label)".
        std::string name;
        float minX, minY, maxX, maxY;
    };

    // Draws the backdrop and the full-screen area, and calls `drawCallback` (if any) inside it.
    void OnGui(const std::function<void()>& drawCallback);

    // An immediate-mode text box over a std::string that grows as the user types (`flags` are the
    // GUI's input-text flags, `hint` the grey text shown while it is empty). Usable in any GUI pass.
    static bool InputString(const char* label, std::string& text, int flags = 0, const char* hint = nullptr);

    bool Button(std::string_view name);
    void Label(std::string_view text);
    void Space(float pixels);  // reference px
    // The next control goes on the same row as the previous one.
    void SameRow();
    // `name` and a "True"/"False" button; the value inverted in the pass the button is pressed.
    bool Toggle(std::string_view name, bool value);
    int IntField(std::string_view name, int value);
    float FloatField(std::string_view name, float value);
    // `name` (when not empty) and a text box editing `text`; true when the text changed this pass.
    bool BaseField(std::string_view name, std::string& text);

    // The whole text as a number, or nothing (empty, trailing characters, out of range).
    static std::optional<int> ParseInt(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);

    const std::vector<DrawnControl>& lastPass() const { return _lastPass; }
    // The first control of the last pass with this name, or null.
    const DrawnControl* Find(std::string_view name) const;
    float fontScale() const { return _fontScale; }
    // The screen's scale of the last pass (engine::ImGuiLayer::ScreenScale) and the text size it gave.
    float screenScale() const { return _screenScale; }
    float fontPixels() const { return kFontSize * _screenScale; }

private:
    // Puts the next control of `width` px on the current row if it was asked to and fits.
    void Place(float width);
    void Record(std::string_view name);

    int _controlIndex = 0;   // gives same-named controls (unnamed fields) distinct ids within a pass
    bool _sameRow = false;   // the next control was asked to follow on the current row
    float _fontScale = 1;    // window font scale of the last pass
    float _screenScale = 1;  // this pass's reference-to-screen scale
    std::vector<DrawnControl> _pass, _lastPass;
};

}  // namespace Client
