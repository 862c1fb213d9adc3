#pragma once
// The ad service: the one gateway between the game and the ad-mediation layer. It initialises
// the layer once the consent screen has an answer, shows interstitial and rewarded ads when asked,
// delivers a completed rewarded ad's reward as a message to the object the caller chose, and
// turns every paid impression into an AdRevenueEvent for the analytics reporter.
//
// The first instance of a run is kept in `ads` and survives scene changes; a later copy that a
// reloaded scene brings along destroys its object. "removeads" is never read: ads show whatever it
// says.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/ads/MediationManager.h"
#include "platform/engine/Engine.h"

namespace game {

enum class REWARD_TYPE { SIMPLE = 0, WEAPON_OPEN = 1, HELP = 2 };

class AdsInit : public eng::Component {
public:
    static inline eng::RunInstance<AdsInit> ads;  // the run's ad service; empty until the first is created

    bool activated = false;  // Init has run; the consent screen initialises only once per run
    // Kept for scene authors; the consent given to the layer comes from Init's argument, and no
    // CCPA status is ever set.
    ads::ConsentStatus userConsent = ads::ConsentStatus::Undefined;
    ads::CCPAStatus userCCPAStatus = ads::CCPAStatus::Undefined;
    std::shared_ptr<ads::MediationManager> manager;  // made by Init; every show goes to it
    bool rewardDelay = false;                        // true for 10 s after a rewarded show
    REWARD_TYPE reward_type = REWARD_TYPE::SIMPLE;   // not consulted
    int inputIndex = 0;                              // not consulted

    static void bind(eng::Binder<AdsInit>& b);
    void awake() override;

    // acceptConsent > 0 gives the layer Accepted, anything else Denied.
    void Init(int acceptConsent, int ageOfUser);
    // Records the receiver and message first, so a request that finds no ad still replaces them.
    void ShowRewardedAd(eng::GameObject* receiver, const std::string& method);
    void GetReward();
    void ShowInterstitialAd();
    // Names the moment of the next interstitial request for the ad layer's fairness rules
    // (no ad on Pause, Menu or Exit; the frequency cap); a request held back by them is logged.
    void setPlacement(const std::string& placement);
    void ShowInterstitialAdDelayed();
    void DestroyInterstitialAd();

private:
    void RewardedSuccessful();
    void ResetRewardDelay();
    void OnAdOpening(ads::AdView& view, const ads::AdMetaData& adMetaData);
    void OnAdOpening(const ads::AdMetaData& adMetaData);

    int consentAgree = 0;
    int ageOfUser = 0;
    int _showAdsEventsCounter = 0;  // not consulted
    // The hooks stay empty: closing and completing run no game code through them.
    std::function<void()> _onInterstitialClosedHandler = [] {};
    std::function<void()> _onRewardedVideoClosedHandler = [] {};
    std::function<void()> _onRewardedVideoCompleteHandler = [] {};
    eng::Ref<eng::GameObject> rewardReceiver;
    std::string rewardReceiverMethod;
    std::string placement_;
    bool subscribed_ = false;  // the manager's events are subscribed to once, however often Init runs
};

}  // namespace game

template <>
struct eng::EnumNames<game::REWARD_TYPE> {
    static constexpr bool available = true;
    static std::vector<std::pair<game::REWARD_TYPE, const char*>> list() {
        using R = game::REWARD_TYPE;
        return {{R::SIMPLE, "SIMPLE"}, {R::WEAPON_OPEN, "WEAPON_OPEN"}, {R::HELP, "HELP"}};
    }
};

template <>
struct eng::EnumNames<ads::ConsentStatus> {
    static constexpr bool available = true;
    static std::vector<std::pair<ads::ConsentStatus, const char*>> list() {
        using C = ads::ConsentStatus;
        return {{C::Undefined, "Undefined"}, {C::Accepted, "Accepted"}, {C::Denied, "Denied"}};
    }
};

template <>
struct eng::EnumNames<ads::CCPAStatus> {
    static constexpr bool available = true;
    static std::vector<std::pair<ads::CCPAStatus, const char*>> list() {
        using C = ads::CCPAStatus;
        return {{C::Undefined, "Undefined"}, {C::OptOutSale, "OptOutSale"}, {C::OptInSale, "OptInSale"}};
    }
};
