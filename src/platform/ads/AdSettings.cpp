/*
 * Turns consent, CCPA status and age into one serving mode and the log line that explains it; the
 * first rule that matches wins.
 */
#include "platform/ads/AdSettings.h"

namespace ads {

ServingDecision decideServing(ConsentStatus consent, CCPAStatus ccpa, std::optional<int> age) {
    // At 12 this applies even with accepted consent; at 13 the consent rules decide.
    if (age && *age < kChildAgeLimit)
        return {ServingMode::ChildDirected,
                "ads: serving non-personalised, child-directed ads (age under 13)"};
    if (consent == ConsentStatus::Denied)
        return {ServingMode::NonPersonalised, "ads: serving non-personalised ads (consent denied)"};
    // Denied has already returned, so this catches a consent that was never set.
    if (consent != ConsentStatus::Accepted)
        return {ServingMode::NonPersonalised, "ads: serving non-personalised ads (consent not given)"};
    if (ccpa == CCPAStatus::OptOutSale)
        return {ServingMode::NonPersonalised, "ads: serving non-personalised ads (CCPA opt-out)"};
    return {ServingMode::Personalised, "ads: serving personalised ads"};
}

}  // namespace ads
