// Hot reload on a copy of the assets folder: a file is rewritten, frames are stepped, and the live
// objects show the new content (records and materials in place, sprites through the fields that
// name them); a bad file keeps the old data and says why; templates and the active scene offer a
// scene reload; clips change in place only while their bone curves stay the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "client/config/UpgradePopupConfig.h"
#include "client/view/SlingshotView.h"
#include "engine/anim/AnimationClip.h"
#include "engine/app/TestHarness.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetWatcher.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace Client {
namespace {

namespace fs = std::filesystem;
using engine::Assets;
using engine::AssetWatcher;

// The fixture points the engine at a throwaway copy of the assets folder, so a test can overwrite
// files freely, and has the asset watcher running before the test body starts. A test loads
// objects, rewrites their files with Write, steps the harness, then looks at the objects and at
// the watcher's errors() and reloadOffer(). The assets root, the caches and the watcher are shared
// by the whole process, so TearDown has to put them back for the next test.
class HotReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = engine::Paths::AssetsRoot();
        // mkdtemp replaces the X characters inside this string, so it has to be writable, and
        // afterwards it holds the name of the new directory.
        std::string pattern = (fs::temp_directory_path() / "gs-hotreload-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The target directory exists already, so the contents of the assets folder land directly
        // in root and relative asset paths stay the same.
        fs::copy(original, root, fs::copy_options::recursive);
        engine::Paths::SetAssetsRoot(root);
        // The caches are emptied after the root has changed; otherwise a load could hand out an
        // object that an earlier test read from the original folder.
        Assets::ClearCache();
        engine::Material::ClearCache();
        AssetWatcher::Instance().ClearStatus();
        // Registered before the harness is built, because watching() is expected to be true as
        // soon as the harness exists.
        engine::RegisterAssetWatchModule([] { return true; });
        engine::Log::AddSink(&log);
        harness = std::make_unique<engine::TestHarness>(0.02);
        ASSERT_TRUE(AssetWatcher::Instance().watching());
        ASSERT_TRUE(harness->LoadScene("tests/Empty"));
    }
    void TearDown() override {
        // The order matters: the harness goes while the watcher module is still registered, and
        // the root points back at the original folder before the copy is deleted.
        harness.reset();
        AssetWatcher::Instance().Stop();
        AssetWatcher::Instance().ClearStatus();
        engine::EngineModules::Unregister("assetwatch");
        engine::Log::RemoveSink(&log);
        engine::Paths::SetAssetsRoot(original);
        Assets::ClearCache();
        engine::Material::ClearCache();
        std::error_code ec;
        // With an error_code the call does not throw on a file system error, so a leftover
        // temporary folder does not fail the test.
        fs::remove_all(root, ec);
    }

    // The stream closes when the method returns, so the whole text is written before the caller
    // steps the next frame.
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream out(root / path, std::ios::trunc);
        out << text;
    }
    // Reads the copy, so it returns what an earlier Write left there. Invalid JSON makes parse
    // throw, which fails the test.
    nlohmann::json Read(const std::string& path) const {
        std::ifstream in(root / path);
        return nlohmann::json::parse(in);
    }
    // A null result means that no error is recorded for the path. Tests call this again after each
    // step instead of keeping the pointer, since a reload can change or clear the entry.
    const std::string* Error(const std::string& path) const {
        const auto& errors = AssetWatcher::Instance().errors();
        auto it = errors.find(path);
        return it == errors.end() ? nullptr : &it->second;
    }

    fs::path original, root;
    engine::CaptureSink log;
    // Held by pointer so that SetUp can build it after the watcher module is registered and
    // TearDown can drop it before that module is removed.
    std::unique_ptr<engine::TestHarness> harness;
};

// One round of saves covers both ways of reloading: the config and the material must change inside
// the object already held, while the sprite is replaced and the image's field has to be moved to
// the new one.
TEST_F(HotReloadTest, RecordsMaterialsAndSpritesFollowTheirFiles) {
    auto config = Assets::Load<UpgradePopupConfig>("config/UpgradePopupConfig.json");
    // Checking the old value first makes the 9 found later proof that the new file was read; the
    // sprite's width, 128 before and 64 after, works the same way.
    ASSERT_EQ(config->unitsMaxLevel, 6);
    auto door = engine::Material::Load("materials/level/door.json");
    engine::GameObject* icon = engine::GameObject::Create("Icon");
    auto* image = icon->AddComponent<engine::Image>();
    image->sprite = engine::LoadSpriteOrPlaceholder("sprites/coin.json");
    const engine::Sprite* oldSprite = image->sprite.get();
    ASSERT_EQ(oldSprite->width(), 128);

    // All three files are saved before any frame is stepped, so the watcher has to handle several
    // changes together.
    Write("config/UpgradePopupConfig.json", R"({"$type": "UpgradePopupConfig", "unitsMaxLevel": 9})");
    Write("materials/level/door.json", R"({"shader": "lit", "color": [1, 0, 0, 1]})");
    Write("sprites/coin.json", R"({ "size": [64, 64], "shape": "coin", "color": "#ffc93c" })");
    harness->Step(2);

    EXPECT_EQ(config->unitsMaxLevel, 9) << "the object every holder has";
    EXPECT_EQ(door->color, engine::Color(1, 0, 0, 1));
    ASSERT_NE(image->sprite.get(), nullptr);
    EXPECT_NE(image->sprite.get(), oldSprite) << "a new sprite, so its texture is made again";
    EXPECT_EQ(image->sprite->width(), 64);
    EXPECT_EQ(image->sprite.path(), "sprites/coin.json");
    // Loading by path again must give the very sprite the image now has, so the cache and the live
    // field agree.
    EXPECT_EQ(engine::LoadSpriteOrPlaceholder("sprites/coin.json").get(), image->sprite.get());
    EXPECT_TRUE(AssetWatcher::Instance().errors().empty());
    EXPECT_TRUE(AssetWatcher::Instance().reloadOffer().empty());
    EXPECT_TRUE(
        log.Contains("AssetWatcher: config/UpgradePopupConfig.json: UpgradePopupConfig updated in place"));

    // A file nothing has loaded needs nothing; its first load reads the new content.
    Write("config/WavePointSharedConfig.json", Read("config/WavePointSharedConfig.json").dump());
    // Reload is called directly because its return value tells two quiet cases apart: NotLoaded
    // for a config that nothing holds, Ignored for the sound file.
    EXPECT_EQ(AssetWatcher::Instance().Reload("config/WavePointSharedConfig.json"),
              AssetWatcher::Outcome::NotLoaded);
    EXPECT_EQ(AssetWatcher::Instance().Reload("audio/click.wav"), AssetWatcher::Outcome::Ignored);
}

TEST_F(HotReloadTest, ABadFileKeepsTheOldDataAndSaysWhy) {
    auto config = Assets::Load<UpgradePopupConfig>("config/UpgradePopupConfig.json");
    const std::string path = "config/UpgradePopupConfig.json";
    struct Bad {
        const char* text;
        const char* reason;
    };
    // The first text breaks off after a comma, the second gives a string where a number belongs,
    // and the third misspells the key. The last one shows that an unknown key is an error and is
    // not skipped.
    for (const Bad& bad : {Bad{R"({"unitsMaxLevel": 7,)", "invalid JSON"},
                           Bad{R"({"unitsMaxLevel": "many"})", "/unitsMaxLevel: expected an integer"},
                           Bad{R"({"unitsMaxLevl": 7})", "unitsMaxLevl"}}) {
        // Without this a message from the previous round could satisfy the log check of the
        // current one.
        log.Clear();
        Write(path, bad.text);
        harness->Step(2);
        EXPECT_EQ(config->unitsMaxLevel, 6) << bad.text;
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(Error(path), nullptr) << bad.text;
        EXPECT_NE(Error(path)->find(bad.reason), std::string::npos) << *Error(path);
        EXPECT_TRUE(log.Contains(bad.reason, engine::LogLevel::Error)) << bad.text;
        EXPECT_EQ(Assets::Load<UpgradePopupConfig>(path), config) << "the cache keeps the old object";
    }
    Write(path, R"({"unitsMaxLevel": 7})");
    harness->Step(2);
    EXPECT_EQ(config->unitsMaxLevel, 7);
    EXPECT_EQ(Error(path), nullptr) << "a good save clears the error";
}

// The three stages share one watcher, so each pending offer is dismissed or accepted before the
// next stage; an offer left over would spoil the later checks for an empty one.
TEST_F(HotReloadTest, TemplatesAndTheActiveSceneOfferASceneReload) {
    // Holding the old template keeps it alive, so its address cannot be used again and the later
    // comparison with fresh is between two real objects.
    auto arrow = Assets::Load<engine::Template>("projectiles/Arrow.json");
    // A live component holds the template in an embedded record's asset field.
    auto* slingshot = engine::GameObject::Create("Slingshot")->AddComponent<SlingshotView>();
    slingshot->arrowConfig.prefab = Assets::LoadRef<engine::Template>("projectiles/Arrow.json");
    // Set by hand on the live record: the 17 would be lost if the reload replaced the whole record
    // and not just its prefab field.
    slingshot->arrowConfig.damage = 17;
    // The data is the same, just printed anew, so the offer comes from the save itself and not
    // from a changed value.
    Write("projectiles/Arrow.json", Read("projectiles/Arrow.json").dump(1));
    harness->Step(2);
    EXPECT_NE(AssetWatcher::Instance().reloadOffer().find("projectiles/Arrow.json"), std::string::npos);
    const auto fresh = Assets::Load<engine::Template>("projectiles/Arrow.json");
    EXPECT_NE(fresh, arrow) << "new copies use the new file";
    EXPECT_EQ(slingshot->arrowConfig.prefab.shared(), fresh) << "and so do the fields that named it";
    EXPECT_EQ(slingshot->arrowConfig.damage, 17) << "the rest of the record stays";
    AssetWatcher::Instance().DismissSceneReload();
    EXPECT_TRUE(AssetWatcher::Instance().reloadOffer().empty());

    // The active scene's file: what the live objects share with it is set on them...
    nlohmann::json scene = Read("scenes/tests/Empty.json");
    // The indexes follow the order in the file: objects[1] is the one found below as Holder, and
    // its first child is Holder/Child.
    scene["objects"][1]["transform"]["position"] = {0, 4, 0};
    scene["objects"][1]["children"][0]["active"] = true;
    Write("scenes/tests/Empty.json", scene.dump());
    harness->Step(2);
    engine::GameObject* holder = engine::GameObject::Find("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->transform().localPosition(), engine::Vector3(0, 4, 0));
    EXPECT_TRUE(engine::GameObject::Find("Holder/Child")->activeSelf());
    EXPECT_TRUE(AssetWatcher::Instance().reloadOffer().empty()) << "everything was set in place";

    // ...and what cannot be (a new object) offers a reload of the scene.
    engine::GameObject::Create("MadeDuringPlay");
    // The two names are markers for a real reload: MadeDuringPlay is in no file, so it must
    // vanish, and Added is only in the file, so it must appear.
    scene["objects"].push_back({{"name", "Added"}});
    Write("scenes/tests/Empty.json", scene.dump());
    harness->Step(2);
    // An exact match, so the dismissed Arrow.json must not turn up in the offer again.
    EXPECT_EQ(AssetWatcher::Instance().reloadOffer(), "scenes/tests/Empty.json");
    AssetWatcher::Instance().AcceptSceneReload();
    harness->Step(2);
    EXPECT_EQ(engine::GameObject::Find("MadeDuringPlay"), nullptr) << "the scene was loaded again";
    EXPECT_NE(engine::GameObject::Find("Added"), nullptr);
    EXPECT_TRUE(AssetWatcher::Instance().reloadOffer().empty());

    // A scene file that does not parse is not offered.
    Write("scenes/tests/Empty.json", "{");
    harness->Step(2);
    // The offer was empty before this save, so the broken file has added nothing to it.
    EXPECT_TRUE(AssetWatcher::Instance().reloadOffer().empty());
    EXPECT_NE(Error("scenes/tests/Empty.json"), nullptr);
}

TEST_F(HotReloadTest, ParticleSettingsOfTheActiveSceneChangeOnTheLiveEffect) {
    nlohmann::json scene = {
        {"objects",
         nlohmann::json::array({
             {{"name", "Fx"}, {"components", {{{"type", "ParticleSystem"}, {"emissionRate", 10}}}}},
             {{"name", "Target"}, {"id", "target"}},
             {{"name", "Follower"}, {"components", {{{"type", "ParticleSystem"}}}}},
         })}};
    Write("scenes/tests/HotFx.json", scene.dump());
    // The harness takes the scene's name without the scenes folder and the extension, while the
    // watcher reports the full relative path, scenes/tests/HotFx.json.
    ASSERT_TRUE(harness->LoadScene("tests/HotFx"));
    // Fetched once and read after both saves, so the values must arrive in this same component.
    auto* fx = engine::GameObject::Find("Fx")->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(fx, nullptr);

    scene["objects"][0]["components"][0]["emissionRate"] = 40;
    // startColor and shape were absent from the file before, so keys that are new in a save have
    // to reach the live component too.
    scene["objects"][0]["components"][0]["startColor"] = {1, 0, 0, 1};
    scene["objects"][0]["components"][0]["shape"] = "sphere";
    Write("scenes/tests/HotFx.json", scene.dump());
    harness->Step(2);
    EXPECT_EQ(fx->emissionRate, 40.0f);
    EXPECT_EQ(fx->startColor, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(fx->shape, engine::ParticleShape::Sphere);
    EXPECT_TRUE(AssetWatcher::Instance().reloadOffer().empty());

    // A bad value is refused by the loader: the rest is set, and a reload is offered.
    scene["objects"][0]["components"][0]["emissionRate"] = "lots";
    // This good value comes after the bad one in the file and on another object, which shows that
    // one refused value does not stop the rest.
    scene["objects"][2]["components"][0]["duration"] = 3;
    Write("scenes/tests/HotFx.json", scene.dump());
    harness->Step(2);
    // The 40 of the previous good save stays; the field does not fall back to a default.
    EXPECT_EQ(fx->emissionRate, 40.0f);
    EXPECT_EQ(engine::GameObject::Find("Follower")->GetComponent<engine::ParticleSystem>()->duration, 3.0f);
    EXPECT_EQ(AssetWatcher::Instance().reloadOffer(), "scenes/tests/HotFx.json");
}

TEST_F(HotReloadTest, ClipsChangeInPlaceOnlyWhileTheirCurvesStayTheSame) {
    const std::string path = "anim/mannequin/Idle.json";
    auto clip = Assets::Load<engine::AnimationClip>(path);
    nlohmann::json j = Read(path);
    const size_t curves = clip->curves.size();
    j["length"] = 2.5;
    Write(path, j.dump());
    harness->Step(2);
    EXPECT_FLOAT_EQ(clip->length, 2.5f);

    // A curve is removed and the length changed in the same save. The length alone was accepted
    // above, so a clip still at 2.5 shows that the file is refused as a whole.
    j["curves"].erase(j["curves"].begin());
    j["length"] = 3.5;
    Write(path, j.dump());
    harness->Step(2);
    EXPECT_FLOAT_EQ(clip->length, 2.5f) << "refused: controllers index the curves";
    EXPECT_EQ(clip->curves.size(), curves);
    ASSERT_NE(Error(path), nullptr);
    EXPECT_NE(Error(path)->find("bone curves"), std::string::npos);
}

}  // namespace
}  // namespace Client
