#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureDetail.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

class ScenePixels : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        RenderOptions::Get().forceGraphics = true;
        EngineModules::Register(std::make_unique<RenderModule>());
        harness = std::make_unique<TestHarness>();
        render = EngineModules::Get<RenderModule>();
        if (!render || !render->hasGraphics()) GTEST_SKIP() << "no GL context (offscreen driver unavailable)";
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(math::Euler({50, -30, 0}));
        sun->AddComponent<Light>();
    }
    MeshRenderer* Box(Vector3 position, Color color) {
        GameObject* o = GameObject::Create("box");
        o->transform().SetPosition(position);
        auto* r = o->AddComponent<MeshRenderer>();
        Material m;
        m.shader = ShaderKind::Unlit;
        m.color = color;
        r->SetMaterial(m);
        return r;
    }
    Rgba8 At(const Bitmap& b, Vector3 screen) {
        return b.At(static_cast<int>(screen.x), b.height() - 1 - static_cast<int>(screen.y));
    }
    std::unique_ptr<TestHarness> harness;
    RenderModule* render = nullptr;
    Camera* camera = nullptr;
};

TEST_F(ScenePixels, CubeAppearsWhereTheCameraProjectsIt) {
    Box({1.5f, 0, 6}, Color(1, 0, 0, 1));
    Box({-1.5f, 0, 6}, Color(0, 0, 1, 1));
    harness->Step(1);
    const Bitmap shot = Screenshot::Capture(540, 960);
    const Rgba8 red = At(shot, camera->WorldToScreenPoint({1.5f, 0, 6}));
    const Rgba8 blue = At(shot, camera->WorldToScreenPoint({-1.5f, 0, 6}));
    EXPECT_GT(red.r, 180);
    EXPECT_LT(red.b, 60);
    EXPECT_GT(blue.b, 180);
    EXPECT_LT(blue.r, 60);
    EXPECT_GT(camera->WorldToScreenPoint({1.5f, 0, 6}).x, 270);  // the red one on the right
    const Rgba8 sky = shot.At(270, 20);
    EXPECT_GT(sky.b, sky.r);  // gradient sky above
    // Two materials of one mesh kind: still one instanced batch each, no per-object draws.
    EXPECT_LE(render->stats().drawCalls, 5);
}

TEST_F(ScenePixels, ManyRenderersShareFewDrawCallsAndOnlyVisibleOnesAreDrawn) {
    // 300 in view ahead, 20 just behind the camera: out of sight, but close enough that their
    // shadows may fall into view, so they still cast.
    for (int i = 0; i < 300; ++i)
        Box({static_cast<float>(i % 10) * 0.6f - 2.7f, 0, 12 + static_cast<float>(i / 10) * 0.5f},
            i % 2 ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1));
    for (int i = 0; i < 20; ++i) Box({static_cast<float>(i) - 10, 0, -2}, Color(0, 0, 1, 1));
    harness->Step(1);
    const RenderStats& s = render->stats();
    EXPECT_EQ(s.instances, 300);
    EXPECT_EQ(s.shadowCasters, 320);
    EXPECT_LE(s.drawCalls, 4);  // sky, one batch, one shadow batch (and nothing per object)
}

// A crowd's figures: lit parts of every round kind at every detail, each in its own colour, are
// drawn in a few draws whatever their mix (not one batch per kind and detail), each part still in
// its own colour and lit from the sun's side.
TEST_F(ScenePixels, SmallLitPartsOfEveryKindAndDetailShareAFewDraws) {
    const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder,
                              MeshKind::Cone};
    const float sizes[] = {0.02f, 0.06f, 0.15f, 0.4f};  // Tiny to Full at 6 to 20 m
    const Color colours[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    int n = 0;
    for (int k = 0; k < 5; ++k)
        for (int d = 0; d < 4; ++d)
            for (int i = 0; i < 3; ++i, ++n) {
                MeshRenderer* r = Box({(static_cast<float>(k) - 2) * 0.6f,
                                       static_cast<float>(d) * 0.8f - 1.2f, 6 + static_cast<float>(i) * 7},
                                      colours[(k + d + i) % 3]);
                r->mesh = kinds[k];
                r->transform().SetLocalScale(Vector3(sizes[d] * static_cast<float>(6 + i * 7) / 6));
                Material m;
                m.shader = ShaderKind::Lit;
                m.color = colours[(k + d + i) % 3];
                r->SetMaterial(m);
            }
    MeshRenderer* big = Box({0, 0.4f, 5}, Color(1, 0, 0, 1));  // a box to probe, lit like the parts
    big->transform().SetLocalScale(Vector3(0.5f));
    Material red;
    red.color = Color(1, 0, 0, 1);
    big->SetMaterial(red);
    harness->Step(1);
    const RenderStats& s = render->stats();
    EXPECT_EQ(s.instances, n + 1);
    EXPECT_LE(s.drawCalls, 5) << "sky, the parts, their shadows";
    const Rgba8 c = At(Screenshot::Capture(540, 960), camera->WorldToScreenPoint({0, 0.4f, 4.75f}));
    EXPECT_GT(c.r, 100);
    EXPECT_LT(c.g, 40);
    EXPECT_LT(c.b, 40);
}

// Shadow casters are drawn at the detail their size in shadow texels needs: a thin part (a few
// centimetres, under a texel of the default 40 m shadow map) as the square Tiny mesh, a thick one
// as the proxy, never finer.
TEST_F(ScenePixels, ShadowCastersTakeTheirDetailFromTheirSizeInShadowTexels) {
    auto capsule = [&](Vector3 at, float width) {
        MeshRenderer* r = Box(at, Color(1, 1, 1, 1));
        r->mesh = MeshKind::Capsule;
        r->transform().SetLocalScale({width, 0.5f, width});
    };
    for (int i = 0; i < 6; ++i) capsule({static_cast<float>(i) - 3, 0, 8}, 0.04f);
    for (int i = 0; i < 4; ++i) capsule({static_cast<float>(i) - 2, 1, 10}, 1.0f);
    harness->Step(1);
    auto triangles = [](MeshDetail d) {
        return static_cast<long long>(MakePrimitive(MeshKind::Capsule, d).indices.size() / 3);
    };
    ASSERT_LT(triangles(MeshDetail::Tiny), triangles(MeshDetail::Proxy));
    EXPECT_EQ(render->stats().shadowCasters, 10);
    EXPECT_EQ(render->stats().shadowTriangles,
              6 * triangles(MeshDetail::Tiny) + 4 * triangles(MeshDetail::Proxy));
}

// A shadow-only renderer goes into the shadow map and nowhere on screen; a part with its shadow off
// is drawn but casts nothing.
TEST_F(ScenePixels, ShadowOnlyRenderersCastWithoutBeingDrawn) {
    struct Case {
        bool shadowOnly, castShadows;
        int instances, casters;
        bool seen;
    };
    const Case cases[] = {
        {false, true, 1, 1, true},
        {false, false, 1, 0, true},
        {true, true, 0, 1, false},
        {true, false, 0, 0, false},
    };
    GameObject* last = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "shadowOnly " << c.shadowOnly << ", castShadows " << c.castShadows);
        if (last) DestroyImmediate(last);
        MeshRenderer* r = Box({0, 0, 6}, Color(1, 0, 0, 1));
        r->shadowOnly = c.shadowOnly;
        r->castShadows = c.castShadows;
        last = &r->gameObject();
        harness->Step(1);
        EXPECT_EQ(render->stats().instances, c.instances);
        EXPECT_EQ(render->stats().shadowCasters, c.casters);
        const Rgba8 centre = At(Screenshot::Capture(540, 960), camera->WorldToScreenPoint({0, 0, 6}));
        EXPECT_EQ(centre.r > 180 && centre.g < 60, c.seen);
    }
}

// A figure's parts follow its height on screen: in full when tall, round parts a level coarser and
// tiny parts left out at a detail level, and at a stand-in level only its stand-in box (in the
// material of the part it names) and the parts kept for it. The camera sees 831 px a metre at 1 m.
TEST_F(ScenePixels, AFigureIsDrawnAtTheLevelOfItsHeightOnScreen) {
    FigureDetailSettings& settings = FigureDetailSettings::Current();
    const FigureDetailSettings saved = settings;
    settings.levels = {{200, 1, 10, false}, {60, 0, 0, true}};
    GameObject* root = GameObject::Create("figure");
    auto* figure = root->AddComponent<FigureDetail>();
    figure->height = 2;
    figure->hasStandIn = true;
    auto part = [&](MeshKind mesh, Vector3 at, float size, Color color) {
        MeshRenderer* r = Box(at, color);
        r->mesh = mesh;
        r->transform().SetLocalScale(Vector3(size));
        r->transform().SetParent(&root->transform(), false);
        return r;
    };
    MeshRenderer* body = part(MeshKind::Sphere, {0, 1, 0}, 0.6f, Color(1, 0, 0, 1));
    part(MeshKind::Box, {0.5f, 1.6f, 0}, 0.05f, Color(0, 1, 0, 1));
    MeshRenderer* head = part(MeshKind::Sphere, {0, 1.8f, 0}, 0.3f, Color(1, 1, 1, 1));
    head->inStandIn = true;
    MeshRenderer* standIn = part(MeshKind::Box, {0, 1, 0}, 0.5f, Color(0, 0, 1, 1));
    standIn->shadowOnly = true;
    standIn->colourOf = body;
    auto triangles = [](MeshKind k, MeshDetail d) {
        return static_cast<long long>(MakePrimitive(k, d).indices.size() / 3);
    };
    struct Case {
        float depth;  // 2 m tall: 332, 111 and 42 px
        int instances;
        long long triangles;
    };
    const Case cases[] = {
        {5, 3,
         triangles(MeshKind::Sphere, MeshDetail::Full) * 2 + triangles(MeshKind::Box, MeshDetail::Full)},
        {15, 2,
         triangles(MeshKind::Sphere, MeshDetail::Coarse) + triangles(MeshKind::Sphere, MeshDetail::Proxy)},
        {40, 2, triangles(MeshKind::Box, MeshDetail::Full) + triangles(MeshKind::Sphere, MeshDetail::Proxy)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.depth << " m");
        root->transform().SetPosition({0, -1, c.depth});
        harness->Step(1);
        EXPECT_EQ(render->stats().instances, c.instances);
        EXPECT_EQ(render->stats().triangles, c.triangles);
        // The middle of the figure is red: the body, or the stand-in box in the body's material.
        const Rgba8 middle = At(Screenshot::Capture(540, 960), camera->WorldToScreenPoint({0, 0, c.depth}));
        EXPECT_TRUE(middle.r > 150 && middle.g < 80 && middle.b < 80)
            << int(middle.r) << " " << int(middle.g) << " " << int(middle.b);
    }
    settings = saved;
}

}  // namespace
}  // namespace engine
