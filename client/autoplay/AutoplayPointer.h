// AutoplayPointer: draws the pointer while the bot drives it, so a person watching a windowed run
// sees where it presses and how it drags (a ring, filled while the button is held). It sits on an
// object that survives scene loads and draws in the GUI pass over everything else.
#pragma once

#include "engine/scene/Behaviour.h"

namespace Client {

class AutoplayPointer final : public engine::Behaviour {
public:
    void OnGUI() override;
};

}  // namespace Client
