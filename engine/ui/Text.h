// Text: a label drawn with a TrueType font; the default font covers Chinese ("关卡", "等级") as
// well as Latin text. Glyphs are rasterised on demand at the size they appear on screen.
// A font that cannot be loaded logs one error naming it and the text shows as magenta boxes.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 48.0f;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    std::string font;  // path of a .ttf/.ttc (absolute, or below assets/); "" for the default font

    Text() { raycastTarget = false; }  // labels on buttons must not swallow the button's clicks

    template <class V>
    void Reflect(V& v) {
        Graphic::Reflect(v);
        v("text", text);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("wrap", wrap);
        v("lineSpacing", lineSpacing);
        v("font", font);
    }

    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
};

}  // namespace engine
