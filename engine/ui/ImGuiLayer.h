// The immediate-mode GUI pass (Dear ImGui). With a window it uses the SDL2 and OpenGL3 backends
// and takes SDL events through the platform's event hook. Without a window (headless runs) it
// runs on a null renderer: frames are built and discarded, the pointer comes from engine Input,
// so OnGUI code runs and its buttons can be clicked by scripted input in tests.
#pragma once

struct SDL_Window;

namespace engine {

class ImGuiLayer {
public:
    // `window` null: the null renderer. `pixelHeight` scales the default font for the screen.
    bool Init(SDL_Window* window, void* glContext, int screenHeight);
    void Shutdown();
    bool active() const { return _active; }
    void NewFrame(int width, int height);
    // Ends the frame; draws it when there is a window.
    void EndFrame();
    // ImGui wants the pointer at `position` (engine pixels, origin bottom-left): it is over one of
    // the windows of the last GUI frame, or a GUI widget is being held. Judged from the position
    // itself rather than from the last frame's hover, so a tap that jumps from a window to the
    // canvas within one frame reaches the canvas.
    bool WantsPointer(float x, float y, int screenHeight) const;

private:
    bool _active = false;
    bool _graphics = false;
    bool _glOnly = false;  // offscreen GL without an SDL window: drawn, no SDL events
    bool _inFrame = false;
};

}  // namespace engine
