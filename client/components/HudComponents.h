// Component records of the battle HUD: the door-health bar, the launch-queue widget and the
// stand-alone cooldown bar. Each sits on a UI entity of its own that the game flow creates at
// battle start; the queue widget is closed by adding Diactivate (EconomyComponents.h) to it.
//
// The caches start from values no real state has, so every widget draws on its first frame.
#pragma once

#include <cstdint>

#include "client/view/SlingshotQueuePopup.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace Client {

// The door-health bar (CanvasView.gameScreen.progressBar).
struct UiProgressBar {
    int32_t cachedValue = -1;  // door health last shown; -1: nothing shown yet

    static void AutoReset(UiProgressBar& b) { b.cachedValue = -1; }
};

// The launch-queue widget.
struct UiSlingshotQueuePopup {
    engine::Ref<SlingshotQueuePopup> view;
    int32_t cachedQueueId = -1;   // launch-list index the icons show; -1 never matches one
    bool cachedIsCharged = true;  // the slingshot starts reloading, so the first frame greys slot 0
    bool needInit = true;         // view not activated yet

    void Init(SlingshotQueuePopup* popup) { view = popup; }
    // For the canvas reference, which is the widget's object: takes the view on it (or null).
    void Init(engine::GameObject* popupObject) {
        view = popupObject != nullptr ? popupObject->GetComponent<SlingshotQueuePopup>() : nullptr;
    }
    static void AutoReset(UiSlingshotQueuePopup& p) {
        p.view = nullptr;
        p.cachedQueueId = -1;
        p.cachedIsCharged = true;
        p.needInit = true;
    }
};

// A stand-alone reload bar driven into CanvasView.slingshotBarImage (tag).
struct UiSlingshotCooldown {};

}  // namespace Client
