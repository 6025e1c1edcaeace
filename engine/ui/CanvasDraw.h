// What a canvas draws, one record per image, label or particle in draw order: the list its mesh is
// built from. A canvas rebuilds its mesh only when this frame's list differs from the one the mesh
// was built from, compared record by record (every field of the image or text draw, the texture,
// the font and the font atlas's generation), so nothing the mesh shows can change unnoticed and a
// field added to a draw record takes part in the check by itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UiMesh.h"

namespace engine {

struct CanvasDraw {
    bool text = false;
    ImageDraw image;                // when !text
    TextDraw label;                 // when text
    const void* texture = nullptr;  // image: a Sprite, or null for plain colour
    FontAtlas* font = nullptr;      // text: null draws boxes where the glyphs would be
    uint32_t fontGeneration = 0;    // the font atlas's generation when the draw was collected

    friend bool operator==(const CanvasDraw&, const CanvasDraw&) = default;
};

// Adds `draws` to `mesh` in order.
void AddDraws(const std::vector<CanvasDraw>& draws, UiMesh& mesh);

// Whether every font atlas the draws use is still at the generation it had when they were
// collected (laying out text can fill an atlas, which clears it and stales the glyphs placed).
bool FontsUnchanged(const std::vector<CanvasDraw>& draws);

// A copy of a draw list that owns its texts (a collected TextDraw views its Text's string).
class BuiltDraws {
public:
    // Whether `draws` equal the list kept last, and that one was marked up to date.
    bool Matches(const std::vector<CanvasDraw>& draws) const { return _upToDate && draws == _draws; }
    // Keeps a copy of `draws`; with `upToDate` false the next Matches fails whatever it is given.
    void Keep(const std::vector<CanvasDraw>& draws, bool upToDate);

private:
    std::vector<CanvasDraw> _draws;
    std::string _texts;  // the kept labels' characters, which their views point into
    bool _upToDate = false;
};

}  // namespace engine
