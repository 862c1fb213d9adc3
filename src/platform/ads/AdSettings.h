#pragma once
// What the game tells the ad layer before it builds the manager: consent, CCPA status, age,
// and whether events must wait for the main thread.
#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"

namespace ads {

class Settings {
public:
    void setUserConsent(ConsentStatus status) { consent_ = status; }
    ConsentStatus userConsent() const { return consent_; }
    void setUserCCPAStatus(CCPAStatus status) { ccpa_ = status; }
    CCPAStatus userCCPAStatus() const { return ccpa_; }

    // On: events are queued and delivered inside tick(), which the engine calls on its main
    // thread between frames. Off: each event is raised at once, inside whatever call caused it
    // (a show, a close or a tick), so a handler may run in the middle of that call.
    // Read at every event, so it can be changed at any time.
    void setInvokeEventsOnMainThread(bool on) { mainThread_ = on; }
    bool invokeEventsOnMainThread() const { return mainThread_; }

private:
    ConsentStatus consent_ = ConsentStatus::Undefined;
    CCPAStatus ccpa_ = CCPAStatus::Undefined;
    bool mainThread_ = false;
};

class TargetingOptions {
public:
    void setUserAge(int age) { age_ = age; }
    std::optional<int> userAge() const { return age_; }  // empty until set

private:
    std::optional<int> age_;
};

// How requests will be served and the information line that says so.
struct ServingDecision {
    ServingMode mode = ServingMode::NonPersonalised;
    std::string line;
};

// Age comes first: below kChildAgeLimit (a negative age included) the player gets
// child-directed ads whatever the consent. Otherwise only an accepted consent without a CCPA
// opt-out gives personalised ads. An age never set is not taken to be a child's.
ServingDecision decideServing(ConsentStatus consent, CCPAStatus ccpa, std::optional<int> age);

}  // namespace ads
