// The level-group popup drawn from the level counter over a hand-built panel of cells: colours,
// boss looks and icons per cell, the group icons over several passes, and panels with fewer cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/components/LevelGroupPopupComponents.h"
#include "client/config/LevelGroupConfig.h"
#include "client/services/LevelSaves.h"
#include "client/systems/UI_LevelGroupPopupSystem.h"
#include "client/view/CanvasView.h"
#include "client/view/LevelGroupPopup.h"
#include "engine/app/TestHarness.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/GameObject.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::Image;
using SpriteRef = engine::AssetRef<engine::Sprite>;

// Draws the level-group popup without a level scene: SetUp builds a canvas with nine cells and
// injects it, the config and the saves into the system. Show then sets the level counter, adds a
// request entity and runs the system once. Cells and GroupIcons read the resulting widgets back as
// short strings, so that a test compares a whole panel with one literal. Sprites made here carry
// only a name, which is enough to tell them apart.
SpriteRef MakeSprite(const std::string& name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = name;
    return SpriteRef(name, sprite);
}

GameObject* Child(GameObject& parent, const std::string& name) {
    GameObject* child = GameObject::Create(name);
    child->transform().SetParent(&parent.transform());
    return child;
}

Image* ImageChild(GameObject& parent, const std::string& name) {
    return Child(parent, name)->AddComponent<Image>();
}

// The three colours must differ, because Cells turns a colour back into its letter by exact
// comparison.
const engine::Color kPassed{0, 1, 0, 1};
const engine::Color kCurrent{1, 1, 0, 1};
const engine::Color kNext{0.5f, 0.5f, 0.5f, 1};

class LevelGroupPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene is loaded first, so that the objects created below belong to it.
        ASSERT_TRUE(harness.LoadScene("tests/Empty"));
        config.passedColor = kPassed;
        config.currentColor = kCurrent;
        config.nextColor = kNext;
        config.cellBossIcon = bossIcon;
        config.cellMarkIcon = markIcon;
        SetGroups(2);

        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<CanvasView>();
        GameObject* panel = Child(*root, "LevelGroupPopup");
        canvas->levelGroupPopup = panel;
        popup = panel->AddComponent<LevelGroupPopup>();
        cells = Child(*panel, "Cells");
        popup->cellsParent = &cells->transform();
        popup->groupIconImage = ImageChild(*panel, "GroupIcon");
        popup->nextGroupIconImage = ImageChild(*panel, "NextGroupIcon");
        AddCells(9);

        // The tests change config.groups and saves.level after Init and expect the next run to
        // draw from the new values, so the system has to work on these very objects.
        systems.Add<UI_LevelGroupPopupSystem>().Inject(*canvas).Inject(config).Inject(saves);
        systems.Init();
    }

    // Groups of nine levels, group g with icons "g<g>.0" and "g<g>.1".
    void SetGroups(int count) {
        // Cleared first, so a test can call this again to replace the two groups from SetUp.
        config.groups.clear();
        for (int g = 0; g < count; ++g) {
            LevelGroupConfig::Group group;
            const std::string prefix = "g" + std::to_string(g) + ".";
            group.sprites = {MakeSprite(prefix + "0"), MakeSprite(prefix + "1")};
            // Level names count on across groups: group 1 holds L9 to L17.
            for (int l = 0; l < 9; ++l) group.levels.push_back("levels/L" + std::to_string(g * 9 + l));
            config.groups.push_back(group);
        }
    }
    void AddCells(int count) {
        for (int i = 0; i < count; ++i) {
            GameObject* cell = Child(*cells, "Cell" + std::to_string(i));
            // The order of these three children is the part index used by Part: 0 boss look, 1
            // normal look, 2 icon.
            ImageChild(*cell, "Boss");
            ImageChild(*cell, "Normal");
            ImageChild(*cell, "Icon");
        }
    }

    void Show(int level) {
        saves.level = level;
        // The new entity is the request to draw; the run consumes it, so each Show needs its own.
        world.Get<UILevelGroupPopup>(world.NewEntity());
        systems.Run();
    }
    GameObject& Part(int cell, int part) const {
        return cells->transform().GetChild(cell)->GetChild(part)->gameObject();
    }
    // The look of a cell in one letter each: colour (p/c/n), look (B boss, - normal) and icon
    // (b boss, m mark, . none).
    std::string Cells() const {
        // For example "pBm" is a passed level with the boss look and the mark icon. The checks
        // inside the loop cover what the letters cannot show, such as both looks having the same
        // colour.
        std::string out;
        for (int i = 0; i < cells->transform().childCount(); ++i) {
            const engine::Color color = Part(i, 1).GetComponent<Image>()->color;
            const engine::Color bossColor = Part(i, 0).GetComponent<Image>()->color;
            EXPECT_EQ(bossColor, color) << "both looks of cell " << i << " share the colour";
            // An unexpected colour becomes '?', which matches no expected string and so fails the
            // comparison at the right cell.
            out += color == kPassed ? 'p' : color == kCurrent ? 'c' : color == kNext ? 'n' : '?';
            const bool boss = Part(i, 0).activeSelf();
            EXPECT_NE(boss, Part(i, 1).activeSelf()) << "cell " << i << " shows exactly one look";
            out += boss ? 'B' : '-';
            GameObject& icon = Part(i, 2);
            const SpriteRef& sprite = icon.GetComponent<Image>()->sprite;
            // An icon object may be active only when it has a sprite, and must be active when it
            // has one.
            EXPECT_EQ(icon.activeSelf(), static_cast<bool>(sprite)) << "cell " << i;
            out += !icon.activeSelf() ? '.' : sprite == bossIcon ? 'b' : sprite == markIcon ? 'm' : '?';
            if (i + 1 < cells->transform().childCount()) out += ' ';
        }
        return out;
    }
    std::string GroupIcons() const {
        auto name = [](const engine::Ref<Image>& image) {
            // An empty sprite reads as "none", so a missing icon can be compared like a named one.
            return image->sprite ? image->sprite->name : std::string("none");
        };
        return name(popup->groupIconImage) + " " + name(popup->nextGroupIconImage);
    }

    engine::TestHarness harness{0.02};
    // Declared before systems, which is constructed from it and is destroyed before it.
    engine::ecs::World world;
    engine::ecs::Systems systems{world};
    LevelGroupConfig config;
    LevelSaves saves;
    SpriteRef bossIcon = MakeSprite("boss");
    SpriteRef markIcon = MakeSprite("mark");
    CanvasView* canvas = nullptr;
    LevelGroupPopup* popup = nullptr;
    GameObject* cells = nullptr;
};

TEST_F(LevelGroupPopupTest, CellsShowPassedCurrentAndComingLevelsWithBossMarks) {
    struct Case {
        int level;
        const char* cells;
        const char* icons;
    };
    // Cells 4 and 8 are the bosses; their icon stays the boss icon up to and including the current
    // level and turns into the mark once passed, as between levels 4 and 5. Level 9 gives 9 % 9 =
    // cell 0 of group 1, and the next group wraps round to 0. All cases redraw the same panel, so
    // level 9 also shows that the looks left by level 8 are reset.
    for (const Case c : {
             Case{0, "c-. n-. n-. n-. nBb n-. n-. n-. nBb", "g0.0 g1.0"},
             Case{4, "p-. p-. p-. p-. cBb n-. n-. n-. nBb", "g0.0 g1.0"},
             Case{5, "p-. p-. p-. p-. pBm c-. n-. n-. nBb", "g0.0 g1.0"},
             Case{8, "p-. p-. p-. p-. pBm p-. p-. p-. cBb", "g0.0 g1.0"},
             Case{9, "c-. n-. n-. n-. nBb n-. n-. n-. nBb", "g1.0 g0.0"},
         }) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Show(c.level);
        EXPECT_EQ(Cells(), c.cells);
        EXPECT_EQ(GroupIcons(), c.icons);
    }
    EXPECT_EQ(world.GetFilter<engine::ecs::Filter<engine::ecs::Inc<UILevelGroupPopup>>>().Count(), 0)
        << "each request is consumed";
}

TEST_F(LevelGroupPopupTest, GroupIconsSwitchAfterEveryFullPass) {
    // Three groups of nine make a pass of 27 levels. Level 53 is group 5 % 3 = 2 on pass 1, hence
    // g2.1; level 54 starts pass 2, and with two icons per group the choice returns to icon 0.
    SetGroups(3);
    struct Case {
        int level;
        const char* icons;
    };
    // At level 26 the next image keeps this pass's icon although the first group's next pass uses
    // icon 1.
    for (const Case c : {Case{0, "g0.0 g1.0"}, Case{13, "g1.0 g2.0"}, Case{26, "g2.0 g0.0"},
                         Case{27, "g0.1 g1.1"}, Case{53, "g2.1 g0.1"}, Case{54, "g0.0 g1.0"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Show(c.level);
        EXPECT_EQ(GroupIcons(), c.icons);
    }
}

TEST_F(LevelGroupPopupTest, SmallerPanelsDrawOnlyTheCellsTheyHave) {
    struct Case {
        int cellCount;
        int level;
        const char* cells;
    };
    // With five cells level 6 falls on cell 6 % 5 = 1 and the boss cell 4 is still there; with
    // four it falls on cell 2 and no boss cell is left.
    for (const Case c : {Case{5, 6, "p-. c-. n-. n-. nBb"}, Case{4, 6, "p-. p-. c-. n-."}}) {
        SCOPED_TRACE(std::to_string(c.cellCount) + " cells");
        while (cells->transform().childCount() > 0) {
            GameObject& cell = cells->transform().GetChild(0)->gameObject();
            // Detaching lowers childCount at once, so the loop ends and the new cells start at
            // index 0 whenever Destroy takes effect.
            cell.transform().SetParent(nullptr);
            engine::Destroy(&cell);
        }
        AddCells(c.cellCount);
        Show(c.level);  // the cell index is the level modulo the number of cells
        EXPECT_EQ(Cells(), c.cells);
    }
}

TEST_F(LevelGroupPopupTest, MissingGroupIconsAreReportedAndLeftEmpty) {
    // Leaves group 1 with icon 0 only. Two groups make a pass of 18 levels, so level 27 is on pass
    // 1 and asks for the icon just removed.
    config.groups[1].sprites.resize(1);
    Show(27);  // the second group on the second pass: icon 1
    EXPECT_EQ(GroupIcons(), "none g0.1");
    EXPECT_TRUE(harness.log().Contains("UI_LevelGroupPopupSystem: level group 1 has no icon 1"));
    // The missing icon does not stop the drawing: the next group's icon and all nine cells are
    // still filled in.
    EXPECT_EQ(Cells(), "c-. n-. n-. n-. nBb n-. n-. n-. nBb");
}

}  // namespace
}  // namespace Client
