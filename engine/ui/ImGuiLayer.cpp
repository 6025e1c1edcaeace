#include "engine/ui/ImGuiLayer.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bitset>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Gl.h"
#include "engine/render/SdlPlatform.h"

namespace engine {

namespace {

ImGuiLayer* g_windowLayer = nullptr;  // the layer that takes the window's SDL key events

// The text a key types headless, where there is no text input of the platform ("" for none).
std::string TextOf(KeyCode key, bool shift) {
    const int k = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z)
        return std::string(1, static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(KeyCode::A))));
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9 && !shift)
        return std::string(1, static_cast<char>('0' + (k - static_cast<int>(KeyCode::Alpha0))));
    switch (key) {
        case KeyCode::Space:
            return " ";
        case KeyCode::Minus:
            return shift ? "_" : "-";
        case KeyCode::Period:
            return shift ? ">" : ".";
        case KeyCode::Comma:
            return shift ? "<" : ",";
        case KeyCode::Equals:
            return shift ? "+" : "=";
        case KeyCode::Slash:
            return shift ? "?" : "/";
        default:
            return "";
    }
}

}  // namespace

float ImGuiLayer::ScreenScale(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 1.0f;
    // GUI windows are laid out as a column for the upright reference: its width across, its
    // height down, whichever way the screen is turned.
    const float scale = std::min(static_cast<float>(screenWidth) / kReferenceWidth,
                                 static_cast<float>(screenHeight) / kReferenceHeight);
    return std::clamp(scale, 0.5f, 4.0f);
}

void ImGuiLayer::ApplyScale(float scale) {
    if (scale == _scale) return;
    _scale = scale;
    // The default font is 13 px: 1.6 times that (about 21 px) on the reference phone, and as much
    // larger again as the screen's shorter side is. The style's sizes follow from the defaults.
    constexpr float kReferenceFontScale = 1.6f;
    ImGui::GetIO().FontGlobalScale = kReferenceFontScale * scale;
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(kReferenceFontScale * scale);
}

bool ImGuiLayer::Init(SDL_Window* window, void* glContext, int screenWidth, int screenHeight) {
    if (_active) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    _scale = 0;
    ApplyScale(ScreenScale(screenWidth, screenHeight));
    if (window) {
        if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init(gl::GlslVersion())) {
            ImGui::DestroyContext();
            return false;
        }
        // One hook for the process; it reaches whichever layer runs the window now.
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            SdlPlatform::AddEventHook([](const SDL_Event& e) {
                if (ImGui::GetCurrentContext() == nullptr) return;
                if (g_windowLayer == nullptr || !g_windowLayer->TakeSdlEvent(e))
                    ImGui_ImplSDL2_ProcessEvent(&e);
            });
        }
        g_windowLayer = this;
        _graphics = true;
    } else if (glContext) {
        // An offscreen GL context (headless screenshots): draw the GUI with GL, without SDL events.
        if (!ImGui_ImplOpenGL3_Init(gl::GlslVersion())) {
            ImGui::DestroyContext();
            return false;
        }
        _glOnly = true;
    } else {
        // The headless GUI's key indices are engine key codes.
        const std::pair<ImGuiKey, KeyCode> map[] = {
            {ImGuiKey_Tab, KeyCode::Tab},
            {ImGuiKey_LeftArrow, KeyCode::LeftArrow},
            {ImGuiKey_RightArrow, KeyCode::RightArrow},
            {ImGuiKey_UpArrow, KeyCode::UpArrow},
            {ImGuiKey_DownArrow, KeyCode::DownArrow},
            {ImGuiKey_PageUp, KeyCode::PageUp},
            {ImGuiKey_PageDown, KeyCode::PageDown},
            {ImGuiKey_Home, KeyCode::Home},
            {ImGuiKey_End, KeyCode::End},
            {ImGuiKey_Insert, KeyCode::Insert},
            {ImGuiKey_Delete, KeyCode::Delete},
            {ImGuiKey_Backspace, KeyCode::Backspace},
            {ImGuiKey_Space, KeyCode::Space},
            {ImGuiKey_Enter, KeyCode::Return},
            {ImGuiKey_Escape, KeyCode::Escape},
            {ImGuiKey_A, KeyCode::A},
            {ImGuiKey_C, KeyCode::C},
            {ImGuiKey_V, KeyCode::V},
            {ImGuiKey_X, KeyCode::X},
            {ImGuiKey_Y, KeyCode::Y},
            {ImGuiKey_Z, KeyCode::Z},
        };
        for (const auto& [imgui, key] : map) io.KeyMap[imgui] = HeadlessKeyIndex(static_cast<int>(key));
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
    _keys.clear();
    if (g_windowLayer == this) g_windowLayer = nullptr;
    _scale = 0;
}

bool ImGuiLayer::TakeSdlEvent(const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) {
        KeyInput input;
        input.text = e.text.text;
        QueueKey(input);
        return true;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    if (e.key.repeat != 0) return true;  // the GUI repeats held keys itself
    const int key = e.key.keysym.scancode;
    if (key < 0 || key >= static_cast<int>(IM_ARRAYSIZE(ImGuiIO::KeysDown))) return true;
    KeyInput input;
    input.key = key;
    input.down = e.type == SDL_KEYDOWN;
    const Uint16 mod = e.key.keysym.mod;
    input.shift = (mod & KMOD_SHIFT) != 0;
    input.ctrl = (mod & KMOD_CTRL) != 0;
    input.alt = (mod & KMOD_ALT) != 0;
    input.super = (mod & KMOD_GUI) != 0;
    QueueKey(input);
    return true;
}

void ImGuiLayer::QueueEngineKeys() {
    bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    // The held state is the frame's end; walk back to its start so each event sees its moment.
    const std::vector<InputEvent>& events = Input::KeyEventsThisFrame();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const bool was = it->kind == InputEvent::Kind::KeyUp;
        if (it->key == KeyCode::LeftShift || it->key == KeyCode::RightShift) shift = was;
        if (it->key == KeyCode::LeftControl || it->key == KeyCode::RightControl) ctrl = was;
        if (it->key == KeyCode::LeftAlt || it->key == KeyCode::RightAlt) alt = was;
    }
    for (const InputEvent& e : events) {
        const bool down = e.kind == InputEvent::Kind::KeyDown;
        if (e.key == KeyCode::LeftShift || e.key == KeyCode::RightShift) shift = down;
        if (e.key == KeyCode::LeftControl || e.key == KeyCode::RightControl) ctrl = down;
        if (e.key == KeyCode::LeftAlt || e.key == KeyCode::RightAlt) alt = down;
        KeyInput input;
        input.key = HeadlessKeyIndex(static_cast<int>(e.key));
        input.down = down;
        input.shift = shift;
        input.ctrl = ctrl;
        input.alt = alt;
        QueueKey(input);
        if (down && !ctrl && !alt) {
            KeyInput text;
            text.text = TextOf(e.key, shift);
            if (!text.text.empty()) QueueKey(text);
        }
    }
}

void ImGuiLayer::DeliverKeys() {
    if (!_active) return;
    ImGuiIO& io = ImGui::GetIO();
    std::bitset<IM_ARRAYSIZE(ImGuiIO::KeysDown)> changed;
    bool pressed = false;  // a key went down in this frame: later text waits for the next one
    while (!_keys.empty()) {
        const KeyInput& input = _keys.front();
        if (input.key < 0) {
            if (pressed) break;
            io.AddInputCharactersUTF8(input.text.c_str());
        } else if (io.KeysDown[input.key] != input.down) {
            if (changed[static_cast<size_t>(input.key)]) break;  // its second change: next frame
            changed[static_cast<size_t>(input.key)] = true;
            io.KeysDown[input.key] = input.down;
            io.KeyShift = input.shift;
            io.KeyCtrl = input.ctrl;
            io.KeyAlt = input.alt;
            io.KeySuper = input.super;
            pressed = pressed || input.down;
        }
        _keys.pop_front();
    }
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
    ApplyScale(ScreenScale(static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y)));
    const Vector2 p = Input::MousePosition();
    io.MousePos = ImVec2(p.x, io.DisplaySize.y - p.y);  // ImGui's origin is top-left
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = Input::RawMouseButton(b) || Input::RawMouseButtonDown(b);
    if (!_graphics) QueueEngineKeys();  // a window's keys came through the SDL hook
    DeliverKeys();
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
