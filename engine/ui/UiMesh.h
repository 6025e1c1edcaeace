// Vertices of one canvas: quads for images (simple, 9-sliced, filled) and glyph quads for text,
// grouped in draw order into batches that share a texture. Built on the CPU, uploaded whole.
#pragma once

#include <string_view>
#include <vector>

#include "engine/ui/RectLayout.h"

namespace engine {

class FontAtlas;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct UiVertex {
    Vector2 position;  // canvas units
    Vector2 uv;        // v = 0 at the texture's top
    Vector4 color;
    float mode;  // 0 image, 1 greyscale image, 2 glyph (coverage in the red channel)
};

struct UiBatch {
    const void* texture;  // a Sprite, a FontAtlas, or null for plain colour
    int first;
    int count;  // vertices
};

struct ImageDraw {
    UiRect rect;
    Color color = Color::White();
    bool greyscale = false;
    ImageType type = ImageType::Simple;
    Vector2 spriteSize{0, 0};    // pixels; zero for no sprite
    Vector4 border{0, 0, 0, 0};  // 9-slice margins, pixels = canvas units
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1
    bool fillClockwise = true;

    friend bool operator==(const ImageDraw&, const ImageDraw&) = default;
};

struct TextDraw {
    UiRect rect;
    std::string_view text;
    float fontSize = 40;      // canvas units
    float pixelsPerUnit = 1;  // canvas scale: glyphs are rasterised at fontSize * this
    float lineSpacing = 1;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    Color color = Color::White();

    friend bool operator==(const TextDraw&, const TextDraw&) = default;  // compares the characters
};

class UiMesh {
public:
    void Clear();
    void AddImage(const ImageDraw& image, const void* texture);
    // Lays out and adds text; a null font draws magenta boxes where the glyphs would be.
    void AddText(const TextDraw& text, FontAtlas* font);

    const std::vector<UiVertex>& vertices() const { return _vertices; }
    const std::vector<UiBatch>& batches() const { return _batches; }

private:
    void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const void* texture);
    void Quad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Vector4& color, float mode,
              const void* texture);
    std::vector<UiVertex> _vertices;
    std::vector<UiBatch> _batches;
};

// A world-space canvas's mesh and where it stands, for drawing many canvases together.
struct UiWorldCanvas {
    const UiMesh* mesh;
    Matrix4 canvasToWorld;
};

}  // namespace engine
