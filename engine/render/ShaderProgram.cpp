/*
 * Turns a vertex and a fragment source into a linked GL program and sets its uniforms by name.
 * Build must succeed first, then Use must make the program current before Set is called, because
 * glUniform calls write to whichever program is in use. Locations are looked up once per name and
 * kept until the next successful Build.
 */
#include "engine/render/ShaderProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Gl.h"

namespace engine {

namespace {
GLuint Compile(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    // The shared header goes in front of the caller's source; null lengths mean both strings are
    // null-terminated.
    const char* parts[] = {gl::ShaderHeader(), src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (_program) glDeleteProgram(_program);
}

bool ShaderProgram::Build(const char* vertexSource, const char* fragmentSource, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Shaders still attached to a program are only marked for deletion here, and GL frees them
    // along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only after the new one links, so a failed Build leaves it
    // usable. Cached locations belong to the old program and must go with it.
    if (_program) glDeleteProgram(_program);
    _program = p;
    _locations.clear();
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(_program);
}

// A name the program lacks is cached as -1, and GL silently ignores glUniform calls with that
// location.
int ShaderProgram::Location(const char* name) {
    auto it = _locations.find(name);
    if (it != _locations.end()) return it->second;
    int loc = glGetUniformLocation(_program, name);
    _locations.emplace(name, loc);
    return loc;
}

void ShaderProgram::Set(const char* name, int v) {
    glUniform1i(Location(name), v);
}
void ShaderProgram::Set(const char* name, float v) {
    glUniform1f(Location(name), v);
}
void ShaderProgram::Set(const char* name, const Vector2& v) {
    glUniform2f(Location(name), v.x, v.y);
}
void ShaderProgram::Set(const char* name, const Vector3& v) {
    glUniform3f(Location(name), v.x, v.y, v.z);
}
void ShaderProgram::Set(const char* name, const Vector4& v) {
    glUniform4f(Location(name), v.x, v.y, v.z, v.w);
}
void ShaderProgram::Set(const char* name, const Color& c) {
    glUniform4f(Location(name), c.r, c.g, c.b, c.a);
}
void ShaderProgram::Set(const char* name, const Matrix4& m) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine
