/*
 * Checks the table that decides which of 32 physics layers collide, using inline JSON, malformed
 * JSON and the asset the game loads. The tests build their own matrices, so they share no state
 * and can run in any order. A load reports failure through its return value and puts the file name
 * and a pointer to the bad entry in the error string.
 */
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/physics/LayerMatrix.h"

namespace engine::physics {
namespace {

TEST(LayerMatrix, LoadsNamesIgnoredPairsAndExclusiveLayers) {
    LayerMatrix m;
    std::string error;
    ASSERT_TRUE(m.LoadFromJson(R"({
        "layers": {"0": "Ground", "8": "Puppet", "10": "Character", "14": "EyeA"},
        "ignore": [["Puppet", "Character"], [3, 3]],
        "collidesOnlyWith": {"EyeA": ["Character"]},
        "jointedOnly": [["Puppet", "Puppet"]]
    })",
                               "layers.json", &error))
        << error;
    // The jointed-only pair is kept as a mask of its own, so layer 8 lists itself while layer 10
    // lists nothing.
    EXPECT_EQ(m.JointedOnlyMask(8), 1u << 8);
    EXPECT_EQ(m.JointedOnlyMask(10), 0u);
    EXPECT_EQ(m.LayerFromName("Character"), 10);
    EXPECT_EQ(m.Name(8), "Puppet");
    EXPECT_EQ(m.LayerFromName("Nope"), -1);
    struct Case {
        int a, b;
        bool collide;
    };
    // Ignored pairs hold in both orders, and unlisted pairs such as 3 and 4 collide. Layer 14 is
    // exclusive, so it rejects even itself, and 0 against 14 fails although 0 has no rule. Layer
    // 40 is out of range and gives false.
    for (const Case& c : {Case{8, 10, false}, Case{10, 8, false}, Case{3, 3, false}, Case{3, 4, true},
                          Case{14, 10, true}, Case{14, 0, false}, Case{0, 14, false}, Case{14, 14, false},
                          Case{0, 8, true}, Case{0, 40, false}}) {
        EXPECT_EQ(m.Collides(c.a, c.b), c.collide) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(m.CollisionMask(14), 1u << 10);
}

TEST(LayerMatrix, BadFilesNameTheFileAndPointerAndChangeNothing) {
    struct Case {
        const char* json;
        const char* expected;  // part of the message
    };
    // Pointer indices count from zero: /ignore/0/1 is the second entry of the first pair.
    const Case cases[] = {
        {"{", "layers.json: /: not valid JSON"},
        {"[]", "layers.json: /: expected an object"},
        {R"({"layers": {"40": "Far"}})", "/layers/40: expected a layer number 0..31"},
        {R"({"layers": {"x": "Far"}})", "/layers/x: expected a layer number"},
        {R"({"layers": {"1": "A", "2": "A"}})", "used twice"},
        {R"({"ignore": [["Ground"]]})", "/ignore/0: expected a pair"},
        {R"({"ignore": [[0, "Nobody"]]})", "/ignore/0/1: unknown layer name 'Nobody'"},
        {R"({"ignore": [[0, 32]]})", "/ignore/0/1: layer number 32 is outside 0..31"},
        {R"({"collidesOnlyWith": {"Ghost": [0]}})", "/collidesOnlyWith/Ghost"},
        {R"({"collidesOnlyWith": {"1": 0}})", "/collidesOnlyWith/1: expected an array"},
        {R"({"jointedOnly": [[0, "Nobody"]]})", "/jointedOnly/0/1: unknown layer name 'Nobody'"},
    };
    for (const Case& c : cases) {
        LayerMatrix m;
        // Marks the matrix with a pair that a load leaves colliding unless told otherwise, so a
        // reset by a failed load would show.
        m.SetCollides(1, 2, false);
        std::string error;
        EXPECT_FALSE(m.LoadFromJson(c.json, "layers.json", &error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " -> " << error;
        EXPECT_FALSE(m.Collides(1, 2)) << "a failed load keeps the old matrix";
    }
}

TEST(LayerMatrix, ShippedAssetLoadsWithTheGameLayers) {
    LayerMatrix m;
    std::string error;
    // The component tests use 8, 10 and 14 as bare numbers, so renumbering layers in the asset
    // means changing them too.
    ASSERT_TRUE(m.LoadFromFile(Paths::AssetsRoot() / "physics/layers.json", &error)) << error;
    EXPECT_EQ(m.LayerFromName("Ground"), 0);
    EXPECT_EQ(m.LayerFromName("CharacterPuppet"), 8);
    EXPECT_EQ(m.LayerFromName("Character"), 10);
    EXPECT_EQ(m.LayerFromName("EyeAreaDetectA"), 14);
    EXPECT_EQ(m.LayerFromName("EyeAreaDetectB"), 15);
    EXPECT_TRUE(m.Collides(8, 0)) << "ragdolls land on the ground";
    EXPECT_FALSE(m.Collides(14, 0)) << "eye areas only see characters";
    EXPECT_TRUE(m.Collides(14, 10));
}

}  // namespace
}  // namespace engine::physics
