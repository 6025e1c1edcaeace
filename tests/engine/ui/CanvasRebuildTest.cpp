// A canvas rebuilds its mesh once for each change to what it draws, and never for a frame that
// changes nothing. Headless: the mesh is built with or without GL.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using gstest::UiTestScene;

// A group holding a filled, sprited button image and a label.
struct Panel {
    UiTestScene s;
    // These raw pointers refer to objects built in the scene above, so use them only while the
    // Panel is alive.
    GameObject* group = nullptr;
    GameObject* icon = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
    // Held here as well as by the image, so a case can alter the very sprite the image already
    // refers to.
    std::shared_ptr<Sprite> sprite = std::make_shared<Sprite>();

    // Gives the properties starting values that differ from what the cases assign, such as a fill
    // of 0.5 against 0.75. A case that assigned the starting value again would change nothing and
    // expect no rebuild.
    Panel() {
        group = s.Widget("group", {540, 960}, {1080, 1920});
        // The group's own image is off, so it serves only as parent and carrier of the
        // CanvasGroup. The caption's image is off too, which leaves the icon and the label to
        // draw.
        group->GetComponent<Image>()->SetEnabled(false);
        group->AddComponent<CanvasGroup>();
        icon = s.Widget("icon", {540, 1200}, {400, 300}, group);
        image = icon->GetComponent<Image>();
        sprite->SetBitmap(Bitmap(32, 16, {255, 255, 255, 255}));
        image->sprite = AssetRef<Sprite>("sprites/icon.json", sprite);
        image->type = ImageType::Filled;
        image->fillMethod = FillMethod::Horizontal;
        image->fillAmount = 0.5f;
        icon->AddComponent<Button>();
        GameObject* caption = s.Widget("caption", {540, 600}, {600, 200}, group);
        caption->GetComponent<Image>()->SetEnabled(false);
        label = caption->AddComponent<Text>();
        label->text = "等级 3";
    }
};

TEST(CanvasRebuild, EachChangeToWhatIsDrawnRebuildsOnceAndNothingElseDoes) {
    struct Case {
        const char* name;
        int rebuilds;
        std::function<void(Panel&)> change;
    };
    // The entries expecting 0 guard against needless work: a repeated layout or an equal string
    // must not count as a change. The others each alter one thing and expect exactly one rebuild.
    const Case cases[] = {
        {"nothing changed", 0, [](Panel&) {}},
        {"layout asked again", 0, [](Panel&) { EngineModules::Get<UiModule>()->Layout(); }},
        {"same text assigned again", 0, [](Panel& p) { p.label->text = std::string("等级 3"); }},
        {"fill amount", 1, [](Panel& p) { p.image->fillAmount = 0.75f; }},
        {"fill method", 1, [](Panel& p) { p.image->fillMethod = FillMethod::Vertical; }},
        {"fill origin", 1, [](Panel& p) { p.image->fillOrigin = 1; }},
        {"fill direction", 1, [](Panel& p) { p.image->fillClockwise = false; }},
        {"image type", 1, [](Panel& p) { p.image->type = ImageType::Sliced; }},
        {"another sprite", 1,
         [](Panel& p) {
             // The same 32 x 16 size as the first sprite, so the rebuild has to come from the
             // change of sprite and not from new dimensions.
             auto other = std::make_shared<Sprite>();
             other->SetBitmap(Bitmap(32, 16, {255, 0, 0, 255}));
             p.image->sprite = AssetRef<Sprite>("sprites/other.json", other);
         }},
        {"no sprite", 1, [](Panel& p) { p.image->sprite = {}; }},
        {"sprite resized in place", 1,
         [](Panel& p) {
             // The image keeps the same reference here and only the sprite's width goes from 32 to
             // 64. Comparing sprite references alone would miss this, and the border change below.
             p.sprite->SetBitmap(Bitmap(64, 16, {255, 255, 255, 255}));
         }},
        {"sprite border in place", 1,
         [](Panel& p) {
             p.sprite->border = {4, 4, 4, 4};
         }},
        {"aspect kept", 1, [](Panel& p) { p.image->preserveAspect = true; }},
        {"image colour", 1, [](Panel& p) { p.image->color = Color(1, 0, 0, 1); }},
        {"greyscale", 1, [](Panel& p) { p.image->material = Graphic::GreyscaleMaterial(); }},
        {"image hidden", 1, [](Panel& p) { p.image->SetEnabled(false); }},
        {"object deactivated", 1, [](Panel& p) { p.icon->SetActive(false); }},
        {"text", 1, [](Panel& p) { p.label->text = "等级 4"; }},
        {"font size", 1, [](Panel& p) { p.label->fontSize = 60; }},
        {"alignment", 1, [](Panel& p) { p.label->alignment = TextAlignment::UpperLeft; }},
        {"wrap", 1, [](Panel& p) { p.label->wrap = false; }},
        {"line spacing", 1, [](Panel& p) { p.label->lineSpacing = 1.5f; }},
        {"text colour", 1, [](Panel& p) { p.label->color = Color(0, 0, 1, 1); }},
        {"rect size", 1,
         [](Panel& p) {
             p.icon->GetComponent<RectTransform>()->sizeDelta = {500, 200};
         }},
        {"rect position", 1,
         [](Panel& p) {
             p.icon->GetComponent<RectTransform>()->anchoredPosition = {500, 1200};
         }},
        {"canvas scale", 1,
         [](Panel& p) {
             // Set on the canvas and not on a widget: the change of scale still costs one rebuild,
             // not one for each graphic.
             p.s.canvas->referenceResolution = {720, 1280};
         }},
        {"group alpha", 1, [](Panel& p) { p.group->GetComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"group not interactable", 1,
         [](Panel& p) { p.group->GetComponent<CanvasGroup>()->interactable = false; }},
        {"button not interactable", 1,
         [](Panel& p) { p.icon->GetComponent<Button>()->interactable = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps one change from affecting the next.
        Panel p;
        // Lets the first build settle, so it is counted in `before` and not as part of the change.
        p.s.harness->Step(2);
        const int before = p.s.canvas->rebuildCount();
        // Without this a canvas that never built at all would pass the cases expecting 0.
        ASSERT_GE(before, 1);
        c.change(p);
        // One frame is enough to pick up the change; the extra two catch a canvas that keeps
        // rebuilding, which would give 3 where 1 is expected.
        p.s.harness->Step(3);
        EXPECT_EQ(p.s.canvas->rebuildCount() - before, c.rebuilds);
    }
}

}  // namespace
}  // namespace engine
