#pragma once
// Content grants bound to store controls: each writes the settings store and checks nothing.
#include "platform/engine/Engine.h"

namespace game {

class InApp : public eng::Component {
public:
    static void bind(eng::Binder<InApp>& b);

    void UnlockAll();
    void UnlockAllLevels();
    void UnlockAllWeapons();
    void UnlockAllSkins();
    void PurchaseCoins(int coins);
    void RemoveAds();
};

// Has no fields and does nothing.
class Inventory : public eng::Component {};

}  // namespace game
