// Shared operations on LevelSaves.
#pragma once

#include <cstdint>

#include "client/services/LevelSaves.h"

namespace Client {

class LevelSavesExtension {
public:
    // The 1-based level number shown on screen and passed to the advert service.
    static int32_t GetLevelForText(const LevelSaves& levelSaves) { return levelSaves.level + 1; }
};

}  // namespace Client
