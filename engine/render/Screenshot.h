// Reads what was rendered into the current framebuffer and writes PNG files.
#pragma once

#include <string>

#include "engine/render/Bitmap.h"

namespace engine {

class Screenshot {
public:
    // The colour buffer of the bound framebuffer, rows top to bottom (as an image file holds them).
    static Bitmap Capture(int width, int height);
    // Captures and writes `path`; logs an error naming the file and returns false when it fails.
    static bool Save(const std::string& path, int width, int height);
};

}  // namespace engine
