// The immediate-mode GUI pass (Dear ImGui). With a window it uses the SDL2 and OpenGL3 backends
// and takes SDL events through the platform's event hook. Without a window (headless runs) it
// runs on a null renderer: frames are built and discarded, the pointer comes from engine Input,
// so OnGUI code runs and its buttons can be clicked by scripted input in tests.
#pragma once

struct SDL_Window;

namespace engine {

class ImGuiLayer {
public:
    // `window` null: the null renderer. The screen's size scales the default font (ScreenScale).
    bool Init(SDL_Window* window, void* glContext, int screenWidth, int screenHeight);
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

    // How much larger GUI text and spacing are drawn than on the reference phone (540 x 960): on
    // an upright phone its shorter side over the reference's, as far as the height has room for
    // it too (the canvas's "expand" rule), within [0.5, 4]. A debug window laid out for the
    // reference reads the same on a 1080 x 2400 phone (twice the size) and fits a landscape window.
    static constexpr float kReferenceWidth = 540, kReferenceHeight = 960;
    static float ScreenScale(int screenWidth, int screenHeight);

private:
    bool _active = false;
    bool _graphics = false;
    bool _glOnly = false;  // offscreen GL without an SDL window: drawn, no SDL events
    bool _inFrame = false;
    float _scale = 0;  // ScreenScale the style was last sized for
    void ApplyScale(float scale);
};

}  // namespace engine
