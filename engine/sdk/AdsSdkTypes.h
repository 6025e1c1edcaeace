// The records the advertising mediation SDK hands to its callbacks: its configuration after
// initialisation, the description of an advert, a load or display error, and a reward.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::sdk {

// Whether a data-processing consent dialog must be shown to this user.
enum class ConsentDialogState : int32_t {
    Unknown = 0,       // the SDK could not tell
    Applies = 1,       // a consent dialog applies (the user's region requires one)
    DoesNotApply = 2,  // no dialog applies
};
std::string_view ToString(ConsentDialogState state);

struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    std::string countryCode;  // two upper-case letters, e.g. "US"
};

enum class AdFormat : int32_t { Interstitial = 0, Rewarded = 1, MediumRectangle = 2 };
std::string_view ToString(AdFormat format);

// One advert, as the SDK describes it from the moment it is loaded.
struct AdInfo {
    std::string adUnitIdentifier;  // the ad unit key it was loaded for
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;       // the advertising network that filled the request
    std::string placement;         // always empty: the game passes no placement to the SDK
    double revenue = 0;            // US dollars earned by showing it; -1 when not known
    std::string ToString() const;  // one line, for logs
};

struct AdErrorInfo {
    int32_t code = 0;
    std::string message;
    std::string ToString() const;
};

// Error codes the simulation produces.
namespace AdErrorCode {
inline constexpr int32_t kNoFill = 204;            // no advert available for this request
inline constexpr int32_t kNotInitialized = -5601;  // the SDK has not finished initialising
inline constexpr int32_t kInvalidAdUnit = -5602;   // empty or unknown ad unit key
inline constexpr int32_t kNotReady = -5603;        // show asked for an advert that is not loaded
inline constexpr int32_t kAlreadyShowing = -5604;  // another advert is on screen
}  // namespace AdErrorCode

struct AdReward {
    std::string label;  // what the reward is called, e.g. "reward"
    int32_t amount = 0;
};

}  // namespace engine::sdk
