/*
 * Maps an upgrade id to its purchased level; -1 stays distinct because valid levels start at 0.
 */
#include "client/services/UpgradeSaves.h"

namespace Client {

int32_t UpgradeSaves::GetLevelWithId(int id) const {
    switch (id) {
        case 0:
            return unitsLevel;
        case 1:
            return hpLevel;
        case 2:
            return damageLevel;
        default:
            return -1;
    }
}

}  // namespace Client
