/*
 * Sorts the inventory once at construction, then lets request() walk it until a network fills,
 * tagging the ad with the request's serving mode.
 */
#include "platform/ads/LocalAdNetwork.h"

#include <algorithm>
#include <utility>

namespace ads {

LocalAdNetwork::LocalAdNetwork(Inventory inventory, uint64_t seed)
    : inventory_(std::move(inventory)), random_(seed) {
    std::stable_sort(inventory_.networks.begin(), inventory_.networks.end(),
                     [](const NetworkEntry& a, const NetworkEntry& b) { return a.cpm > b.cpm; });
}

std::optional<FilledAd> LocalAdNetwork::request(AdType type, ServingMode mode) {
    for (const NetworkEntry& n : inventory_.networks) {
        // A fill rate of 0.6 fills on a draw of 0.59; 0.6 itself moves on to the next network.
        if (random_.unit() >= n.fillRate) continue;
        FilledAd ad;
        ad.meta.type = type;
        ad.meta.network = n.network;
        ad.meta.priceAccuracy = n.priceAccuracy;
        ad.meta.cpm = n.cpm;
        ad.length = n.adLength;
        ad.personalised = mode == ServingMode::Personalised;
        ad.childDirected = mode == ServingMode::ChildDirected;
        return ad;
    }
    return std::nullopt;
}

}  // namespace ads
