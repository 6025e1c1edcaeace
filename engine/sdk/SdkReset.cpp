/*
 * Resets each SDK's process-wide state in turn and ends by setting a null analytics reporter.
 */
#include "engine/sdk/SdkReset.h"

#include "engine/sdk/AdsMediationSdk.h"
#include "engine/sdk/AttributionSdk.h"
#include "engine/sdk/JsonLinesAnalyticsReporter.h"
#include "engine/sdk/RevenueAnalytics.h"
#include "engine/sdk/SdkCallbackQueue.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/sdk/ThirdAnalyticsSdk.h"

namespace engine::sdk {

void ResetAllSdks() {
    AdsMediationSdk::Instance().Reset();
    // Drops callbacks still pending from the previous session, and lets the next one pump from
    // small times again.
    SdkCallbackQueue::Shared().Reset();
    RevenueAnalytics::Reset();
    ThirdAnalyticsSdk::Reset();
    SocialSdk::Reset();
    AttributionSdk::Reset();
    SetAnalyticsReporter(nullptr);
}

}  // namespace engine::sdk
