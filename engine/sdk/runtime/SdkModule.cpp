/*
 * Connects the advert SDK to the app's start-up, frame loop and command line. InstallSdk registers
 * options, components and the module; parsed options then write straight into the shared SDK's
 * settings, and the module pumps that SDK each frame.
 */
#include "engine/sdk/runtime/SdkModule.h"

#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflection.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/runtime/AnalyticsReporterObject.h"
#include "engine/sdk/runtime/AttributionSdkObject.h"
#include "engine/sdk/runtime/ThirdAnalyticsSdkObject.h"

namespace engine::sdk {

void SdkModule::Startup() {
    const App* app = App::Current();
    // With no current app the run counts as headless, so adverts do not wait for a player.
    AdsMediationSdk::Instance().settings().closeByPlayer = app != nullptr && !app->settings().headless;
}

void SdkModule::BeginFrame() {
    AdsMediationSdk::Instance().Pump(Time::RealtimeSinceStartup());
}

void RegisterSdkOptions() {
    const AdsSimulationSettings defaults;
    for (const AdsSimulationSettings::OptionInfo& info : AdsSimulationSettings::Options()) {
        OptionSpec option;
        option.name = std::string(info.name.substr(2));  // Options names carry no dashes
        option.valueHelp = std::string(info.value);
        const std::string_view help = info.help;
        // The help text ends with the default in brackets; --help shows it in its own column.
        const size_t open = help.rfind(" (");
        // For "Show time (5)" the bracket is found at 9, so the help is "Show time" and the
        // default is the 1 character from 11, "5". Without a bracket, open is npos and the whole
        // text is kept as help.
        option.help = std::string(help.substr(0, open));
        option.defaultText =
            open == std::string_view::npos ? "" : std::string(help.substr(open + 2, help.size() - open - 3));
        // The lambda owns a copy of the full name, dashes included, because that is the form
        // ParseOption is given. It returns nothing on success; a failure with an empty error text
        // means the name was not recognised.
        option.parse = [name = std::string(info.name)](std::string_view value) -> std::optional<std::string> {
            auto result = AdsMediationSdk::Instance().settings().ParseOption(name, value);
            if (result.ok()) return std::nullopt;
            return result.error.empty() ? "unknown option " + name : result.error;
        };
        Options::Register(std::move(option));
    }
}

void RegisterSdkComponents() {
    // A function-local static is initialised once, so later calls skip the registration.
    static const bool registered = [] {
        RegisterComponent<AnalyticsReporterObject>("AnalyticsReporterObject");
        RegisterComponent<AttributionSdkObject>("AttributionSdkObject");
        RegisterComponent<ThirdAnalyticsSdkObject>("ThirdAnalyticsSdkObject");
        return true;
    }();
    (void)registered;
}

void InstallSdk() {
    RegisterSdkOptions();
    RegisterSdkComponents();
    EngineModules::Register(std::make_unique<SdkModule>());
}

}  // namespace engine::sdk
