/*
 * Feeds command-line style name and value pairs to the advert simulation settings and checks which
 * are accepted. The result says separately whether the name was recognised and whether the value
 * was valid, and a rejected value must leave the setting as it was.
 */
#include <gtest/gtest.h>

#include "engine/sdk/AdsSimulationSettings.h"

namespace engine::sdk {
namespace {

TEST(AdsSimulationSettings, ParsesEveryOptionAndRejectsBadValuesWithoutChangingThem) {
    AdsSimulationSettings s;
    struct Case {
        const char* name;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {"--ads-init-delay", "2.5", true},   {"--ads-init-delay", "-1", false},
        {"--ads-init-delay", "soon", false}, {"--ads-consent", "applies", true},
        {"--ads-consent", "yes", false},     {"--ads-country", "DE", true},
        {"--ads-country", "de", false},      {"--ads-country", "DEU", false},
        {"--ads-fill", "0.25", true},        {"--ads-fill", "1.5", false},
        {"--ads-fill", "nan", false},        {"--ads-fill", "0.5x", false},
        {"--ads-load-time", "0", true},      {"--ads-show-time", "3", true},
        {"--ads-show-time", "", false},      {"--ads-reward", "no", true},
        {"--ads-reward", "false", false},
    };
    // All rows share one settings object, so order matters: "2.5" is stored first, then "-1" and
    // "soon" must fail without replacing it. A failure still counts as handled, and its error must
    // quote both the option and the value.
    for (const Case& c : cases) {
        const auto result = s.ParseOption(c.name, c.value);
        EXPECT_TRUE(result.handled) << c.name;
        EXPECT_EQ(result.ok(), c.ok) << c.name << " " << c.value << ": " << result.error;
        if (!c.ok) {
            EXPECT_NE(result.error.find(c.name), std::string::npos) << result.error;
            EXPECT_NE(result.error.find(std::string("'") + c.value + "'"), std::string::npos) << result.error;
        }
    }
    // The valid values stuck; the invalid ones after them changed nothing.
    EXPECT_EQ(s.initDelaySeconds, 2.5);
    EXPECT_EQ(s.consentDialogState, ConsentDialogState::Applies);
    EXPECT_EQ(s.countryCode, "DE");
    EXPECT_EQ(s.fillProbability, 0.25);
    EXPECT_EQ(s.loadTimeSeconds, 0.0);
    EXPECT_EQ(s.showTimeSeconds, 3.0);
    EXPECT_FALSE(s.grantReward);

    // "never" is valid and clears the delay, which differs from a delay of zero.
    EXPECT_TRUE(s.ParseOption("--ads-init-delay", "never").ok());
    EXPECT_FALSE(s.initDelaySeconds.has_value());
    // A name outside this group is left unhandled, so it can be told apart from a bad value.
    EXPECT_FALSE(s.ParseOption("--seed", "3").handled);
}

}  // namespace
}  // namespace engine::sdk
