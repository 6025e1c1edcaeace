// The 32 physics layers: their names and which pairs of layers collide. Every layer collides with
// every other until the matrix says otherwise, so an unlisted layer behaves like the ground.
//
// The matrix is loaded from a JSON asset (assets/physics/layers.json):
//   {
//     "layers": { "0": "Ground", "8": "CharacterPuppet", ... },   // number -> name, names unique
//     "ignore": [ ["CharacterPuppet", "Character"], [14, 14] ],  // pairs that do NOT collide
//     "collidesOnlyWith": { "EyeAreaDetectA": ["Character"] },   // this layer meets only these
//     "jointedOnly": [ ["CharacterPuppet", "CharacterPuppet"] ]  // see below
//   }
// A "jointedOnly" pair still collides, but only between bodies that joints link into one
// assembly: a ragdoll's limbs meet each other, two ragdolls pass through each other.
// Layers in "ignore" and "collidesOnlyWith" are names from "layers" or numbers 0..31. The matrix is
// symmetric by construction: every setter writes both directions.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::physics {

class LayerMatrix {
public:
    static constexpr int kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    LayerMatrix();

    bool Collides(int a, int b) const;  // false for layers outside 0..31
    void SetCollides(int a, int b, bool collide);
    uint32_t CollisionMask(int layer) const;  // bit i set: `layer` collides with layer i
    void SetJointedOnly(int a, int b, bool jointedOnly);
    uint32_t JointedOnlyMask(int layer) const;  // bit i set: pairs with layer i need one assembly

    const std::string& Name(int layer) const;  // empty when unnamed or out of range
    void SetName(int layer, std::string name);
    int LayerFromName(std::string_view name) const;  // -1 when no layer has that name

    // Replaces the whole matrix from JSON text. On failure returns false, leaves *this unchanged
    // and writes "<assetName>: <JSON pointer>: <what was expected>" to `error`.
    bool LoadFromJson(std::string_view text, std::string_view assetName, std::string* error);
    bool LoadFromFile(const std::filesystem::path& path, std::string* error);

private:
    std::array<uint32_t, kLayerCount> _masks;
    std::array<uint32_t, kLayerCount> _jointedOnly{};
    std::array<std::string, kLayerCount> _names;
};

}  // namespace engine::physics
