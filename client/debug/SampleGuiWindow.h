// SampleGuiWindow: the debug window's small drawing toolkit over the immediate-mode GUI. It lays
// controls out top to bottom in one full-screen window, in a large font so they can be used with
// a finger on a phone. Every call is only valid inside OnGui's callback (the engine's GUI pass).
//
// Number fields return the value they were given unless the text was edited in this pass and
// parses completely as a number of the field's type, so a half-typed "-" or "abc" changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Client {

class SampleGuiWindow {
public:
    static constexpr float kFontSize = 30;        // px
    static constexpr float kLabelGap = 20;        // px between a field's name and its text box
    static constexpr float kFieldMinWidth = 150;  // px

    // Draws the backdrop and the full-screen area, and calls `drawCallback` (if any) inside it.
    void OnGui(const std::function<void()>& drawCallback);

    bool Button(std::string_view name);
    void Label(std::string_view text);
    void Space(float pixels);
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

private:
    int _controlIndex = 0;  // gives same-named controls (unnamed fields) distinct ids within a pass
};

}  // namespace Client
