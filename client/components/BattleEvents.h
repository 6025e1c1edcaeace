// Events that end a battle and the wave command raised after every death.
#pragma once

namespace Client {

struct DoorDestroyEvent {};       // the door's health reached zero
struct EnemyAllDeadEvent {};      // every wave released and no enemy alive
struct WavePointSkipTimerCmd {};  // the next wave of every point is due now

}  // namespace Client
