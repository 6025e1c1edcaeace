// SaveNotice: tells the player, once per run, that progress cannot be saved. The save points log
// a failed write and play goes on, so without this a full disk, a read-only or vanished save folder
// would lose every coin and level of the session unseen. When a write of the save file fails (and
// no later one has succeeded) the notice shows the cause over the game for a few seconds (taps
// pass through it); at quit, a save that still fails makes the process end with status 1 (GameStartup).
// ServicesInit puts it on a persistent object next to the services.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace Client {

class SaveNotice final : public engine::Behaviour {
public:
    static constexpr float kShowSeconds = 12;

    void Update() override;
    void OnGUI() override;

    // The text shown (empty while nothing failed): "Progress cannot be saved: <cause>".
    const std::string& message() const { return _message; }
    bool showing() const { return !_message.empty() && _shownFor < kShowSeconds; }

    // Whether the notice has been shown in this process (it is shown once).
    static bool& ShownThisRun();

private:
    std::string _message;
    float _shownFor = 0;
};

}  // namespace Client
