/*
 * Follows a material from JSON text to the look a renderer uses. Parsing gives either a material
 * or null with an error that names the bad field, and loading a missing asset gives one common
 * placeholder. A renderer reads its shared material until material() is called, which gives it a
 * copy of its own.
 */
#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

TEST(Material, ParsesFieldsAndNamesTheBadOne) {
    std::string error;
    auto m = Material::Parse(
        R"({"shader": "unlit", "color": [1, 0.5, 0], "gridSpacing": 2, "castShadows": false})", "m", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->shader, ShaderKind::Unlit);
    // The file gives three colour components, so alpha becomes 1.
    EXPECT_EQ(m->color, Color(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(m->gridSpacing, 2);
    EXPECT_FALSE(m->castShadows);

    struct Bad {
        const char* json;
        const char* mentions;
    };
    // A wrong length is reported on the array itself, a wrong element by its zero-based index: "x"
    // in second place gives /color/1.
    const Bad bad[] = {{R"({"shader": "toon"})", "/shader"},
                       {R"({"color": [1, 0]})", "/color"},
                       {R"({"color": [1, "x", 0]})", "/color/1"},
                       {R"({"gridSpacing": -1})", "/gridSpacing"},
                       {R"({"colour": [1, 1, 1]})", "/colour: unknown"},
                       {R"({"color": )", "JSON"}};
    for (const Bad& b : bad) {
        // Cleared so that a message left by the previous row cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(Material::Parse(b.json, "m", &error)) << b.json;
        EXPECT_NE(error.find(b.mentions), std::string::npos) << b.json << " -> " << error;
    }
}

TEST(Material, MissingAssetIsThePlaceholderWithOneError) {
    TestHarness h;
    const auto a = Material::Load("materials/no_such_material.json");
    const auto b = Material::Load("materials/no_such_material.json");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), Material::Placeholder().get());
    EXPECT_EQ(b.get(), a.get());
    // Both loads fail on the same path, but only one error is logged.
    EXPECT_EQ(h.log().Count("no_such_material.json"), 1);
}

TEST(MeshRenderer, MaterialIsAPrivateCopyAndSharedMaterialIsShared) {
    TestHarness h;
    auto shared = std::make_shared<Material>();
    shared->color = Color(0, 0, 1, 1);
    const AssetRef<Material> ref("materials/blue.json", shared);
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->SetSharedMaterial(ref);
    rb->SetSharedMaterial(ref);
    // The write goes through the reference to a's own copy, so neither b nor the shared object may
    // change.
    ra->material().color = Color(1, 0, 0, 1);  // recolours only a
    EXPECT_EQ(ra->effectiveMaterial().color, Color(1, 0, 0, 1));
    EXPECT_EQ(rb->effectiveMaterial().color, Color(0, 0, 1, 1));
    EXPECT_EQ(shared->color, Color(0, 0, 1, 1));
    ra->SetSharedMaterial(ref);  // back to the shared look
    EXPECT_FALSE(ra->hasInstanceMaterial());
    // Comparing addresses shows that the renderer is back on the shared object itself, not on an
    // equal copy.
    EXPECT_EQ(&ra->effectiveMaterial(), shared.get());
    // A renderer that was never given a material uses the placeholder.
    GameObject* c = GameObject::Create("c");
    EXPECT_EQ(&c->AddComponent<MeshRenderer>()->effectiveMaterial(), Material::Placeholder().get());
}

}  // namespace
}  // namespace engine
