// The OpenGL API the renderer draws with: desktop OpenGL 3.3 core (functions loaded through
// libepoxy), or OpenGL ES 3.0 in the browser (WebGL 2). Code that calls GL includes this header,
// never a GL header of its own; what differs between the two lives in Gl.cpp.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace engine::gl {

// What every shader source is prefixed with: the GLSL version line and, for OpenGL ES, default
// precisions. Shader sources in the code start after it (no #version line of their own).
const char* ShaderHeader();
// The version line alone, for the GUI's own shaders.
const char* GlslVersion();
// The context in words, for messages: "OpenGL 3.3 core" or "OpenGL ES 3.0".
const char* ContextName();
// Sets the SDL attributes of the context this API needs; before the window is created.
void RequestContext();
// With the context current: false (with `error`) when it cannot run the renderer.
bool CheckContext(std::string* error);

}  // namespace engine::gl
