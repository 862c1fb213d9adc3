#pragma once
// The local ad network's inventory: which networks it mediates, what each pays and how often
// it fills. Read from a JSON file such as assets/ads/inventory.json:
//
//   { "networks": [
//       { "name": "Pinewood", "cpm": 4.2, "priceAccuracy": "Bid", "fillRate": 0.6, "adLength": 15 },
//       ... ] }
//
//   name           one of the layer's network names (adNetworkName), each at most once
//   cpm            US dollars per thousand impressions, >= 0
//   priceAccuracy  "Floor", "Bid" or "Undisclosed"
//   fillRate       chance in [0, 1] that the network fills one request
//   adLength       seconds a full-screen ad of this network runs, > 0
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ads/AdTypes.h"

namespace ads {

struct NetworkEntry {
    AdNetwork network = AdNetwork::Unknown;
    double cpm = 0.0;
    PriceAccuracy priceAccuracy = PriceAccuracy::Floor;
    double fillRate = 0.0;
    double adLength = 0.0;
};

struct Inventory {
    std::vector<NetworkEntry> networks;  // in file order
};

// A file that cannot be read or is malformed gives one error line naming the file and the
// fault, and no inventory; the ad layer then serves nothing rather than crash.
std::optional<Inventory> loadInventory(const std::filesystem::path& path);
// The same check on a text already in memory; `source` names it in the error line.
std::optional<Inventory> parseInventory(std::string_view text, std::string_view source);

}  // namespace ads
