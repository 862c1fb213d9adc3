/*
 * Pins down the small building blocks of the ad layer: enum numbers and names, the parsing of
 * names back into enums, the serving mode picked from consent, CCPA status and age, and the order
 * in which an AdEvent calls its subscribers. No inventory, manager or clock is involved; the tests
 * call free functions or a local event and compare results. The serving cases compare the log line
 * as well as the mode, so a change of wording fails here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/AdTypes.h"

namespace {

using namespace ads;

// Numbers are checked beside names, so an entry inserted in the middle of an enum fails here
// although the code would still compile.
TEST(AdTypes, TypeNamesAndValues) {
    struct Case {
        AdType type;
        int value;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{AdType::Banner, 0, "Banner"},
                                           {AdType::Interstitial, 1, "Interstitial"},
                                           {AdType::Rewarded, 2, "Rewarded"},
                                           {AdType::Native, 3, "Native"},
                                           {AdType::None, 4, "None"}}) {
        EXPECT_EQ(static_cast<int>(c.type), c.value) << c.name;
        EXPECT_EQ(adTypeName(c.type), c.name);
    }
    EXPECT_EQ(static_cast<int>(PriceAccuracy::Floor), 0);
    EXPECT_EQ(static_cast<int>(PriceAccuracy::Bid), 1);
    EXPECT_EQ(static_cast<int>(PriceAccuracy::Undisclosed), 2);
    EXPECT_EQ(static_cast<int>(ConsentStatus::Undefined), 0);
    EXPECT_EQ(static_cast<int>(ConsentStatus::Accepted), 1);
    EXPECT_EQ(static_cast<int>(ConsentStatus::Denied), 2);
    EXPECT_EQ(static_cast<int>(CCPAStatus::OptOutSale), 1);
    EXPECT_EQ(static_cast<int>(CCPAStatus::OptInSale), 2);
}

// "Unknown" works in one direction only: it is printed for a value without a name of its own, but
// refused when parsed, so text can never select it.
TEST(AdTypes, NetworkNamesRoundTripAndUnknownIsNotParsed) {
    for (AdNetwork n : {AdNetwork::Pinewood, AdNetwork::Ridgeline, AdNetwork::Riverbend,
                        AdNetwork::Stonefield, AdNetwork::Timberline}) {
        std::string name = adNetworkName(n);
        EXPECT_NE(name, "Unknown");
        // ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(adNetworkFromName(name).has_value()) << name;
        EXPECT_EQ(*adNetworkFromName(name), n);
    }
    EXPECT_EQ(adNetworkName(AdNetwork::Unknown), "Unknown");
    // 99 matches no enumerator, so the name lookup needs a fallback and must not use the value as
    // an unchecked index.
    EXPECT_EQ(adNetworkName(static_cast<AdNetwork>(99)), "Unknown");
    EXPECT_FALSE(adNetworkFromName("Unknown").has_value());
    EXPECT_FALSE(adNetworkFromName("pinewood").has_value());  // names are case-sensitive
    for (PriceAccuracy a : {PriceAccuracy::Floor, PriceAccuracy::Bid, PriceAccuracy::Undisclosed})
        EXPECT_EQ(priceAccuracyFromName(priceAccuracyName(a)), a);
}

// The age limit is strict: 12 is child-directed and 13 is not. Ages 0 and -5 count as under 13 as
// well, while a missing age does not and leaves the decision to consent and CCPA status. The pair
// Denied with age 10 shows that age is looked at before consent.
TEST(ServingDecision, AgeUnder13WinsOverConsent) {
    struct Case {
        ConsentStatus consent;
        CCPAStatus ccpa;
        std::optional<int> age;
        ServingMode mode;
        const char* line;
    };
    const char* personal = "ads: serving personalised ads";
    const char* denied = "ads: serving non-personalised ads (consent denied)";
    const char* notGiven = "ads: serving non-personalised ads (consent not given)";
    const char* ccpa = "ads: serving non-personalised ads (CCPA opt-out)";
    const char* child = "ads: serving non-personalised, child-directed ads (age under 13)";
    const std::vector<Case> cases = {
        {ConsentStatus::Accepted, CCPAStatus::Undefined, 13, ServingMode::Personalised, personal},
        {ConsentStatus::Accepted, CCPAStatus::OptInSale, 40, ServingMode::Personalised, personal},
        {ConsentStatus::Accepted, CCPAStatus::Undefined, std::nullopt, ServingMode::Personalised, personal},
        {ConsentStatus::Accepted, CCPAStatus::Undefined, 12, ServingMode::ChildDirected, child},
        {ConsentStatus::Accepted, CCPAStatus::OptInSale, 0, ServingMode::ChildDirected, child},
        {ConsentStatus::Accepted, CCPAStatus::Undefined, -5, ServingMode::ChildDirected, child},
        {ConsentStatus::Denied, CCPAStatus::Undefined, 10, ServingMode::ChildDirected, child},
        {ConsentStatus::Denied, CCPAStatus::Undefined, 20, ServingMode::NonPersonalised, denied},
        {ConsentStatus::Undefined, CCPAStatus::Undefined, 20, ServingMode::NonPersonalised, notGiven},
        {ConsentStatus::Accepted, CCPAStatus::OptOutSale, 20, ServingMode::NonPersonalised, ccpa},
    };
    for (const Case& c : cases) {
        ServingDecision d = decideServing(c.consent, c.ccpa, c.age);
        // -999 is printed when no age was given, which keeps that row apart from the one with age
        // -5.
        EXPECT_EQ(d.mode, c.mode) << c.line << " age " << c.age.value_or(-999);
        EXPECT_EQ(d.line, c.line) << "age " << c.age.value_or(-999);
    }
}

TEST(AdEvent, SubscribersRunInOrderAndMayChangeTheListWhileRaised) {
    AdEvent<int> event;
    std::vector<std::string> calls;
    // Captured by reference, because the id is known only once the second handler has been
    // subscribed, after the first handler is written.
    int second = 0;
    event.subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        event.unsubscribe(second);  // removed before its turn: must not run now
        event.subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = event.subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    // The first handler removes "b" and adds "late" during this raise. "b" loses its turn, "late"
    // has to wait for the next raise, and "c" still runs: a1, c1.
    event.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));
    calls.clear();
    // Relies on ids being handed out from 1. With that handler gone no second "late" is added, so
    // the next raise gives c2 and one late2.
    event.unsubscribe(1);  // the first handler
    event.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c2", "late2"}));
}

}  // namespace
