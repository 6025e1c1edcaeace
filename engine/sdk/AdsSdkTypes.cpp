/*
 * Turns the advert enums and records into short text; AdInfo's line takes its format name from the
 * free ToString function.
 */
#include "engine/sdk/AdsSdkTypes.h"

#include <cstdio>

namespace engine::sdk {

std::string_view ToString(ConsentDialogState state) {
    switch (state) {
        case ConsentDialogState::Unknown:
            return "unknown";
        case ConsentDialogState::Applies:
            return "applies";
        case ConsentDialogState::DoesNotApply:
            return "does not apply";
    }
    // Reached when the number matches no enumerator, for instance after a cast from an integer.
    return "invalid";
}

std::string_view ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::MediumRectangle:
            return "medium rectangle";
    }
    return "invalid";
}

std::string AdInfo::ToString() const {
    // snprintf cuts text longer than 31 characters instead of overrunning the buffer. Six decimals
    // keep small sums visible: 0.0125 gives 0.012500, and the unknown marker -1 gives -1.000000.
    char revenueText[32];
    std::snprintf(revenueText, sizeof revenueText, "%.6f", revenue);
    // The sdk:: prefix is needed because the member ToString hides the free functions of that
    // name.
    return "[AdInfo adUnitIdentifier: " + adUnitIdentifier +
           ", format: " + std::string(sdk::ToString(format)) + ", networkName: " + networkName +
           ", placement: " + placement + ", revenue: " + revenueText + "]";
}

std::string AdErrorInfo::ToString() const {
    return "[AdErrorInfo code: " + std::to_string(code) + ", message: " + message + "]";
}

}  // namespace engine::sdk
