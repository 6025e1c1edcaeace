// How the local advertising simulation behaves: how long initialisation and loads take, whether
// loads fill, how long a shown advert stays, what the SDK reports about consent and country.
// Each setting has a command-line option; the app hands every option it does not know itself to
// ParseOption, which says whether the option was one of these and whether its value was valid.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/AdsSdkTypes.h"

namespace engine::sdk {

struct AdsSimulationSettings {
    std::optional<double> initDelaySeconds = 0.5;  // real seconds until initialised; none: never
    ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
    std::string countryCode = "US";  // two upper-case letters
    double fillProbability = 1.0;    // 0..1, chance that a load succeeds
    double loadTimeSeconds = 0.5;    // real seconds from load to loaded / load failed
    double showTimeSeconds = 2.0;    // real seconds a shown advert stays on screen
    bool grantReward = true;         // a rewarded video watched to the end rewards
    // Windowed play: a shown advert stays until the player presses the overlay's close button
    // (allowed once the countdown ends; earlier it forfeits the reward). Headless (false): the
    // advert closes itself after showTimeSeconds. Set by the app, not an option.
    bool closeByPlayer = false;

    struct OptionInfo {
        std::string_view name;   // "--ads-fill"
        std::string_view value;  // what the value looks like, "P"
        std::string_view help;
    };
    static const std::vector<OptionInfo>& Options();

    struct ParseResult {
        bool handled = false;  // the option is one of these
        std::string error;     // empty when the value was accepted
        bool ok() const { return handled && error.empty(); }
    };
    // `name` with its leading dashes ("--ads-fill"). An invalid value leaves the setting unchanged
    // and explains itself in `error`, naming the option, the value and what was expected.
    ParseResult ParseOption(std::string_view name, std::string_view value);
};

}  // namespace engine::sdk
