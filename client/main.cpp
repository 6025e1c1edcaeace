// gatesling: a 3D battle game where the player defends a gate with a slingshot.
#include <cstdio>

int main() {
    std::puts("gatesling: defend the gate with a slingshot (the game is being built; nothing to play yet)");
    return 0;
}
