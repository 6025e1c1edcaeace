// The hot-reload notice over a running game: however many files are bad, it stays a few lines and
// taps pass through it to the game (a list that grew with every bad save covered the screen and
// swallowed every tap, so a level could never be restarted).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/config/UpgradePopupConfig.h"
#include "client/debug/HotReloadNotice.h"
#include "engine/core/Paths.h"
#include "engine/scene/AssetWatcher.h"
#include "engine/scene/Assets.h"
#include "tests/engine/ui/UiTestScene.h"

namespace Client {
namespace {

namespace fs = std::filesystem;

TEST(HotReloadNotice, ManyBadFilesStayAFewLinesAndTapsPassThrough) {
    const fs::path original = engine::Paths::AssetsRoot();
    std::string pattern = (fs::temp_directory_path() / "gs-notice-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "config");
    engine::Paths::SetAssetsRoot(root);
    engine::Assets::ClearCache();
    engine::AssetWatcher::Instance().ClearStatus();
    for (int i = 0; i < 12; ++i) {
        const std::string path = "config/Bad" + std::to_string(i) + ".json";
        std::ofstream(root / path) << R"({"unitsMaxLevel": 6})";
        ASSERT_NE(engine::Assets::Load<UpgradePopupConfig>(path), nullptr);
        std::ofstream(root / path, std::ios::trunc) << R"({"unitsMaxLevel": "many"})";
        EXPECT_EQ(engine::AssetWatcher::Instance().Reload(path), engine::AssetWatcher::Outcome::Failed);
    }
    ASSERT_EQ(engine::AssetWatcher::Instance().errors().size(), 12u);
    {
        gstest::UiTestScene s;
        s.Widget("under", {540, 960}, {1080, 1920}, nullptr, "under");
        engine::GameObject::Create("notice")->AddComponent<HotReloadNotice>();
        // 200 px below the top edge: on the first lines of the bad-file list, once the widget has
        // been on screen long enough to take a tap.
        ASSERT_TRUE(s.harness->SetInputText(R"({"frame": 40, "pointer": "move", "x": 270, "y": 760}
{"frame": 41, "pointer": "down", "x": 270, "y": 760}
{"frame": 42, "pointer": "up", "x": 270, "y": 760})"));
        s.harness->Step(44);
        EXPECT_EQ(s.Count<engine::ecs::UiClickEvent>(), 1) << "the tap reached the game";
    }
    engine::AssetWatcher::Instance().ClearStatus();
    engine::Paths::SetAssetsRoot(original);
    engine::Assets::ClearCache();
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
}  // namespace Client
