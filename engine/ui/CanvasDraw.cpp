/*
 * Turns a collected draw list into mesh geometry and keeps a private copy of the list for the next
 * comparison.
 */
#include "engine/ui/CanvasDraw.h"

#include "engine/ui/FontAtlas.h"

namespace engine {

void AddDraws(const std::vector<CanvasDraw>& draws, UiMesh& mesh) {
    for (const CanvasDraw& d : draws) {
        if (d.text)
            mesh.AddText(d.label, d.font);
        else
            mesh.AddImage(d.image, d.texture);
    }
}

bool FontsUnchanged(const std::vector<CanvasDraw>& draws) {
    for (const CanvasDraw& d : draws)
        if (d.text && d.font && d.font->generation() != d.fontGeneration) return false;
    return true;
}

void BuiltDraws::Keep(const std::vector<CanvasDraw>& draws, bool upToDate) {
    _draws = draws;
    size_t total = 0;
    for (const CanvasDraw& d : _draws)
        if (d.text) total += d.label.text.size();
    // The copied labels still view the caller's strings here, so clearing this buffer loses
    // nothing that is read below.
    _texts.clear();
    _texts.reserve(total);  // no reallocation below, so the views stay valid
    for (CanvasDraw& d : _draws) {
        if (!d.text) continue;
        const size_t at = _texts.size();
        _texts.append(d.label.text);
        // Labels "ab" and "cde" get views at 0 and 2 of a 5-character buffer.
        d.label.text = std::string_view(_texts).substr(at, d.label.text.size());
    }
    _upToDate = upToDate;
}

}  // namespace engine
