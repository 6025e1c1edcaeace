// Antialiased procedural shapes drawn into bitmaps, for sprites made without image files.
#pragma once

#include <string_view>

#include "engine/render/Bitmap.h"

namespace engine {

struct ShapeLayer {
    std::string_view shape = "rect";
    Color color = Color::White();
    float scale = 1.0f;        // fraction of the bitmap covered, centred
    Vector2 offset{0, 0};      // pixels, +Y up
    float rotation = 0.0f;     // degrees, counter-clockwise about the layer's centre
    float radius = 0.0f;       // roundedRect corner radius, pixels
    float thickness = 0.0f;    // ring width, pixels (default a sixth of the size)
    int points = 5;            // star
    float innerRatio = 0.45f;  // star inner radius / outer radius
    float outline = 0.0f;      // outline width, pixels (drawn inside the shape's edge)
    Color outlineColor = Color::Black();
};

// False when the shape name is unknown.
bool IsKnownShape(std::string_view shape);
// Composites the layer over the bitmap ("over" blending).
void DrawShape(Bitmap& target, const ShapeLayer& layer);

}  // namespace engine
