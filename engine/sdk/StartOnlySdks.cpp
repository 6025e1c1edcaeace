// The three SDKs the game only starts share this file: each is a flag and a log line.
#include "engine/core/Log.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/sdk/ThirdAnalyticsSdk.h"

namespace engine::sdk {
namespace {

// Set before the log line and cleared only by Reset, so repeated Initialize calls return early
// without logging.
bool g_thirdAnalyticsStarted = false;
bool g_socialStarted = false;
// Counts creations rather than living objects: nothing but Reset lowers it.
int g_attributionObjects = 0;

}  // namespace

void ThirdAnalyticsSdk::Initialize() {
    if (g_thirdAnalyticsStarted) return;
    g_thirdAnalyticsStarted = true;
    Log::Info("ThirdAnalyticsSdk: started");
}
bool ThirdAnalyticsSdk::IsStarted() {
    return g_thirdAnalyticsStarted;
}
void ThirdAnalyticsSdk::Reset() {
    g_thirdAnalyticsStarted = false;
}

void SocialSdk::Initialize() {
    if (g_socialStarted) return;
    g_socialStarted = true;
    Log::Info("SocialSdk: started");
}
bool SocialSdk::IsStarted() {
    return g_socialStarted;
}
void SocialSdk::Reset() {
    g_socialStarted = false;
}

void AttributionSdk::OnObjectCreated() {
    // Only the step from 0 to 1 logs, so three objects give one line and a count of 3.
    if (++g_attributionObjects == 1) Log::Info("AttributionSdk: started");
}
bool AttributionSdk::IsStarted() {
    return g_attributionObjects > 0;
}
int AttributionSdk::ObjectCount() {
    return g_attributionObjects;
}
void AttributionSdk::Reset() {
    // From 0 the next object created logs the start again, even while earlier objects still exist.
    g_attributionObjects = 0;
}

}  // namespace engine::sdk
