// The engine module that runs the bot once per frame (frame step 1, before the UI) and prints the
// state hash at the end of the run; and the options that switch them on.
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "client/autoplay/Autoplay.h"
#include "client/autoplay/AutoplayBot.h"
#include "client/autoplay/AutoplayPointer.h"
#include "client/autoplay/StateHash.h"
#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/core/Log.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"

namespace Client {

namespace {

// Carries the command line's autoplay choices to a module that drives the bot each frame.
// InstallAutoplay registers option handlers that write into one shared options object, and
// registers the module whether or not an option is given. Startup copies the bot settings from
// that object and creates a bot only if playing or shot logging was asked for, so the handlers
// must have run by then. BeginFrame ticks that bot, and Shutdown reads the state hash flag
// straight from the shared object, so the hash works without a bot.
struct AutoplayOptions {
    AutoplaySettings bot;
    bool stateHash = false;
};

// The function-local static is built on first use and lives until the program exits, so references
// to it stay valid in the option handlers after InstallAutoplay has returned.
AutoplayOptions& Options() {
    static AutoplayOptions options;
    return options;
}

class AutoplayModule final : public engine::EngineModule {
public:
    std::string_view Name() const override { return "autoplay"; }

    // Three outcomes: with --autoplay the bot plays, even if shot logging is on too; with
    // --autoplay-log-shots alone it only watches; with neither, _bot stays null and BeginFrame
    // does nothing.
    void Startup() override {
        AutoplaySettings settings = Options().bot;
        if (!settings.enabled && settings.logShots) {
            settings.watchOnly = true;  // a person plays: their shots are logged
            _bot = std::make_unique<AutoplayBot>(settings);
            engine::Log::Info("Autoplay: watching the player's shots");
            // Returning here leaves _windowed false, so no AutoplayPointer is created over a
            // person's own play.
            return;
        }
        if (!settings.enabled) return;
        const engine::App* app = engine::App::Current();
        // Without a current app the run counts as headless.
        settings.windowed = app != nullptr && !app->settings().headless;
        // Without --seed the run is not meant to repeat, and neither are the skill's mistakes.
        settings.seed =
            app != nullptr && app->settings().seedGiven ? app->settings().seed : std::random_device{}();
        _windowed = settings.windowed;
        _bot = std::make_unique<AutoplayBot>(settings);
        engine::Log::Info(std::string("Autoplay: the bot plays (policy ") +
                          AutoplaySettings::PolicyName(settings.policy) + ", skill " + settings.skill.name +
                          ", levels " + std::to_string(settings.levels) + ")");
    }

    void BeginFrame() override {
        if (!_bot) return;
        // The object is made on the first frame instead of in Startup. _pointer is set once and
        // never cleared, which relies on DontDestroyOnLoad keeping the object across scene
        // changes.
        if (_windowed && !_pointer) {
            // Shown only to a person watching; headless runs keep the scene exactly as the game made it.
            engine::GameObject* o = engine::GameObject::Create("AutoplayPointer");
            o->AddComponent<AutoplayPointer>();
            engine::DontDestroyOnLoad(*o);
            _pointer = true;
        }
        _bot->Tick();
    }

    void Shutdown() override {
        if (Options().stateHash) {
            // The frame count lets a replay run exactly as long (--frames).
            const engine::App* app = engine::App::Current();
            // The hash is taken before the bot is destroyed. The cast makes the frame count match
            // %lld whatever integer type framesRun returns.
            std::printf("state-hash: %s frames=%lld\n", StateHash::Hex(StateHash::Compute()).c_str(),
                        static_cast<long long>(app != nullptr ? app->framesRun() : 0));
        }
        std::fflush(stdout);
        _bot.reset();
    }

private:
    std::unique_ptr<AutoplayBot> _bot;
    bool _pointer = false;
    bool _windowed = false;
};

}  // namespace

// Call this before the command line is parsed, or the options are unknown to the parser. A handler
// returns nullopt to accept a value, or a message to reject it.
void InstallAutoplay() {
    AutoplayOptions& o = Options();
    engine::Options::Register({"autoplay", "", "off", "a bot plays the game through the pointer",
                               [&o](std::string_view) -> std::optional<std::string> {
                                   o.bot.enabled = true;
                                   return std::nullopt;
                               }});
    engine::Options::Register(
        {"autoplay-levels", "N", "0 (play on)", "the bot stops after N level results",
         [&o](std::string_view v) { return engine::Options::ParseInt(v, 0, 1000000, o.bot.levels); }});
    engine::Options::Register(
        {"autoplay-until-level", "N", "0 (off)",
         "the bot stops once it has won level N (as the lobby shows it: 19 is the first after a round)",
         [&o](std::string_view v) { return engine::Options::ParseInt(v, 0, 1000000, o.bot.untilLevel); }});
    engine::Options::Register(
        {"autoplay-policy", "NAME", "cheapest",
         "the bot's upgrade policy: cheapest, units, none or idle (never shoots)",
         [&o](std::string_view v) -> std::optional<std::string> {
             const std::optional<AutoplayPolicy> p = AutoplaySettings::PolicyFromName(v);
             // A bad name returns before the assignment, so the earlier policy stays in place.
             if (!p) return "expected cheapest, units, none or idle, not \"" + std::string(v) + "\"";
             o.bot.policy = *p;
             return std::nullopt;
         }});
    engine::Options::Register(
        {"autoplay-skill", "NAME", "expert",
         "how well the bot aims: expert (no error), casual or novice (landing spread, reaction, hesitation, "
         "wrong group)",
         [&o](std::string_view v) -> std::optional<std::string> {
             const std::optional<AutoplaySkill> s = AutoplaySkill::FromName(v);
             if (!s) return "expected expert, casual or novice, not \"" + std::string(v) + "\"";
             o.bot.skill = *s;
             return std::nullopt;
         }});
    engine::Options::Register(
        {"autoplay-log-shots", "", "off",
         "the bot logs each shot: target, landing marker and its own prediction (without --autoplay: the "
         "player's shots, with timings)",
         [&o](std::string_view) -> std::optional<std::string> {
             // Sets only the logging flag; Startup decides from `enabled` whose shots are logged,
             // so the order of the two options on the command line does not matter.
             o.bot.logShots = true;
             return std::nullopt;
         }});
    engine::Options::Register({"state-hash", "", "off",
                               "print a hash of the player's world when the run ends",
                               [&o](std::string_view) -> std::optional<std::string> {
                                   o.stateHash = true;
                                   return std::nullopt;
                               }});
    engine::EngineModules::Register(std::make_unique<AutoplayModule>());
}

}  // namespace Client
