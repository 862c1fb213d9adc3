/*
 * Links the button to its payment by a method name: GetCoinsBtn hands the ad service its object
 * and a text, and bind exposes GetCoins under that text.
 */
#include "services/RewardStarter.h"

#include "platform/engine/Log.h"
#include "services/AdsInit.h"
#include "state/Cash.h"
#include "state/RewardLedger.h"

namespace game {

void RewardStarter::bind(eng::Binder<RewardStarter>& b) {
    b.method("GetCoinsBtn", &RewardStarter::GetCoinsBtn);
    b.method("GetCoins", &RewardStarter::GetCoins);
}

void RewardStarter::awake() {
    adObj = eng::findObjectOfType<AdsInit>();
}

void RewardStarter::GetCoinsBtn() {
    AdsInit* service = adObj.get();
    if (!service) {
        eng::Log::error("RewardStarter on \"" + gameObject().name() + "\": no ad service was found");
        return;
    }
    // Must match the bound name; GetCoins checks nothing itself, so each call pays.
    service->ShowRewardedAd(&gameObject(), "GetCoins");
}

void RewardStarter::GetCoins() {
    payReward(500, "ad reward");
}

}  // namespace game
