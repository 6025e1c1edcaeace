/*
 * Measures how tall a figure appears on screen, picks the detail level for that height, and finds
 * the figure a mesh part belongs to. A height of -1 from PixelsTall means out of view, which
 * LevelFor turns into full detail.
 */
#include "engine/render/FigureDetail.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

GS_REGISTER_COMPONENT(FigureDetail);

// The order of the levels doesn't matter. With limits 48 and 24, 30 pixels gives the first and 20
// the second, or the first again if the second's conditions fail. The result points into `levels`
// and is invalid once they are replaced.
const FigureLevel* FigureDetailSettings::LevelFor(float pixels, int figures, bool hasStandIn) const {
    if (pixels < 0) return nullptr;
    const FigureLevel* best = nullptr;
    for (const FigureLevel& l : levels)
        if (pixels < l.belowPixels && figures >= l.minFigures && (hasStandIn || !l.standIn) &&
            (!best || l.belowPixels < best->belowPixels))
            best = &l;
    return best;
}

bool FigureDetailSettings::Load(const nlohmann::json& j, std::string_view assetName, std::string* error) {
    try {
        LoadContext ctx{std::string(assetName)};
        // Filled apart from *this, so an error part way leaves the current levels untouched.
        FigureDetailSettings loaded;
        LoadFields(loaded, j, ctx);
        for (size_t i = 0; i < loaded.levels.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                if (loaded.levels[k].belowPixels == loaded.levels[i].belowPixels) {
                    LoadContext::Scope list(ctx, "levels");
                    LoadContext::Scope index(ctx, i);
                    ctx.Fail("a belowPixels no other level has (level " + std::to_string(k) + " has it too)");
                }
        *this = std::move(loaded);
        return true;
    } catch (const AssetError& e) {
        if (error) *error = e.what();
        return false;
    }
}

FigureDetailSettings& FigureDetailSettings::Current() {
    static FigureDetailSettings settings;
    return settings;
}

float FigureDetail::PixelsTall(const CameraView& view, const Matrix4& viewProj, float pixelsPerMetre) const {
    const Matrix4 m = transform().localToWorldMatrix();
    const Vector3 up = Vector3(m[1]) * height;
    const Vector4 clip = viewProj * Vector4(Vector3(m[3]) + up * 0.5f, 1.0f);
    // Also keeps the division by w below away from zero.
    if (clip.w <= view.nearClip) return -1;
    // Clip space is 2 units across the screen, hence the factor 2 below: 96 pixels in a 960 high
    // view widens the limit to 1.2.
    const float pixels = glm::length(up) * pixelsPerMetre / clip.w;
    // Within the screen widened by a figure's height each way.
    if (std::abs(clip.x) > clip.w * (1.0f + 2.0f * pixels / view.width) ||
        std::abs(clip.y) > clip.w * (1.0f + 2.0f * pixels / view.height))
        return -1;
    return pixels;
}

FigureDetail* FigureDetail::Of(MeshRenderer& m, uint64_t epoch) {
    // The epoch is compared first because the cached pointers may dangle after it changes. The
    // walk up the parents catches a part moved out of its figure, which leaves the epoch as it
    // was.
    if (m._figureEpoch == epoch) {
        if (!m._figureRoot) return nullptr;
        for (const Transform* t = &m.transform(); t != nullptr; t = t->parent())
            if (t == m._figureRoot) return m._figure;
    }
    m._figureEpoch = epoch;
    m._figure = m.gameObject().GetComponentInParent<FigureDetail>();
    m._figureRoot = m._figure ? &m._figure->transform() : nullptr;
    return m._figure;
}

}  // namespace engine
