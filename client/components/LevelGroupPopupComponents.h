// Request to redraw the level-group popup from the level counter (tag, on an entity of its own,
// posted at lobby set-up).
#pragma once

namespace Client {

struct UILevelGroupPopup {};

}  // namespace Client
