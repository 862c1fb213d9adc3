#pragma once
// The network behind the mediation manager: it answers one ad request at a time from the
// inventory, as a waterfall. Networks are asked in order of CPM, highest first (file order
// among equals); each fills with its own fill rate; the first that fills serves the ad.
#include <cstdint>
#include <optional>

#include "platform/ads/AdRandom.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/Inventory.h"

namespace ads {

// One filled ad, with the tags its request carried.
struct FilledAd {
    AdMetaData meta;
    double length = 0.0;  // seconds, for full-screen ads
    bool personalised = false;
    bool childDirected = false;
};

class LocalAdNetwork {
public:
    LocalAdNetwork(Inventory inventory, uint64_t seed);

    // Exactly one random draw per network asked, so a seed gives one fixed sequence of fills.
    std::optional<FilledAd> request(AdType type, ServingMode mode);

    const Inventory& inventory() const { return inventory_; }
    bool empty() const { return inventory_.networks.empty(); }

private:
    Inventory inventory_;  // sorted into waterfall order
    AdRandom random_;
};

}  // namespace ads
