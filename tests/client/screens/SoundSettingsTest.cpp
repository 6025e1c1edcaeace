// The sound and music switches of the settings screen on a real level: a player's clicks flip
// them, the labels follow, the choice lands in settings.json beside the save (the save file is
// not touched) and is read back on the next start; a broken settings file is reported, leaves
// both on and is not overwritten until the player changes a switch. Also what the lobby plays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "client/services/GameSound.h"
#include "client/view/CanvasView.h"
#include "client/view/SettingsScreen.h"
#include "engine/audio/Audio.h"
#include "engine/render/Screen.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiModule.h"
#include "shared/SaveUtility.h"
#include "tests/client/support/LevelFixture.h"

namespace Client {
namespace {

class SoundSettingsTest : public gstest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine::Audio::Reset();
        GameSound::ReloadSettings();
    }
    void TearDown() override {
        harness.reset();
        engine::Audio::Reset();
        LevelFixture::TearDown();
        GameSound::ReloadSettings();
    }
    void Load(const std::string& input) {
        StartGame(Script(input));
        ASSERT_TRUE(harness->LoadScene("levels/Level01"));
        harness->Step(2);
    }
    static std::string Click(int frame, int x, int y) {
        std::ostringstream s;
        s << "{\"frame\": " << frame << ", \"pointer\": \"down\", \"x\": " << x << ", \"y\": " << y << "}\n"
          << "{\"frame\": " << frame + 1 << ", \"pointer\": \"up\", \"x\": " << x << ", \"y\": " << y
          << "}\n";
        return s.str();
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& text) {
        Vortell::SaveUtility::CheckFolder();
        std::ofstream(GameSound::SettingsPath()) << text;
    }
    SettingsScreen& Screen() { return *engine::FindObjectOfType<CanvasView>(true)->settingsScreen; }
};

// Window 540 x 960 shows the 1080 x 1920 canvas at half size: settings button (500, 835), sound
// switch (270, 605), music switch (270, 530).
TEST_F(SoundSettingsTest, ClicksFlipTheSwitchesAndTheFileKeepsThem) {
    // Each tap comes after the screen it aims at has settled (0.3 s, 15 frames); the two switches
    // sit on the same screen, so the second follows the first at once.
    Load(Click(20, 500, 835) + Click(40, 270, 605) + Click(44, 270, 530));
    // The lobby plays its music from the first frame.
    EXPECT_EQ(engine::Audio::WantedMusic(), "music_lobby");
    ASSERT_GE(engine::Audio::CountInHistory("music_lobby"), 1);

    harness->Step(23);  // to frame 24: the screen is open, the click on it ticked
    SettingsScreen& screen = Screen();
    ASSERT_TRUE(screen.gameObject().activeSelf());
    EXPECT_EQ(screen.soundLabel->text, "音效：开");
    EXPECT_EQ(screen.musicLabel->text, "音乐：开");
    EXPECT_EQ(engine::Audio::CountInHistory("click"), 1);
    const bool saveBefore = std::filesystem::exists(Vortell::SaveUtility::GetPath("gs"));
    const std::string save = saveBefore ? ReadFile(Vortell::SaveUtility::GetPath("gs")) : "";

    harness->Step(19);  // to frame 43: sound off
    EXPECT_EQ(screen.soundLabel->text, "音效：关");
    EXPECT_FALSE(engine::Audio::EffectsEnabled());
    harness->Step(4);  // music off
    EXPECT_EQ(screen.musicLabel->text, "音乐：关");
    EXPECT_FALSE(engine::Audio::MusicEnabled());
    // The switch acts before the tick, so switching sound off is silent, and so is what follows.
    EXPECT_EQ(engine::Audio::CountInHistory("click"), 1);

    const std::string file = ReadFile(GameSound::SettingsPath());
    EXPECT_NE(file.find("\"sound\": false"), std::string::npos) << file;
    EXPECT_NE(file.find("\"music\": false"), std::string::npos) << file;
    EXPECT_EQ(std::filesystem::exists(Vortell::SaveUtility::GetPath("gs")), saveBefore);
    if (saveBefore) {
        EXPECT_EQ(ReadFile(Vortell::SaveUtility::GetPath("gs")), save);
    }

    // The next start reads them back.
    engine::Audio::Reset();
    GameSound::ReloadSettings();
    EXPECT_FALSE(GameSound::SoundOn());
    EXPECT_FALSE(GameSound::MusicOn());
    EXPECT_FALSE(engine::Audio::EffectsEnabled());
}

TEST_F(SoundSettingsTest, ABrokenSettingsFileIsReportedAndKeptUntilAChange) {
    struct Case {
        const char* text;
        const char* fault;
    };
    for (const Case c : {Case{"{not json", "parse"}, Case{"[1, 2]", "not a JSON object"},
                         Case{"{\"sound\": \"loud\"}", "\"sound\" is not true or false"}}) {
        SCOPED_TRACE(c.text);
        WriteFile(c.text);
        engine::CaptureSink log;
        engine::Log::AddSink(&log);
        GameSound::ReloadSettings();
        engine::Log::RemoveSink(&log);
        EXPECT_TRUE(log.Contains(GameSound::SettingsPath(), engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.fault)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        EXPECT_TRUE(GameSound::SoundOn());
        EXPECT_TRUE(GameSound::MusicOn());
        EXPECT_EQ(ReadFile(GameSound::SettingsPath()), c.text);
    }
    // Not a file to read: refused at once (a plain open of a FIFO would block the start), named,
    // sound stays on.
    struct Odd {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* fault;
    };
    for (const Odd& c :
         {Odd{"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
              " is a FIFO, not a regular file"},
          Odd{"a huge file",
              [](const std::string& p) { std::ofstream(p) << std::string(1 << 20, ' ') << "{}"; },
              " more than any real one"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(GameSound::SettingsPath());
        c.make(GameSound::SettingsPath());
        engine::CaptureSink log;
        engine::Log::AddSink(&log);
        ::alarm(30);  // a blocking open would hang: end the test program instead of the whole run
        GameSound::ReloadSettings();
        ::alarm(0);
        engine::Log::RemoveSink(&log);
        EXPECT_TRUE(log.Contains("GameSound: " + GameSound::SettingsPath(), engine::LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.fault)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        EXPECT_TRUE(GameSound::SoundOn());
    }
    GameSound::SetMusicOn(false);
    const std::string file = ReadFile(GameSound::SettingsPath());
    EXPECT_NE(file.find("\"sound\": true"), std::string::npos) << file;
    EXPECT_NE(file.find("\"music\": false"), std::string::npos) << file;

    // A partial file keeps the default for what it leaves out.
    WriteFile("{\"sound\": false}");
    GameSound::ReloadSettings();
    EXPECT_FALSE(GameSound::SoundOn());
    EXPECT_TRUE(GameSound::MusicOn());
}

}  // namespace
}  // namespace Client
