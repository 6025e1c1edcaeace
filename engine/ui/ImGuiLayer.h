// The immediate-mode GUI pass (Dear ImGui). With a window it uses the SDL2 and OpenGL3 backends
// and takes SDL events through the platform's event hook. Without a window (headless runs) it
// runs on a null renderer: frames are built and discarded, the pointer comes from engine Input,
// so OnGUI code runs and its buttons can be clicked by scripted input in tests.
//
// Keys and text reach the GUI through one ordered queue, fed by SDL's key and text events in a
// window and by engine Input's key events headless (letters, digits and a few signs become
// text there). The GUI of this version samples a key's state once per frame, so a key pressed
// and released between two frames would be lost (seven quick BackSpaces removed two characters):
// the queue hands over at most one change per key per frame and keeps the rest, in order, for
// the next frames. Text typed after a key went down waits for the next frame too, since the GUI
// applies a frame's text before its keys (BackSpace then "5" must not delete the "5").
#pragma once

#include <deque>
#include <string>

struct SDL_Window;
union SDL_Event;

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

    // ---- the key queue ------------------------------------------------------------------------
    struct KeyInput {
        int key = -1;  // index into the GUI's key states; -1: text
        bool down = false;
        bool shift = false, ctrl = false, alt = false, super = false;
        std::string text;  // UTF-8, for text
    };
    void QueueKey(const KeyInput& input) { _keys.push_back(input); }
    // Applies the queue to the GUI's key state for one frame (NewFrame calls it).
    void DeliverKeys();
    size_t queuedKeys() const { return _keys.size(); }
    // The index the headless GUI uses for an engine key (KeyCode order).
    static int HeadlessKeyIndex(int keyCode) { return keyCode; }

    bool TakeSdlEvent(const SDL_Event& e);  // true: a key or text event, queued

    // How much larger GUI text and spacing are drawn than on the reference phone (540 x 960): on
    // an upright phone its shorter side over the reference's, as far as the height has room for
    // it too (the canvas's "expand" rule), within [0.5, 4]. A debug window laid out for the
    // reference reads the same on a 1080 x 2400 phone (twice the size) and fits a landscape window.
    static constexpr float kReferenceWidth = 540, kReferenceHeight = 960;
    static float ScreenScale(int screenWidth, int screenHeight);

private:
    void QueueEngineKeys();  // headless: this frame's Input key events

    std::deque<KeyInput> _keys;
    bool _active = false;
    bool _graphics = false;
    bool _glOnly = false;  // offscreen GL without an SDL window: drawn, no SDL events
    bool _inFrame = false;
    float _scale = 0;  // ScreenScale the style was last sized for
    void ApplyScale(float scale);
};

}  // namespace engine
