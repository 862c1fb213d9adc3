/*
 * Covers loading an inventory file into network entries and drawing ads from those entries. The
 * loader tests write JSON into a temporary folder and check either the parsed fields or the one
 * error line a fault leaves in the log. The LocalAdNetwork tests build the inventory in memory and
 * check the waterfall: networks are asked from the highest CPM down, each fills at its own rate,
 * and the seed fixes every draw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "platform/ads/Inventory.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/Log.h"

namespace {

using namespace ads;

// The second entry sits on the edges of what is allowed: a cpm of 0 and a fillRate of 1 are
// accepted, and adLength may be a fraction of a second.
TEST(Inventory, ReadsEveryField) {
    adstest::TempDir dir;
    auto path = dir.write("inv.json", R"({"networks":[
        {"name":"Ridgeline","cpm":2.5,"priceAccuracy":"Floor","fillRate":0.7,"adLength":10},
        {"name":"Stonefield","cpm":0,"priceAccuracy":"Undisclosed","fillRate":1,"adLength":0.25}]})");
    // The capture has to exist before the load, or lines written by the loader would be missed.
    eng::LogCapture log;
    auto inv = loadInventory(path);
    ASSERT_TRUE(inv.has_value());
    EXPECT_TRUE(log.lines().empty());
    // ASSERT, because both entries are indexed below.
    ASSERT_EQ(inv->networks.size(), 2u);
    const NetworkEntry& a = inv->networks[0];
    EXPECT_EQ(a.network, AdNetwork::Ridgeline);
    EXPECT_DOUBLE_EQ(a.cpm, 2.5);
    EXPECT_EQ(a.priceAccuracy, PriceAccuracy::Floor);
    EXPECT_DOUBLE_EQ(a.fillRate, 0.7);
    EXPECT_DOUBLE_EQ(a.adLength, 10.0);
    EXPECT_EQ(inv->networks[1].network, AdNetwork::Stonefield);
    EXPECT_EQ(inv->networks[1].priceAccuracy, PriceAccuracy::Undisclosed);
    EXPECT_DOUBLE_EQ(inv->networks[1].adLength, 0.25);
}

// Needs HUNT_ASSETS to name the assets folder. Without it the test fails at the assertion, before
// a null pointer can reach the path constructor.
TEST(Inventory, ShippedFileIsValid) {
    const char* assets = std::getenv("HUNT_ASSETS");
    ASSERT_NE(assets, nullptr);
    eng::LogCapture log;
    auto inv = loadInventory(std::filesystem::path(assets) / "ads" / "inventory.json");
    ASSERT_TRUE(inv.has_value());
    EXPECT_GE(inv->networks.size(), 4u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(Inventory, EachFaultGivesOneClearErrorLine) {
    // Holds every field except the name, so a row that puts a name in front of it can be wrong
    // only in that name.
    const std::string good = R"("cpm":1,"priceAccuracy":"Bid","fillRate":0.5,"adLength":5)";
    struct Case {
        std::string text;
        std::string reason;
    };
    // Entries are numbered from 1 in the messages, so the repeated Pinewood is reported as network
    // 2. A missing field, a wrong type and a value out of range share one message per field.
    // Matching is exact: "bid" is refused where "Bid" is accepted. An adLength of 0 is a fault,
    // although a cpm of 0 is not.
    const std::vector<Case> cases = {
        {"", "not valid JSON"},
        {R"({"networks":[)", "not valid JSON"},
        {"[1,2]", R"(the top level must be an object with "networks")"},
        {"{}", R"("networks" must be a non-empty list)"},
        {R"({"networks":[]})", R"("networks" must be a non-empty list)"},
        {R"({"networks":{"name":"Pinewood"}})", R"("networks" must be a non-empty list)"},
        {R"({"networks":[3]})", "network 1: is not an object"},
        {R"({"networks":[{)" + good + "}]}", R"(network 1: "name" must be a text)"},
        {R"({"networks":[{"name":"Acme",)" + good + "}]}", R"(network 1: unknown network name "Acme")"},
        {R"({"networks":[{"name":"Unknown",)" + good + "}]}", R"(network 1: unknown network name "Unknown")"},
        {R"({"networks":[{"name":"Pinewood",)" + good + R"(},{"name":"Pinewood",)" + good + "}]}",
         R"(network 2: network "Pinewood" is listed twice)"},
        {R"({"networks":[{"name":"Pinewood","cpm":-1,"priceAccuracy":"Bid","fillRate":0.5,"adLength":5}]})",
         R"(network 1: "cpm" must be a number of at least 0)"},
        {R"({"networks":[{"name":"Pinewood","cpm":"2","priceAccuracy":"Bid","fillRate":0.5,"adLength":5}]})",
         R"(network 1: "cpm" must be a number of at least 0)"},
        {R"({"networks":[{"name":"Pinewood","cpm":1,"priceAccuracy":"bid","fillRate":0.5,"adLength":5}]})",
         R"(network 1: "priceAccuracy" must be "Floor", "Bid" or "Undisclosed")"},
        {R"({"networks":[{"name":"Pinewood","cpm":1,"priceAccuracy":1,"fillRate":0.5,"adLength":5}]})",
         R"(network 1: "priceAccuracy" must be "Floor", "Bid" or "Undisclosed")"},
        {R"({"networks":[{"name":"Pinewood","cpm":1,"priceAccuracy":"Bid","fillRate":1.5,"adLength":5}]})",
         R"(network 1: "fillRate" must be a number from 0 to 1)"},
        {R"({"networks":[{"name":"Pinewood","cpm":1,"priceAccuracy":"Bid","adLength":5}]})",
         R"(network 1: "fillRate" must be a number from 0 to 1)"},
        {R"({"networks":[{"name":"Pinewood","cpm":1,"priceAccuracy":"Bid","fillRate":0.5,"adLength":0}]})",
         R"(network 1: "adLength" must be a number of seconds above 0)"},
    };
    adstest::TempDir dir;
    for (size_t i = 0; i < cases.size(); ++i) {
        auto path = dir.write("bad" + std::to_string(i) + ".json", cases[i].text);
        // A new capture for each case, so the count of one line below belongs to this load alone.
        eng::LogCapture log;
        EXPECT_FALSE(loadInventory(path).has_value()) << cases[i].text;
        EXPECT_EQ(log.lines().size(), 1u) << cases[i].text;
        // The whole prefix with the path is compared, not just the reason. The failure text tests
        // for an empty log first, because lines()[0] would then be out of range.
        EXPECT_TRUE(log.containsError("ads: inventory " + path.string() + ": " + cases[i].reason))
            << cases[i].text << " -> " << (log.lines().empty() ? "" : log.lines()[0].text);
    }
}

// A folder gets its own message because opening one as a stream can succeed on some systems and
// fail only on reading. Both loads share one capture, so the final count of 2 means one line each.
TEST(Inventory, MissingFileAndFolderAreErrorsNotCrashes) {
    adstest::TempDir dir;
    eng::LogCapture log;
    auto missing = dir.path() / "nope.json";
    EXPECT_FALSE(loadInventory(missing).has_value());
    EXPECT_TRUE(log.containsError("ads: inventory " + missing.string() + ": cannot open the file"));
    EXPECT_FALSE(loadInventory(dir.path()).has_value());
    EXPECT_TRUE(log.containsError("ads: inventory " + dir.path().string() + ": is a folder, not a file"));
    EXPECT_EQ(log.lines().size(), 2u);
}

// Skips the file and the loader's checks. An entry is written in the order network, cpm, price
// accuracy, fill rate, ad length, and nothing here keeps the values in range.
Inventory inventoryOf(std::vector<NetworkEntry> entries) {
    return Inventory{std::move(entries)};
}

TEST(LocalAdNetwork, WaterfallAsksHighestCpmFirstAndFallsThrough) {
    // File order is deliberately not CPM order.
    Inventory inv = inventoryOf({{AdNetwork::Timberline, 0.5, PriceAccuracy::Floor, 1.0, 6},
                                 {AdNetwork::Pinewood, 4.0, PriceAccuracy::Bid, 1.0, 15},
                                 {AdNetwork::Ridgeline, 2.0, PriceAccuracy::Floor, 1.0, 10}});
    LocalAdNetwork always(inv, 7);
    // At a fill rate of 1.0 every draw has to fill. If one could miss, Ridgeline would turn up
    // among these twenty ads.
    for (int i = 0; i < 20; ++i) {
        auto ad = always.request(AdType::Rewarded, ServingMode::Personalised);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->meta.network, AdNetwork::Pinewood);
        EXPECT_EQ(ad->meta.type, AdType::Rewarded);
        EXPECT_EQ(ad->meta.priceAccuracy, PriceAccuracy::Bid);
        EXPECT_DOUBLE_EQ(ad->meta.cpm, 4.0);
        EXPECT_DOUBLE_EQ(ad->length, 15.0);
        EXPECT_TRUE(ad->personalised);
        EXPECT_FALSE(ad->childDirected);
    }
    // Index 1 is Pinewood in list order. With its rate at 0.0, Ridgeline at 2.0 must serve before
    // Timberline at 0.5, although Timberline comes first in the list.
    inv.networks[1].fillRate = 0.0;  // the top network never fills: the next one serves
    LocalAdNetwork fallThrough(inv, 7);
    auto ad = fallThrough.request(AdType::Interstitial, ServingMode::ChildDirected);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->meta.network, AdNetwork::Ridgeline);
    // Child-directed serving sets two flags on the ad: personalised goes off and childDirected
    // goes on.
    EXPECT_FALSE(ad->personalised);
    EXPECT_TRUE(ad->childDirected);

    for (auto& n : inv.networks) n.fillRate = 0.0;
    LocalAdNetwork never(inv, 7);
    // When every network misses, the request returns nothing rather than a default ad.
    EXPECT_FALSE(never.request(AdType::Interstitial, ServingMode::Personalised));
}

TEST(LocalAdNetwork, SeedFixesTheSequenceOfFills) {
    Inventory inv = inventoryOf({{AdNetwork::Pinewood, 4.0, PriceAccuracy::Bid, 0.4, 15},
                                 {AdNetwork::Ridgeline, 2.0, PriceAccuracy::Floor, 0.4, 10},
                                 {AdNetwork::Riverbend, 1.0, PriceAccuracy::Floor, 0.4, 10}});
    // Builds a new network for each run, so the draws start again from the seed. A request that
    // nobody filled is recorded as -1.
    auto run = [&](uint64_t seed) {
        LocalAdNetwork n(inv, seed);
        std::vector<int> seen;
        for (int i = 0; i < 200; ++i) {
            auto ad = n.request(AdType::Interstitial, ServingMode::Personalised);
            seen.push_back(ad ? static_cast<int>(ad->meta.network) : -1);
        }
        return seen;
    };
    std::vector<int> a = run(11);
    EXPECT_EQ(a, run(11));
    EXPECT_NE(a, run(12));
    // Rates of 0.4 each: 40% / 24% / 14.4% / 21.6% none. Loose bounds catch a biased draw.
    std::map<int, int> counts;
    // The shares are 0.4, 0.6 * 0.4, 0.36 * 0.4 and 0.6 cubed for none. Over 200 requests that is
    // about 80, 48, 29 and 43, against lower bounds of 50, 25, 10 and 20. The seed is fixed, so
    // the result does not vary from run to run.
    for (int v : a) counts[v]++;
    EXPECT_GT(counts[static_cast<int>(AdNetwork::Pinewood)], 50);
    EXPECT_GT(counts[static_cast<int>(AdNetwork::Ridgeline)], 25);
    EXPECT_GT(counts[static_cast<int>(AdNetwork::Riverbend)], 10);
    EXPECT_GT(counts[-1], 20);
}

}  // namespace
