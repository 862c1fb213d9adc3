#pragma once
// What the service tests share: a TestWorld with the service and UI types registered, ads from a
// small inventory of the test's own, and readers for the analytics events file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdsSystem.h"
#include "platform/analytics/AnalyticsSystem.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/web/WebSystem.h"
#include "services/register_services.h"
#include "support/TestWorld.h"

namespace servicestest {

// One network that always fills: 2.5 USD CPM at floor price, 2-second ads.
inline constexpr const char* kOneNetwork = R"({"networks": [
    {"name": "Ridgeline", "cpm": 2.5, "priceAccuracy": "Floor", "fillRate": 1.0, "adLength": 2}]})";

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        ui::registerTypes();
        game::registerServices();
        configure();
    }

    // A new run of the game on the same data folder, configured as at the start of the test.
    void restartWorld() {
        w.restart();
        configure();
    }
    void configure() {
        useInventory(kOneNetwork);
        w.engine().config().set("ads.bannerInterval", "0");  // banners only where a test asks
    }

    // Must be called before the ad system is first used (the service's Init).
    void useInventory(const std::string& json) {
        auto path = w.dataDir() / "inventory.json";
        std::ofstream(path) << json;
        w.engine().config().set("ads.inventory", path.string());
    }

    ads::Mediation& mediation() { return ads::AdsSystem::get().mediation(); }

    // Steps frames until `done` holds, for at most `limit` of real time (web answers arrive in
    // real time), waiting briefly for the web layer between frames.
    bool stepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (auto* web = w.engine().findSystem<web::WebSystem>())
                web->client().waitForResults(std::chrono::milliseconds(5));
            w.step();
        }
        return true;
    }

    // Every line of the analytics events file, parsed.
    std::vector<nlohmann::json> events() {
        std::vector<nlohmann::json> out;
        std::ifstream in(w.dataDir() / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<nlohmann::json> eventsNamed(const std::string& name) {
        std::vector<nlohmann::json> out;
        for (auto& e : events())
            if (e["event"] == name) out.push_back(e);
        return out;
    }

    bool hasLine(eng::LogLevel level, const std::string& text) const { return w.log().contains(text, level); }

    test::TestWorld w;
};

}  // namespace servicestest
