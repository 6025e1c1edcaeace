// FigureDetail: on the root of a figure built from many parts (a character), draws the whole
// figure coarser as it gets small on screen, every part alike, by its height in pixels.
//
// The levels are data, assets/render/figure_detail.json (a missing file: full detail always):
//   {"levels": [{"belowPixels": 48, "detailBias": 2, "skipBelowPixels": 2, "minFigures": 100},
//               {"belowPixels": 24, "standIn": true}]}
// A figure shorter than some levels' belowPixels draws at the one of them with the smallest
// belowPixels, of those whose minFigures is no more than the figures in view (a crowd can take a
// coarser look than a few figures) and, for a figure without stand-in boxes, of those that
// are no stand-in; otherwise, and out of view, at full detail. At a level
// its round parts are drawn `detailBias` levels coarser than their own size on screen picks (MeshDetail, at
// most the coarsest), and parts whose bounding sphere is under `skipBelowPixels` across are left out. At a
// `standIn` level no part is drawn: the figure's shadow boxes (MeshRenderer::shadowOnly) that name a
// part in `colourOf` draw in the main pass too, in that part's material, a few boxes on the main
// bones in place of a few dozen parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/CameraMath.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRule.h"
#include "engine/scene/Reflection.h"

namespace engine {

class MeshRenderer;

struct FigureLevel {
    float belowPixels = 0;      // drawn at this level when shorter than this on screen
    int detailBias = 0;         // round parts this many levels coarser
    float skipBelowPixels = 0;  // parts smaller than this across are left out
    bool standIn = false;       // the stand-in boxes in place of the parts
    int minFigures = 0;         // only while at least this many figures are in view

    template <class V>
    void Reflect(V& v) {
        v("belowPixels", belowPixels, Range(0, 100000));
        v("detailBias", detailBias, Range(0, 3));
        v("skipBelowPixels", skipBelowPixels, Range(0, 1000));
        v("standIn", standIn);
        v("minFigures", minFigures, Range(0, 1000000));
    }
};

struct FigureDetailSettings {
    std::vector<FigureLevel> levels;

    template <class V>
    void Reflect(V& v) {
        v("levels", levels);
    }

    // The level a figure `pixels` tall is drawn at among `figures` in view (PixelsTall >= 0), of the
    // stand-in levels only when it has a stand-in; null for full detail.
    const FigureLevel* LevelFor(float pixels, int figures, bool hasStandIn = true) const;
    // From the JSON of the settings file; false with "<asset>: <pointer>: <what>" in `error`, and
    // *this unchanged, when a field is wrong or two levels share a belowPixels.
    bool Load(const nlohmann::json& j, std::string_view assetName, std::string* error);

    // The settings drawing uses; loaded from assets/render/figure_detail.json by the render module.
    static FigureDetailSettings& Current();
};

class FigureDetail : public Behaviour {
public:
    float height = 1.8f;  // metres from the root up, at the root's scale
    // Whether the figure has stand-in boxes; without, it skips the stand-in levels.
    bool hasStandIn = false;

    template <class V>
    void Reflect(V& v) {
        v("height", height, Range(0.01, 1000));
        v("hasStandIn", hasStandIn);
    }

    // The figure's height on screen: `pixelsPerMetre` at unit depth (CameraView's vertical); -1 when
    // its middle is not in front of the camera or more than its height off the screen.
    float PixelsTall(const CameraView& view, const Matrix4& viewProj, float pixelsPerMetre) const;

    // The figure `m` belongs to (the nearest FigureDetail above it), or null. Cached in the renderer;
    // `epoch` changes whenever a FigureDetail comes or goes, which drops every cache.
    static FigureDetail* Of(MeshRenderer& m, uint64_t epoch);

    // This frame's, set by the render module.
    float pixelsTall = -1;
    bool drewParts = false;  // an active part of it was drawn since the last frame's levels
    bool counted = false;    // in view and drawn: one of the figures levels' minFigures count
    const FigureLevel* level = nullptr;
};

}  // namespace engine
