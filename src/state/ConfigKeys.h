#pragma once
// The game's installation settings (eng::Config) by key. Their defaults are the game's data,
// assets/config/defaults.json; the installation's config.json and --set override them.
#include <string_view>

namespace game::config {

inline constexpr std::string_view promoFeedUrl = "promo.feedUrl";
inline constexpr std::string_view countryLookupUrl = "geo.lookupUrl";
inline constexpr std::string_view privacyPageUrl = "privacy.pageUrl";
inline constexpr std::string_view storePageUrl = "store.pageUrl";
inline constexpr std::string_view devKeys = "dev.keys";
// Test only: the process ends (exit code 70) right after a reward is paid in memory, before the
// store is written, as a crash there would.
inline constexpr std::string_view devCrashAfterReward = "dev.crashAfterRewardGrant";

}  // namespace game::config
