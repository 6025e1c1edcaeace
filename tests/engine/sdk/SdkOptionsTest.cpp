/*
 * Checks that registered SDK options pass command-line values into the shared advert simulation
 * settings, and that a bad value stops the parse with an error naming it.
 */
#include <gtest/gtest.h>

#include "engine/app/Options.h"
#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/runtime/SdkModule.h"

namespace engine::sdk {
namespace {

TEST(SdkOptions, TheCommandLineSetsTheSimulationAndABadValueIsAnErrorNamingIt) {
    Options::Clear();
    RegisterSdkOptions();
    AdsSimulationSettings& settings = AdsMediationSdk::Instance().settings();
    // The settings belong to a process-wide instance, so they start from defaults here and are put
    // back at the end.
    settings = {};
    const char* argv[] = {"gatesling", "--ads-init-delay", "never", "--ads-consent=applies", "--ads-fill",
                          "0.3",       "--ads-reward",     "no"};
    // The arguments mix the "--name value" and "--name=value" forms; both must work.
    const auto ok = Options::Parse(8, argv);
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_FALSE(settings.initDelaySeconds.has_value());
    EXPECT_EQ(settings.consentDialogState, ConsentDialogState::Applies);
    EXPECT_EQ(settings.fillProbability, 0.3);
    EXPECT_FALSE(settings.grantReward);
    ASSERT_NE(Options::Find("ads-show-time"), nullptr);
    EXPECT_EQ(Options::Find("ads-show-time")->defaultText, "2");

    const char* bad[] = {"gatesling", "--ads-fill", "2"};
    const auto error = Options::Parse(3, bad);
    EXPECT_FALSE(error.ok);
    EXPECT_NE(error.error.find("--ads-fill: invalid value '2'"), std::string::npos) << error.error;
    settings = {};
    Options::Clear();
}

}  // namespace
}  // namespace engine::sdk
