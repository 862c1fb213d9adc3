#pragma once
// The ad-mediation layer's vocabulary: consent, ad types, networks, price accuracy and the
// metadata that comes with every impression. Numeric values are fixed: the game stores and
// compares some of them as integers.
#include <optional>
#include <string>
#include <string_view>

namespace ads {

enum class ConsentStatus { Undefined = 0, Accepted = 1, Denied = 2 };

enum class CCPAStatus { Undefined = 0, OptOutSale = 1, OptInSale = 2 };

enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2, Native = 3, None = 4 };

// The networks the local mediation can route to. The inventory file names them by their text
// names; an unknown name there is an inventory error.
enum class AdNetwork {
    Unknown = 0,
    Pinewood = 1,
    Ridgeline = 2,
    Riverbend = 3,
    Stonefield = 4,
    Timberline = 5
};

enum class PriceAccuracy { Floor = 0, Bid = 1, Undisclosed = 2 };

// Size of an ad view; the layer has one view per size.
enum class AdSize { Banner = 0 };

struct AdMetaData {
    AdType type = AdType::None;
    AdNetwork network = AdNetwork::Unknown;
    PriceAccuracy priceAccuracy = PriceAccuracy::Undisclosed;
    double cpm = 0.0;  // US dollars per thousand impressions
};

// "Banner", "Interstitial", "Rewarded", "Native", "None".
std::string adTypeName(AdType type);
// "Pinewood", ..., "Unknown" for anything outside the enumeration.
std::string adNetworkName(AdNetwork network);
std::optional<AdNetwork> adNetworkFromName(std::string_view name);
// "Floor", "Bid", "Undisclosed".
std::string priceAccuracyName(PriceAccuracy accuracy);
std::optional<PriceAccuracy> priceAccuracyFromName(std::string_view name);

// How requests are tagged, fixed when the manager is initialised.
enum class ServingMode { Personalised, NonPersonalised, ChildDirected };

// Players younger than this are served child-directed, non-personalised ads only.
inline constexpr int kChildAgeLimit = 13;

}  // namespace ads
