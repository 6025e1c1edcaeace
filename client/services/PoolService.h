// PoolService: the three game pools. Process-wide: the first level scene creates it and every
// later level reuses it.
#pragma once

#include "client/services/Pool.h"

namespace Client {

class PoolService {
public:
    Pool ragdollPool;  // ragdoll bodies of launched units
    Pool projectile;   // stones, arrows in the slingshot and flying arrows
    Pool fx;           // effects shown above characters
};

}  // namespace Client
