// Settings of a navmesh bake, loaded from assets/physics/navmesh.json (every field optional):
//   { "agentRadius": 0.5, "agentHeight": 2, "agentMaxClimb": 0.4, "agentMaxSlope": 45,
//     "cellSize": 0.2, "cellHeight": 0.1, "walkableLayers": [0],
//     "jamWindow": 0.5, "jamBelow": 0.15, "jammedSpeed": 0.25, "jamClearAbove": 0.2 }
// The jam fields tune how the crowd holds up agents stuck in a throng (CrowdJamParams).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::nav {

struct NavMeshSettings {
    float agentRadius = 0.5f;     // metres: walkable area keeps this far from walls and obstacles
    float agentHeight = 2.0f;     // metres of clearance needed above the floor
    float agentMaxClimb = 0.4f;   // metres: highest step an agent walks up
    float agentMaxSlope = 45.0f;  // degrees: steepest walkable slope
    float cellSize = 0.2f;        // metres: horizontal voxel size (finer = slower, closer fit)
    float cellHeight = 0.1f;      // metres: vertical voxel size
    float regionMinSize = 8.0f;   // cells (side of a square): smaller islands are dropped
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;   // metres
    float edgeMaxError = 1.3f;     // cells
    uint32_t walkableLayers = 1u;  // physics layers whose static colliders are walked on (Ground)
    float jamWindow = 0.5f;        // seconds over which an agent's progress along its path is judged
    float jamBelow = 0.15f;        // share of full speed: jammed when it made less
    float jammedSpeed = 0.25f;     // share of full speed a jammed agent walks at
    float jamClearAbove = 0.2f;    // share of full speed: released when it made at least this much

    // False with "<assetName>: <pointer>: <what was expected>" in `error`; *this unchanged then.
    bool LoadFromJson(std::string_view text, std::string_view assetName, std::string* error);
};

}  // namespace engine::nav
