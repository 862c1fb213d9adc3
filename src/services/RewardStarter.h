#pragma once
// The free-coins button: asks the ad service for a rewarded ad with its own object as the
// receiver, and pays 500 cash when the "GetCoins" message comes back.
#include "platform/engine/Engine.h"

namespace game {

class AdsInit;

class RewardStarter : public eng::Component {
public:
    static void bind(eng::Binder<RewardStarter>& b);
    void awake() override;

    void GetCoinsBtn();
    void GetCoins();

private:
    eng::Ref<AdsInit> adObj;  // the ad service found at creation
};

}  // namespace game
