/*
 * Reads the current framebuffer back from GL into an opaque bitmap, which Save writes as a PNG, so
 * the frame must be drawn before the call.
 */
#include "engine/render/Screenshot.h"

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine {

Bitmap Screenshot::Capture(int width, int height) {
    Bitmap b(width, height);
    // A size without pixels returns before any GL call.
    if (width <= 0 || height <= 0) return b;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, b.data());
    // GL returns the bottom row first, whereas image files start at the top.
    b.FlipVertically();
    // The frame's alpha is whatever blending left; an image file should be opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba8 p = b.At(x, y);
            p.a = 255;
            b.Set(x, y, p);
        }
    return b;
}

bool Screenshot::Save(const std::string& path, int width, int height) {
    const Bitmap b = Capture(width, height);
    if (!b.SavePng(path)) {
        Log::Error("Screenshot: cannot write '" + path + "'");
        return false;
    }
    Log::Info("Screenshot: wrote " + path);
    return true;
}

}  // namespace engine
