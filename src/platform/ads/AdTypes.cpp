/*
 * Converts the ad vocabulary to and from text. Enum to text has a fallback for values outside the
 * enumeration, while text to enum returns nothing for an unknown name, so that the inventory
 * reader can report it.
 */
#include "platform/ads/AdTypes.h"

#include <array>
#include <utility>

namespace ads {

namespace {
// Serves both directions, so they cannot disagree. A new network needs a row here and a larger
// array size; without a row its name comes out as "Unknown" and an inventory cannot use it.
constexpr std::array<std::pair<AdNetwork, std::string_view>, 6> kNetworkNames{{
    {AdNetwork::Unknown, "Unknown"},
    {AdNetwork::Pinewood, "Pinewood"},
    {AdNetwork::Ridgeline, "Ridgeline"},
    {AdNetwork::Riverbend, "Riverbend"},
    {AdNetwork::Stonefield, "Stonefield"},
    {AdNetwork::Timberline, "Timberline"},
}};
}  // namespace

std::string adTypeName(AdType type) {
    switch (type) {
        case AdType::Banner:
            return "Banner";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Rewarded:
            return "Rewarded";
        case AdType::Native:
            return "Native";
        case AdType::None:
            return "None";
    }
    // Reached when an integer outside the enumeration was cast to AdType.
    return "None";
}

std::string adNetworkName(AdNetwork network) {
    for (auto& [n, name] : kNetworkNames)
        if (n == network) return std::string(name);
    return "Unknown";
}

// The match is exact, case included: "pinewood" is not found.
std::optional<AdNetwork> adNetworkFromName(std::string_view name) {
    // "Unknown" is what the layer says when it cannot tell; an inventory may not claim it.
    for (auto& [n, text] : kNetworkNames)
        if (n != AdNetwork::Unknown && text == name) return n;
    return std::nullopt;
}

std::string priceAccuracyName(PriceAccuracy accuracy) {
    switch (accuracy) {
        case PriceAccuracy::Floor:
            return "Floor";
        case PriceAccuracy::Bid:
            return "Bid";
        case PriceAccuracy::Undisclosed:
            return "Undisclosed";
    }
    return "Undisclosed";
}

// Exact match too; readEntry turns the empty result into an inventory error.
std::optional<PriceAccuracy> priceAccuracyFromName(std::string_view name) {
    if (name == "Floor") return PriceAccuracy::Floor;
    if (name == "Bid") return PriceAccuracy::Bid;
    if (name == "Undisclosed") return PriceAccuracy::Undisclosed;
    return std::nullopt;
}

}  // namespace ads
