// Level commands: each sits on an entity of its own that LevelGroupLoadSystem destroys once handled.
#pragma once

#include <cstdint>

namespace Client {

struct LevelNextCmd {};         // advance the level counter and load that level
struct LevelLoadCurrentCmd {};  // load the level the counter points at
struct LevelLoadCmd {           // load the scene of level `id`; the counter is not changed
    int32_t id = 0;             // 0-based level
};

}  // namespace Client
