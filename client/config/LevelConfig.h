// The flat list of level scene names of one level round. Only its length is used: it sets how many
// levels make a round for the enemy-wave growth (EcsExtension::GetRoundCount).
#pragma once

#include <string>
#include <vector>

namespace Client {

struct LevelConfig {
    std::vector<std::string> levels;
    template <class V>
    void Reflect(V& v) {
        v("levels", levels);
    }
};

}  // namespace Client
