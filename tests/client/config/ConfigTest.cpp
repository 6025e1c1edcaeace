// The shipped configuration loads through the reflection, and bad configuration gives errors that
// name the file and the field instead of crashing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "client/components/EconomyComponents.h"
#include "client/components/LevelComponents.h"
#include "client/config/Config.h"
#include "client/services/SaveService.h"
#include "client/systems/LevelGroupLoadSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/SceneManager.h"
#include "tests/shared/TempDataDir.h"

namespace Client {
namespace {

// Reads the real shipped file, so an edit to the game's configuration can break this test without
// any code change. Clearing the cache first makes sure the file itself is loaded, not a Config
// kept from an earlier test.
TEST(ShippedConfig, HoldsTwoGroupsOfNineLevelsAndTheLaunchList) {
    engine::Assets::ClearCache();
    auto config = engine::Assets::Load<Config>("config/Config.json");
    ASSERT_TRUE(config->levelGroupConfig);
    const LevelGroupConfig& groups = *config->levelGroupConfig;
    ASSERT_EQ(groups.groups.size(), 2u);
    for (const auto& group : groups.groups) EXPECT_EQ(group.levels.size(), 9u);
    // The flat list repeats the grouped levels, so the two must agree: 2 groups of 9 make 18.
    // Adding a level to one place only fails here.
    EXPECT_EQ(config->level.levels.size(), 18u);
    for (const std::string& scene : config->level.levels)
        EXPECT_TRUE(engine::SceneManager::SceneExists(scene)) << scene;

    ASSERT_TRUE(config->playerExperience);
    EXPECT_GE(config->playerExperience->lockItems.size(), 5u);
    const auto& table = config->playerExperience->experiencePerLevel;
    ASSERT_FALSE(table.empty());
    // The experience lookup stops at the first entry with a greater level, so the table must rise
    // strictly. With two entries for level 5, the first would never be used.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].level, table[i].level);

    EXPECT_FALSE(config->adsConfig.adsService.interstitialKey().empty());
    EXPECT_GT(config->adsConfig.interstitialCooldownInSeconds, 0);
    // Level 3 is the first cost built by adding an increment to the level 2 cost, so this fails if
    // that increment is zero or negative.
    EXPECT_GT(config->upgrade.units.cost.Get(3), config->upgrade.units.cost.Get(2));
    ASSERT_EQ(config->selfLayer.size(), 2u);
    ASSERT_EQ(config->enemyMask.size(), 2u);
    // Bit 0 is the ground layer. Only that bit is tested, so the other layers in the mask can
    // change freely.
    EXPECT_TRUE(config->enemyMask[0] & 1) << "arrows must be able to hit the ground";
}

// Points the asset loader at an empty temporary directory, so a test sees only the files it
// writes. The assets root and the asset cache are shared by the whole process, which is why both
// ends of a test reset them.
class BadConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "gs-assets-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer; pattern holds the real directory name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        engine::Paths::SetAssetsRoot(root);
        // The tests reuse the path config/Config.json, so a shipped Config left in the cache could
        // be returned instead of the broken one.
        engine::Assets::ClearCache();
    }
    void TearDown() override {
        engine::Paths::SetAssetsRoot({});
        // Without this, assets read from the temporary directory could reach later tests that load
        // the shipped configuration.
        engine::Assets::ClearCache();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) {
        // An ofstream does not create missing directories, so writing config/A.json would silently
        // produce nothing without this step.
        std::filesystem::create_directories((root / path).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the test loads it.
        std::ofstream(root / path) << text;
    }
    std::filesystem::path root;
};

TEST_F(BadConfigTest, MissingAssetReferenceNamesTheFieldAndThePath) {
    // The required team material has to resolve, so that levelGroupConfig is the only broken
    // reference and the error can come from nowhere else.
    Write("materials/Player.json", "{}");
    Write(
        "config/Config.json",
        R"({"$type": "Config", "playerTeamMaterial": "materials/Player.json", "levelGroupConfig": "config/Nowhere.json"})");
    try {
        engine::Assets::Load<Config>("config/Config.json");
        FAIL() << "a missing referenced asset must fail the load";
    } catch (const engine::AssetError& error) {
        // The error names the file that holds the reference, not the missing one; the missing path
        // appears only in the message text.
        EXPECT_EQ(error.file(), "config/Config.json");
        EXPECT_EQ(error.pointer(), "/levelGroupConfig");
        EXPECT_NE(std::string(error.what()).find("config/Nowhere.json"), std::string::npos) << error.what();
    }
}

// The game cannot colour its own fighters without it: a configuration without the player's team
// material fails to load, naming the file and the field, instead of showing a placeholder.
TEST_F(BadConfigTest, AMissingRequiredFieldIsAnErrorNamingTheFileAndField) {
    Write("config/Config.json", R"({"$type": "Config"})");
    try {
        engine::Assets::Load<Config>("config/Config.json");
        FAIL() << "a configuration without playerTeamMaterial loaded";
    } catch (const engine::AssetError& error) {
        EXPECT_EQ(error.file(), "config/Config.json");
        EXPECT_EQ(error.pointer(), "/playerTeamMaterial");
        EXPECT_NE(error.message().find("required field"), std::string::npos) << error.what();
    }
}

// TryLoad reports failure through a null result and the error string, where Load throws.
TEST_F(BadConfigTest, WrongTypeAndUnknownFieldAreErrors) {
    // A level is a scene name, so the number 3 has the wrong type. The expected pointer counts
    // array positions from zero: first group, first level.
    Write("config/A.json", R"({"$type": "LevelGroupConfig", "groups": [{"levels": [3]}]})");
    // The misspelt key is the unknown field under test and must not be corrected.
    Write("config/B.json", R"({"$type": "UpgradePopupConfig", "unitsMaxLevle": 6})");
    std::string error;
    EXPECT_EQ(engine::Assets::TryLoad<LevelGroupConfig>("config/A.json", &error), nullptr);
    EXPECT_NE(error.find("/groups/0/levels/0"), std::string::npos) << error;
    EXPECT_EQ(engine::Assets::TryLoad<UpgradePopupConfig>("config/B.json", &error), nullptr);
    EXPECT_NE(error.find("unitsMaxLevle"), std::string::npos) << error;
}

TEST(LevelGroupLoadSystem, ConfigWithoutLevelsLogsAnErrorAndDropsTheCommand) {
    engine::ScopedLogCapture log;
    LevelGroupConfig emptyGroups;
    emptyGroups.groups.resize(2);  // groups, but no level in any
    LevelSaves levels;
    SaveService save;
    engine::ecs::World world;
    engine::ecs::Systems systems(world);
    systems.Add<LevelGroupLoadSystem>().Inject(emptyGroups).Inject(levels).Inject(save);
    systems.Init();
    world.Get<LevelLoadCurrentCmd>(world.NewEntity());
    systems.Run();
    EXPECT_TRUE(log->Contains("no group of LevelGroupConfig holds a level", engine::LogLevel::Error));
    EXPECT_FALSE(engine::SceneManager::HasPendingLoad());
    // The entity held nothing but the command, so a count of zero shows that the command was
    // consumed and will not be served again on the next run.
    EXPECT_EQ(world.EntityCount(), 0);
}

// A new player (level 0) with an empty first group starts on the next group's first scene, and a
// negative level (the debug window) goes there too; the state is saved with the request.
class LevelGroupLoadSystemTest : public gstest::TempDataDirTest {};

TEST_F(LevelGroupLoadSystemTest, ALevelBelowOneGoesToTheFirstGroupThatHoldsALevel) {
    const std::string scene = engine::Assets::Load<Config>("config/Config.json")->level.levels.at(0);
    LevelGroupConfig groups;
    groups.groups.resize(3);
    // Groups 0 and 2 stay empty, so the expected scene can only come from skipping ahead to group
    // 1.
    groups.groups[1].levels = {scene};
    for (int level : {0, -5}) {
        SCOPED_TRACE(level);
        engine::ScopedLogCapture log;
        LevelSaves levels;
        levels.level = level;
        SaveService save;
        save.FillDefaults();
        engine::ecs::World world;
        engine::ecs::Systems systems(world);
        systems.Add<LevelGroupLoadSystem>().Inject(groups).Inject(levels).Inject(save);
        systems.Init();
        world.Get<LevelLoadCmd>(world.NewEntity()).id = level;
        systems.Run();
        EXPECT_FALSE(log->Contains("LevelGroupLoadSystem: no level scene", engine::LogLevel::Error));
        ASSERT_TRUE(engine::SceneManager::HasPendingLoad());
        EXPECT_EQ(engine::SceneManager::PendingLoad(), scene);
        EXPECT_TRUE(std::filesystem::exists(File()));
        // The pending request belongs to the static SceneManager and would outlive this pass,
        // letting the second level succeed on the first one's request.
        engine::SceneManager::UnloadAll();
    }
}

// "Next" pressed while the reward coins still fly: the scene request's save already holds them.
TEST_F(LevelGroupLoadSystemTest, TheSaveOfASceneRequestHoldsTheCoinsStillInFlight) {
    const std::string scene = engine::Assets::Load<Config>("config/Config.json")->level.levels.at(0);
    LevelGroupConfig groups;
    groups.groups.resize(1);
    groups.groups[0].levels = {scene};
    LevelSaves levels;
    SaveService save;
    save.FillDefaults();
    save.moneyService->amount(5);
    engine::ecs::World world;
    engine::ecs::Systems systems(world);
    systems.Add<LevelGroupLoadSystem>().Inject(groups).Inject(levels).Inject(save);
    systems.Init();
    // Three coins carry 4 + 3 + 3 = 10, which with the 5 already owned gives the 15 expected
    // below.
    for (int32_t share : {4, 3, 3}) world.Get<CoinMoveComponent>(world.NewEntity()).amount = share;
    world.Get<LevelNextCmd>(world.NewEntity());
    systems.Run();
    EXPECT_EQ(save.moneyService->amount(), 15);
    // Reading the save back from disk shows that the coins were added before the file was written;
    // the check above covers only the copy in memory.
    EXPECT_EQ(SaveService::Load()->moneyService->amount(), 15);
    engine::SceneManager::UnloadAll();
}

}  // namespace
}  // namespace Client
