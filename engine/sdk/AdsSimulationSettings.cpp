/*
 * Turns command-line options into the values that drive the simulated advert SDK. Options supplies
 * the names and help text, and ParseOption takes one name and value, checks the value and stores
 * it in the matching field. A rejected value leaves its field as it was and puts a message in the
 * result.
 */
#include "engine/sdk/AdsSimulationSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/Compat.h"

namespace engine::sdk {
namespace {

// Accepts only a finite number that fills the whole text. "0.5" passes; "0.5s", " 1", "+1" and
// empty text do not. from_chars ignores the locale, so the decimal separator is always a point.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan" successfully, hence the isfinite test.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// For example: "--ads-reward: invalid value 'maybe', expected yes or no".
std::string Invalid(std::string_view name, std::string_view value, std::string_view expected) {
    return std::string(name) + ": invalid value '" + std::string(value) + "', expected " +
           std::string(expected);
}

}  // namespace

// Each name must match a comparison in ParseOption. The value in brackets is plain text and does
// not follow the fields.
const std::vector<AdsSimulationSettings::OptionInfo>& AdsSimulationSettings::Options() {
    static const std::vector<OptionInfo> options = {
        {"--ads-init-delay", "SECONDS|never",
         "real seconds until the advert SDK reports it is initialised (0.5)"},
        {"--ads-consent", "applies|not-applies|unknown",
         "consent-dialog state the advert SDK reports (not-applies)"},
        {"--ads-country", "CC", "country code the advert SDK reports (US)"},
        {"--ads-fill", "P", "probability 0..1 that an advert load succeeds (1)"},
        {"--ads-load-time", "SECONDS", "real seconds an advert load takes (0.5)"},
        {"--ads-show-time", "SECONDS", "real seconds a shown advert stays before it is closed (2)"},
        {"--ads-reward", "yes|no", "whether a rewarded video watched to the end rewards (yes)"},
    };
    return options;
}

AdsSimulationSettings::ParseResult AdsSimulationSettings::ParseOption(std::string_view name,
                                                                      std::string_view value) {
    ParseResult result;
    // Assumed true and withdrawn in the last branch, so a caller can tell an unknown option from a
    // known one with a bad value, which stays handled and carries an error.
    result.handled = true;
    if (name == "--ads-init-delay") {
        if (value == "never") {
            // An empty delay makes InitializeSdk start without ever completing.
            initDelaySeconds.reset();
        } else if (auto n = ParseNumber(value); n && *n >= 0) {
            initDelaySeconds = *n;
        } else {
            result.error = Invalid(name, value, "seconds >= 0 or 'never'");
        }
    } else if (name == "--ads-consent") {
        if (value == "applies")
            consentDialogState = ConsentDialogState::Applies;
        else if (value == "not-applies")
            consentDialogState = ConsentDialogState::DoesNotApply;
        else if (value == "unknown")
            consentDialogState = ConsentDialogState::Unknown;
        else
            result.error = Invalid(name, value, "applies, not-applies or unknown");
    } else if (name == "--ads-country") {
        // The size is tested before the letters are indexed, and the casts keep isupper defined
        // for negative chars. Only the form is checked, so "ZZ" passes.
        if (value.size() == 2 && std::isupper(static_cast<unsigned char>(value[0])) &&
            std::isupper(static_cast<unsigned char>(value[1]))) {
            countryCode = std::string(value);
        } else {
            result.error = Invalid(name, value, "two upper-case letters such as US");
        }
    } else if (name == "--ads-fill") {
        // Both ends are allowed: 0 makes every load fail and 1 makes every load succeed.
        if (auto n = ParseNumber(value); n && *n >= 0 && *n <= 1)
            fillProbability = *n;
        else
            result.error = Invalid(name, value, "a probability from 0 to 1");
    } else if (name == "--ads-load-time") {
        if (auto n = ParseNumber(value); n && *n >= 0)
            loadTimeSeconds = *n;
        else
            result.error = Invalid(name, value, "seconds >= 0");
    } else if (name == "--ads-show-time") {
        if (auto n = ParseNumber(value); n && *n >= 0)
            showTimeSeconds = *n;
        else
            result.error = Invalid(name, value, "seconds >= 0");
    } else if (name == "--ads-reward") {
        // The match is exact and case-sensitive, so "Yes" is an error.
        if (value == "yes")
            grantReward = true;
        else if (value == "no")
            grantReward = false;
        else
            result.error = Invalid(name, value, "yes or no");
    } else {
        result.handled = false;
    }
    return result;
}

}  // namespace engine::sdk
