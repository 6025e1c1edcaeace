#include "engine/ui/ImGuiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Gl.h"
#include "engine/render/SdlPlatform.h"

namespace engine {

bool ImGuiLayer::Init(SDL_Window* window, void* glContext, int screenHeight) {
    if (_active) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    // The default font is 13 px; scale it so debug windows are readable on a phone-sized screen.
    io.FontGlobalScale = std::clamp(static_cast<float>(screenHeight) / 600.0f, 1.0f, 3.0f);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScaleAllSizes(io.FontGlobalScale);
    if (window) {
        if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) ||
            !ImGui_ImplOpenGL3_Init(gl::GlslVersion())) {
            ImGui::DestroyContext();
            return false;
        }
        SdlPlatform::AddEventHook([](const SDL_Event& e) {
            if (ImGui::GetCurrentContext()) ImGui_ImplSDL2_ProcessEvent(&e);
        });
        _graphics = true;
    } else if (glContext) {
        // An offscreen GL context (headless screenshots): draw the GUI with GL, without SDL events.
        if (!ImGui_ImplOpenGL3_Init(gl::GlslVersion())) {
            ImGui::DestroyContext();
            return false;
        }
        _glOnly = true;
    } else {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas; nothing is uploaded
    }
    _active = true;
    return true;
}

void ImGuiLayer::Shutdown() {
    if (!_active) return;
    if (_inFrame) ImGui::EndFrame();
    if (_graphics) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    } else if (_glOnly) {
        ImGui_ImplOpenGL3_Shutdown();
    }
    ImGui::DestroyContext();
    _active = _graphics = _glOnly = _inFrame = false;
}

void ImGuiLayer::NewFrame(int width, int height) {
    if (!_active) return;
    ImGuiIO& io = ImGui::GetIO();
    if (_graphics) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    } else {
        if (_glOnly) ImGui_ImplOpenGL3_NewFrame();
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
        io.DeltaTime = std::max(Time::UnscaledDeltaTime(), 1e-4f);
    }
    // The pointer comes from engine Input in a window too (the SDL backend still gives keys, text
    // and the wheel): the same one the canvas and the game read, fed by the mouse, by touch or by
    // a script. A press released within the frame counts as held for this one, so the GUI sees
    // a quick tap as a click in the next frame.
    const Vector2 p = Input::MousePosition();
    io.MousePos = ImVec2(p.x, io.DisplaySize.y - p.y);  // ImGui's origin is top-left
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = Input::RawMouseButton(b) || Input::RawMouseButtonDown(b);
    ImGui::NewFrame();
    _inFrame = true;
}

void ImGuiLayer::EndFrame() {
    if (!_active || !_inFrame) return;
    ImGui::Render();
    _inFrame = false;
    if (_graphics || _glOnly) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::WantsPointer(float x, float y, int screenHeight) const {
    if (!_active) return false;
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId != 0) return true;
    const ImVec2 p(x, static_cast<float>(screenHeight) - y);
    for (const ImGuiWindow* w : g.Windows) {
        if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        if (p.x >= w->Pos.x && p.y >= w->Pos.y && p.x < w->Pos.x + w->Size.x && p.y < w->Pos.y + w->Size.y)
            return true;
    }
    return false;
}

}  // namespace engine
