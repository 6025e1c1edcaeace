/*
 * Picks at compile time between two sets of the same five functions, OpenGL ES 3.0 under
 * Emscripten and desktop 3.3 core elsewhere, so callers need no platform test of their own.
 */
#include "engine/render/Gl.h"

#include <SDL2/SDL.h>

namespace engine::gl {

#ifdef __EMSCRIPTEN__

// GLSL ES gives fragment shaders no default precision for float, and sampler2DShadow has none in
// any shader, so sources that state neither rely on these lines.
const char* ShaderHeader() {
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
}
const char* GlslVersion() {
    return "#version 300 es";
}
const char* ContextName() {
    return "OpenGL ES 3.0";
}

void RequestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

bool CheckContext(std::string*) {
    return true;
}  // the context request fails without WebGL 2

#else

const char* ShaderHeader() {
    return "#version 330 core\n";
}
const char* GlslVersion() {
    return "#version 330 core";
}
const char* ContextName() {
    return "OpenGL 3.3 core";
}

void RequestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

bool CheckContext(std::string* error) {
    // epoxy reports ten times the major version plus the minor: 3.3 reads as 33 and passes, 3.2
    // reads as 32 and is refused.
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available";
        return false;
    }
    return true;
}

#endif

}  // namespace engine::gl
