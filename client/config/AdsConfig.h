// Advert settings: the mediation SDK key, the ad unit keys per platform, the interstitial cooldown
// and the level from which rewarded videos are offered. Embedded in Config (Config.adsConfig); the
// values are deployment data and live in the assets, never in code.
#pragma once

#include <cstdint>
#include <string>

namespace Client {

struct AdsConfig {
    struct AdsService {
        struct Platform {
            std::string interstitialKey;  // ad unit key of the interstitial
            std::string rewardedKey;      // ad unit key of the rewarded video

            template <class V>
            void Reflect(V& v) {
                v("interstitialKey", interstitialKey);
                v("rewardedKey", rewardedKey);
            }
        };

        std::string sdkKey;  // the mediation SDK key
        Platform android;
        Platform ios;  // carried for the data's sake; this platform reads android

        // The keys of the running platform: always the android record here.
        const Platform& GetCurrentPlatform() const { return android; }
        const std::string& interstitialKey() const { return GetCurrentPlatform().interstitialKey; }
        const std::string& rewardedKey() const { return GetCurrentPlatform().rewardedKey; }

        template <class V>
        void Reflect(V& v) {
            v("sdkKey", sdkKey);
            v("android", android);
            v("ios", ios);
        }
    };

    AdsService adsService;
    int32_t interstitialCooldownInSeconds = 0;  // seconds from one interstitial's close to the next offer
    int32_t minLevelForRewardedVideos = 0;      // player-facing level from which rewarded offers appear

    template <class V>
    void Reflect(V& v) {
        v("adsService", adsService);
        v("interstitialCooldownInSeconds", interstitialCooldownInSeconds);
        v("minLevelForRewardedVideos", minLevelForRewardedVideos);
    }
};

}  // namespace Client
