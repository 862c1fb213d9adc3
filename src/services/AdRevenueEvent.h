#pragma once
// One paid ad impression, as the ad service hands it to the analytics reporter.
#include <string>
#include <utility>

namespace game {

struct AdRevenueEvent {
    std::string Platform;  // "VUM"
    std::string Format;    // the ad type's name: "Banner", "Interstitial" or "Rewarded"
    std::string Network;   // the serving network's name as the ad layer gives it
    std::string Currency;  // "USD"
    double Value = 0.0;    // revenue of this one impression

    AdRevenueEvent() = default;
    AdRevenueEvent(std::string platform, std::string format, std::string network, std::string currency,
                   double value)
        : Platform(std::move(platform)),
          Format(std::move(format)),
          Network(std::move(network)),
          Currency(std::move(currency)),
          Value(value) {}
};

}  // namespace game
