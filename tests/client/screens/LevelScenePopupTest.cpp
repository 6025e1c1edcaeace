// The popup of a real level scene, filled by the level pipeline: the generated panel has the
// cells and icon images the view expects, and the configuration gives every group its icons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/components/LevelGroupPopupComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServicesInit.h"
#include "client/services/SaveService.h"
#include "client/view/CanvasView.h"
#include "client/view/GameStartup.h"
#include "client/view/LevelGroupPopup.h"
#include "engine/app/TestHarness.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/SdkReset.h"
#include "shared/SaveUtility.h"
#include "shared/Service.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

using LevelScenePopupTest = gstest::LevelFixture;

TEST_F(LevelScenePopupTest, PipelineFillsTheGeneratedPanel) {
    EnterScene("levels/Level14");
    harness->Step();

    ASSERT_TRUE(canvas->levelGroupPopup);
    auto* popup = canvas->levelGroupPopup->GetComponent<LevelGroupPopup>();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->CellCount(), 9);
    ASSERT_TRUE(popup->groupIconImage && popup->nextGroupIconImage);

    // Level 14 (counter 13): the second group, its fifth level, on the first pass.
    Vortell::Service<SaveService>::Get()->levelSaves->level = 13;
    startup->world()->Get<UILevelGroupPopup>(startup->world()->NewEntity());
    harness->Step();

    EXPECT_EQ(popup->groupIconImage->sprite.path(), "sprites/groups/DesertPyramid.json");
    EXPECT_EQ(popup->nextGroupIconImage->sprite.path(), "sprites/groups/MeadowHills.json");
    const engine::Transform& cells = *popup->cellsParent;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const engine::Transform& cell = *cells.GetChild(i);
        ASSERT_GE(cell.childCount(), 3);
        const bool boss = i == 4 || i == 8;
        EXPECT_EQ(cell.GetChild(0)->gameObject().activeSelf(), boss);
        EXPECT_EQ(cell.GetChild(1)->gameObject().activeSelf(), !boss);
        const engine::GameObject& icon = cell.GetChild(2)->gameObject();
        EXPECT_EQ(icon.activeSelf(), boss);
        if (boss) {
            EXPECT_EQ(icon.GetComponent<engine::Image>()->sprite.path(), "sprites/skull.json")
                << "boss levels from the current one on show the boss icon";
        }
    }
    EXPECT_EQ(cells.GetChild(4)->GetChild(0)->gameObject().GetComponent<engine::Image>()->color,
              (engine::Color{1.0f, 0.82f, 0.2f, 1}));  // the current level's colour from the config
}

}  // namespace
}  // namespace Client
