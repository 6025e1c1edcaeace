// SdkOverlay: the behaviour that shows what the simulated advert SDK puts on screen, in the GUI
// pass: a shown advert as a full-screen overlay with its countdown and a close button, and the
// mediation debugger window while it is open. It sits on the persistent services object, so it
// draws in every scene. The full-screen window takes the pointer, so the game below gets no clicks
// while an advert shows.
#pragma once

#include "engine/scene/Behaviour.h"

namespace engine::sdk {

class SdkOverlay final : public Behaviour {
public:
    void OnGUI() override;

private:
    void DrawAdvert();
    void DrawDebugger();
};

}  // namespace engine::sdk
