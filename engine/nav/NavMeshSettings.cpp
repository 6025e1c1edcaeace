/*
 * Turns the JSON text of the bake and jam settings into a checked set of values, all or nothing.
 * The text is parsed and its keys are walked one by one, each written into a working copy through
 * a table that pairs a name with a target and a lower bound. Limits that tie two fields together
 * are tested after the walk, and only then does the copy replace the live object. The first
 * problem found ends the load with one message.
 */
#include "engine/nav/NavMeshSettings.h"

#include <nlohmann/json.hpp>

namespace engine::nav {

bool NavMeshSettings::LoadFromJson(std::string_view text, std::string_view assetName, std::string* error) {
    using nlohmann::json;
    // Returns false so that each check can report and leave in one statement; an empty pointer,
    // meaning the document itself, is shown as "/".
    auto fail = [&](const std::string& pointer, const std::string& what) {
        if (error) *error = std::string(assetName) + ": " + (pointer.empty() ? "/" : pointer) + ": " + what;
        return false;
    };
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("", "not valid JSON");
    if (!doc.is_object()) return fail("", "expected an object");
    // Starts from the current values, so a key missing from the text keeps what the object already
    // held.
    NavMeshSettings next = *this;
    struct Field {
        const char* name;
        float* value;
        float min;  // exclusive lower bound
    };
    // The pointers lead into `next`, never into *this. The tiny negative bound lets 0 through the
    // strict comparison below: 0 passes for agentRadius but fails for cellSize, whose bound is 0.
    const Field fields[] = {
        {"agentRadius", &next.agentRadius, -1e-9f},
        {"agentHeight", &next.agentHeight, 0},
        {"agentMaxClimb", &next.agentMaxClimb, -1e-9f},
        {"agentMaxSlope", &next.agentMaxSlope, 0},
        {"cellSize", &next.cellSize, 0},
        {"cellHeight", &next.cellHeight, 0},
        {"regionMinSize", &next.regionMinSize, -1e-9f},
        {"regionMergeSize", &next.regionMergeSize, -1e-9f},
        {"edgeMaxLength", &next.edgeMaxLength, -1e-9f},
        {"edgeMaxError", &next.edgeMaxError, 0},
        {"jamWindow", &next.jamWindow, 0},
        {"jamBelow", &next.jamBelow, 0},
        {"jammedSpeed", &next.jammedSpeed, 0},
        {"jamClearAbove", &next.jamClearAbove, 0},
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string ptr = "/" + it.key();
        if (it.key() == "walkableLayers") {
            if (!it->is_array()) return fail(ptr, "expected an array of layer numbers 0..31");
            uint32_t mask = 0;
            for (size_t i = 0; i < it->size(); ++i) {
                const json& v = (*it)[i];
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31)
                    return fail(ptr + "/" + std::to_string(i), "expected a layer number 0..31");
                // One bit per layer, so [0, 3] gives 1 | 8 = 9 and repeats change nothing; an
                // empty array leaves 0, no walkable layer.
                mask |= 1u << v.get<int>();
            }
            next.walkableLayers = mask;
            continue;
        }
        const Field* f = nullptr;
        for (const Field& candidate : fields)
            if (it.key() == candidate.name) f = &candidate;
        // Unknown keys fail the whole load, so a misspelt name cannot pass unnoticed.
        if (!f) return fail(ptr, "unknown setting");
        if (!it->is_number()) return fail(ptr, "expected a number");
        const float v = it->get<float>();
        if (!(v > f->min)) return fail(ptr, f->min < 0 ? "expected a number >= 0" : "expected a number > 0");
        if (it.key() == "agentMaxSlope" && v >= 90) return fail(ptr, "expected degrees below 90");
        if ((it.key() == "jamBelow" || it.key() == "jammedSpeed" || it.key() == "jamClearAbove") && v > 1)
            return fail(ptr, "expected a share of full speed, at most 1");
        *f->value = v;
    }
    // A jammed agent walks at jammedSpeed, so it can only be released below that.
    if (next.jamClearAbove >= next.jammedSpeed)
        return fail("/jamClearAbove", "expected less than jammedSpeed (a jammed agent would never walk on)");
    if (next.jamBelow > next.jamClearAbove) return fail("/jamBelow", "expected at most jamClearAbove");
    *this = next;
    return true;
}

}  // namespace engine::nav
