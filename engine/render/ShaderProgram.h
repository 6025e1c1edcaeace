// A linked GLSL program with cached uniform locations. Needs a current GL context.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure returns false with the compiler's log in `error`.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
    void Use() const;
    unsigned id() const { return _program; }

    int Location(const char* name);
    void Set(const char* name, int v);
    void Set(const char* name, float v);
    void Set(const char* name, const Vector2& v);
    void Set(const char* name, const Vector3& v);
    void Set(const char* name, const Vector4& v);
    void Set(const char* name, const Color& c);
    void Set(const char* name, const Matrix4& m);

private:
    unsigned _program = 0;
    std::unordered_map<std::string, int> _locations;
};

}  // namespace engine
