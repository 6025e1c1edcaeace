#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UiTestScene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"

namespace engine {
namespace {

using gstest::UiTestScene;

// Pixels are probed in screen coordinates with the origin at the top-left (image rows).
Rgba8 Probe(const Bitmap& b, Vector2 canvasPoint) {
    // The 1080 x 1920 canvas lands on the capture at half size, and canvas y grows upward while
    // bitmap rows grow downward. Canvas (240, 1500) becomes (120, 750) and is read from row 960 -
    // 1 - 750 = 209.
    const Vector2 px = canvasPoint * 0.5f;
    return b.At(static_cast<int>(px.x), b.height() - 1 - static_cast<int>(px.y));
}

// Hot reload makes a new sprite per save: the GPU texture of the one it replaces is freed with it
// (the count stays flat however many saves), and the new one is drawn.
TEST(CanvasPixels, AReplacedSpriteFreesItsTexture) {
    UiTestScene s(/*withRender=*/true);
    auto* render = EngineModules::Get<RenderModule>();
    if (!render || !render->hasGraphics()) GTEST_SKIP() << "no GL context (offscreen driver unavailable)";
    auto* ui = EngineModules::Get<UiModule>();
    ASSERT_NE(ui, nullptr);
    GameObject* icon = s.Widget("icon", {540, 960}, {400, 400});
    auto* image = icon->GetComponent<Image>();
    auto make = [](Rgba8 colour) {
        auto sprite = std::make_shared<Sprite>();
        sprite->SetBitmap(Bitmap(16, 16, colour));
        return AssetRef<Sprite>("sprites/icon.json", sprite);
    };
    image->sprite = make({255, 0, 0, 255});
    s.harness->Step(2);
    const int before = ui->textureCount();
    for (int i = 0; i < 20; ++i) {
        image->sprite = make({0, static_cast<uint8_t>(10 * i), 255, 255});
        s.harness->Step(1);
    }
    EXPECT_EQ(ui->textureCount(), before);
    const Rgba8 shown = Probe(Screenshot::Capture(540, 960), {540, 960});
    EXPECT_LT(shown.r, 40);
    EXPECT_GT(shown.b, 200) << "the last sprite is drawn";
}

TEST(CanvasPixels, BarFillGreyscaleImageAndLabelAreDrawn) {
    UiTestScene s(/*withRender=*/true);
    auto* render = EngineModules::Get<RenderModule>();
    // This has to follow the scene's construction, which registers the render module.
    if (!render || !render->hasGraphics()) GTEST_SKIP() << "no GL context (offscreen driver unavailable)";

    // The backdrop fills the whole canvas and is created first, so the later siblings are drawn
    // over it.
    GameObject* back = s.Widget("back", {540, 960}, {1080, 1920});
    back->GetComponent<Image>()->color = Color::Black();
    GameObject* bar = s.Widget("bar", {540, 1500}, {800, 100});
    auto* fill = bar->GetComponent<Image>();
    fill->color = Color(1, 0, 0, 1);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.5f;
    GameObject* grey = s.Widget("grey", {300, 900}, {200, 200});
    grey->GetComponent<Image>()->color = Color(0, 1, 0, 1);
    grey->GetComponent<Image>()->material = Graphic::GreyscaleMaterial();
    GameObject* label = s.Widget("label", {540, 400}, {800, 200});
    label->GetComponent<Image>()->SetEnabled(false);
    auto* text = label->AddComponent<Text>();
    text->text = "关卡 1";
    text->fontSize = 120;
    s.harness->Step(2);
    const Bitmap shot = Screenshot::Capture(540, 960);

    // The bar spans x 140 to 940, so a fill of 0.5 ends at 540: 240 lies in the red part and 840
    // in the undrawn part.
    const Rgba8 filled = Probe(shot, {240, 1500}), empty = Probe(shot, {840, 1500});
    EXPECT_GT(filled.r, 200);
    EXPECT_LT(filled.g, 40);
    EXPECT_LT(empty.r, 40);  // the right half of the bar is not drawn: black backdrop shows

    const Rgba8 g = Probe(shot, {300, 900});
    EXPECT_NEAR(g.r, 150, 6);  // luminance of pure green
    EXPECT_NEAR(g.g, 150, 6);
    EXPECT_NEAR(g.b, 150, 6);

    int bright = 0;
    // The label's rect is x 140 to 940, y 300 to 500. A step of 2 canvas units reads each captured
    // pixel once. The label's own image is disabled, so it cannot add to the count.
    for (int y = 400 - 100; y < 400 + 100; y += 2)
        for (int x = 140; x < 940; x += 2)
            bright += Probe(shot, {static_cast<float>(x), static_cast<float>(y)}).r > 200;
    EXPECT_GT(bright, 300) << "the label's glyphs";
    // Text without a font is drawn as magenta boxes, which are bright in red too, so the count
    // above cannot tell them from glyphs.
    EXPECT_EQ(s.harness->log().Count("font"), 0);
}

// A world-space canvas 6 m ahead of the camera: a 2 m x 1 m red panel whose green fill covers its
// left half as the camera sees it, hidden where a nearer box stands in front of it.
TEST(CanvasPixels, WorldSpaceCanvasIsDrawnInTheSceneAndHiddenBehindNearerGeometry) {
    UiTestScene s(/*withRender=*/true);
    auto* render = EngineModules::Get<RenderModule>();
    if (!render || !render->hasGraphics()) GTEST_SKIP() << "no GL context (offscreen driver unavailable)";
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color::Black();

    GameObject* panel = GameObject::Create("Panel");
    panel->transform().SetPosition({0, 0, 6});
    panel->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    panel->AddComponent<RectTransform>()->sizeDelta = {200, 100};
    panel->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    panel->AddComponent<Image>()->color = Color(1, 0, 0, 1);
    GameObject* fill = GameObject::Create("Fill");
    fill->transform().SetParent(&panel->transform(), false);
    auto* image = fill->AddComponent<Image>();
    image->color = Color(0, 1, 0, 1);
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Horizontal;
    image->fillAmount = 0.5f;

    GameObject* box = GameObject::Create("Box");
    box->transform().SetPosition({0.8f, -0.3f, 4});
    box->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
    Material blue;
    blue.shader = ShaderKind::Unlit;
    blue.color = Color(0, 0, 1, 1);
    box->AddComponent<MeshRenderer>()->SetMaterial(blue);

    s.harness->Step(2);
    const Bitmap shot = Screenshot::Capture(540, 960);
    auto at = [&](Vector3 world) {
        // The projected point counts y from the bottom of the screen, so the row is flipped as in
        // Probe.
        const Vector3 p = camera->WorldToScreenPoint(world);
        return shot.At(static_cast<int>(p.x), shot.height() - 1 - static_cast<int>(p.y));
    };
    const Rgba8 left = at({-0.5f, 0.3f, 6}), right = at({0.5f, 0.3f, 6}), hidden = at({0.8f, -0.3f, 4});
    EXPECT_GT(left.g, 200);
    EXPECT_LT(left.r, 40);
    EXPECT_GT(right.r, 200);
    EXPECT_LT(right.g, 40);
    EXPECT_GT(hidden.b, 200) << "the box in front hides the panel";
    EXPECT_LT(hidden.r, 40);
    // The panel only reaches y = 0.5. The two points are compared with each other, so the check
    // does not depend on the exact background shade.
    const Rgba8 above = at({0, 1.2f, 6}), aside = at({-1.8f, 1.2f, 6});  // both only background
    EXPECT_NEAR(above.r, aside.r, 8);
    EXPECT_NEAR(above.g, aside.g, 8);
    EXPECT_EQ(s.harness->log().Count("error"), 0);
}

// A crowd's bars: many world-space canvases cost one draw call per texture, not one per canvas,
// and still blend in depth order (nearer over farther) where they overlap on screen.
TEST(CanvasPixels, WorldSpaceCanvasesShareOneDrawPerTexture) {
    UiTestScene s(/*withRender=*/true);
    auto* render = EngineModules::Get<RenderModule>();
    if (!render || !render->hasGraphics()) GTEST_SKIP() << "no GL context (offscreen driver unavailable)";
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color::Black();
    auto panel = [](const std::string& name, Vector3 at, Color colour) {
        GameObject* p = GameObject::Create(name);
        p->transform().SetPosition(at);
        p->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
        p->AddComponent<RectTransform>()->sizeDelta = {60, 30};
        p->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
        p->AddComponent<Image>()->color = colour;
        return p;
    };
    // A row of bars in alternating colours, then a far red and a near green one overlapping.
    const int kRow = 12;
    for (int i = 0; i < kRow; ++i)
        panel("Bar" + std::to_string(i), {-2.2f + 0.4f * static_cast<float>(i), 1.5f, 8},
              i % 2 ? Color(0, 0, 1, 1) : Color(1, 1, 0, 1));
    panel("Far", {0, 0, 9}, Color(1, 0, 0, 1));
    panel("Near", {0.3f, 0, 6}, Color(0, 1, 0, 1));
    GameObject* labelled = panel("Labelled", {0, -1.5f, 8}, Color(1, 1, 1, 0));
    labelled->AddComponent<Text>()->text = "12";
    // Out of view (behind the camera), with a texture of its own that would cost a draw.
    auto sprite = std::make_shared<Sprite>();
    sprite->SetBitmap(Bitmap(8, 8, {255, 0, 255, 255}));
    panel("Behind", {0, 0, -6}, Color(1, 1, 1, 1))->GetComponent<Image>()->sprite =
        AssetRef<Sprite>("sprites/behind.json", sprite);

    s.harness->Step(2);
    EXPECT_EQ(EngineModules::Get<UiModule>()->lastDrawCalls(), 2)
        << "one for the bars, one for the text, none for the canvas out of view";
    const Bitmap shot = Screenshot::Capture(540, 960);
    auto at = [&](Vector3 world) {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return shot.At(static_cast<int>(p.x), shot.height() - 1 - static_cast<int>(p.y));
    };
    for (int i = 0; i < kRow; ++i) {
        const Rgba8 c = at({-2.2f + 0.4f * static_cast<float>(i), 1.5f, 8});
        EXPECT_GT(i % 2 ? c.b : c.g, 200) << "bar " << i;
        EXPECT_LT(i % 2 ? c.r : c.b, 40) << "bar " << i;
    }
    const Rgba8 overlap = at({0.3f, 0, 6}), farOnly = at({-0.25f, 0, 9});
    EXPECT_GT(overlap.g, 200) << "the near bar blends over the far one";
    EXPECT_LT(overlap.r, 40);
    EXPECT_GT(farOnly.r, 200);
    EXPECT_LT(farOnly.g, 40);
}

// The mesh is built with or without GL, so this runs headless.
TEST(CanvasPixels, UnchangedCanvasIsNotRebuilt) {
    UiTestScene s;
    s.Widget("a", {540, 960}, {300, 300});
    GameObject* b = s.Widget("b", {540, 500}, {300, 100});
    b->AddComponent<Text>()->text = "等级 3";
    s.harness->Step(1);
    const int first = s.canvas->rebuildCount();
    EXPECT_EQ(first, 1);
    s.harness->Step(5);
    EXPECT_EQ(s.canvas->rebuildCount(), first);
    b->GetComponent<Text>()->text = "等级 4";
    s.harness->Step(1);
    EXPECT_EQ(s.canvas->rebuildCount(), first + 1);
    // One colour change followed by two frames must cost a single rebuild, giving 3 in total.
    b->GetComponent<Image>()->color = Color(1, 0, 0, 1);
    s.harness->Step(2);
    EXPECT_EQ(s.canvas->rebuildCount(), first + 2);
}

}  // namespace
}  // namespace engine
