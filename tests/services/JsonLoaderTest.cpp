// The region lookup and promo feed, against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stb_image_write.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "ServicesTestSupport.h"
#include "platform/web/TestServer.h"  // the web client tests' local endpoints
#include "services/JsonLoader.h"
#include "state/ConfigKeys.h"

using game::JsonLoader;

namespace {

// The addresses' defaults are the game's data (assets/config/defaults.json), under what the
// installation's config.json and --set say; an engine without the game's assets has none.
TEST(InstallationSettings, TheGamesDefaultsLieUnderTheInstallationsValues) {
    {
        // What is put into the options before the engine is built plays the part of the
        // installation's values; the engine lays the game's defaults underneath.
        eng::EngineOptions o;
        o.assetsDir = test::assetsDir();
        o.config.set(std::string(game::config::countryLookupUrl), "");  // switched off by the installation
        eng::Engine e(o);
        EXPECT_EQ(e.config().getString(game::config::promoFeedUrl),
                  "https://promo.hunter.invalid/ads_edit/jsons/Ventaloop.json");
        EXPECT_EQ(e.config().getString(game::config::privacyPageUrl), "https://www.hunter.invalid/policy/");
        EXPECT_TRUE(e.config().has(game::config::storePageUrl));
        // The key exists with an empty value. A missing key would have returned the fallback
        // "unset", so the two cases can be told apart.
        EXPECT_EQ(e.config().getString(game::config::storePageUrl, "unset"), "");
        // The fallback is true, so false can only come from a value that is really present.
        EXPECT_FALSE(e.config().getBool(game::config::devKeys, true));
        // An empty value set by the installation counts as a value: neither the game's default nor
        // the fallback replaces it.
        EXPECT_EQ(e.config().getString(game::config::countryLookupUrl, "unset"), "");
    }
    eng::Engine bare{eng::EngineOptions{}};
    EXPECT_FALSE(bare.config().has(game::config::promoFeedUrl));
}

// Builds a picture in memory with four bytes per pixel, all of them 200, and returns it as PNG
// bytes. Tests tell pictures apart by their size, not by their content.
std::string png(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // The writer hands its output to this callback with the target string as context.
            // Appending keeps the result right even if the data comes in several pieces.
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// Fixture with a local HTTP server whose paths each stand for one kind of answer. SetUp()
// registers the routes and points the configuration at the normal feed and country; a test changes
// these before loadMenu(), then waits with settle() or settleIcons(). Handlers run on the server's
// threads, so the counters are atomic and the slow route's flags are guarded by a mutex.
class JsonLoaderTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        httplib::Server& http = server_.http();
        // feed_ is read here on a server thread without a lock, so tests set it before they load
        // the menu.
        http.Get("/ads_edit/jsons/Ventaloop.json", [this](const httplib::Request&, httplib::Response& res) {
            ++feedHits_;
            res.set_content(feed_, "application/json");
        });
        // The name in the path picks the answer: "missing" is a 404, "text" is plain words sent as
        // image/png, "wide" is 3 x 2 pixels and other names give 2 x 2.
        http.Get(R"(/icons/(\w+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
            if (req.matches[1] == "missing") {
                res.status = 404;
                res.set_content("no such icon", "text/plain");
            } else if (req.matches[1] == "text") {
                res.set_content("this is not a picture", "image/png");
            } else {
                res.set_content(png(req.matches[1] == "wide" ? 3 : 2, 2), "image/png");
            }
        });
        // The code in the path is sent back as the country, so a test chooses the answer by its
        // address. The code "none" gives a valid answer with no country code in it.
        http.Get(R"(/geo/(\w+)/json.gp)", [](const httplib::Request& req, httplib::Response& res) {
            std::string code = req.matches[1];
            res.set_content(code == "none"
                                ? R"({"geoplugin_city": "X"})"
                                : R"({"geoplugin_request": "1.2.3.4", "geoplugin_countryCode": ")" + code +
                                      R"(", "geoplugin_countryName": "Somewhere"})",
                            "application/json");
        });
        http.Get("/missing/Ventaloop.json", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // The text breaks off in the middle of the first entry, after a readable timer of 5. The
        // loader must not keep that timer.
        http.Get("/bad/Ventaloop.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"timer": 5, "array": [{"URL": )", "application/json");
        });
        // Well-formed JSON whose country code is a number where text is expected.
        http.Get("/wrong/json.gp", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"geoplugin_countryCode": 49})", "application/json");
        });
        // Valid JSON of more than 8192 bytes, so the size limit alone makes it fail.
        http.Get("/big/Ventaloop.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"timer": 1, "pad": ")" + std::string(8192, 'x') + R"("})",
                            "application/json");
        });
        // Reports its arrival, then holds the answer until a test or TearDown() releases it. The
        // wait gives up the mutex meanwhile, and its ten-second limit keeps a failed test from
        // blocking the handler for good.
        http.Get("/slow/Ventaloop.json", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(slowMutex_);
            slowArrived_ = true;
            slowCv_.notify_all();
            slowCv_.wait_for(lock, std::chrono::seconds(10), [this] { return slowRelease_; });
            res.set_content("{}", "application/json");
        });
        http.Get(R"(/big-icons/(\d+)\.png)", [this](const httplib::Request&, httplib::Response& res) {
            const int now = ++iconsServing_;
            // Raises the maximum without a lock. When the exchange fails, seen is reloaded and
            // compared again: with now at 3 and a maximum of 2 it stores 3, but if another thread
            // has stored 4 in between, the loop ends and leaves the 4.
            for (int seen = maxIconsServing_; now > seen && !maxIconsServing_.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));  // long enough to overlap
            res.set_content(bigIcon_, "image/png");
            // Counted down before the handler returns and the answer is sent, so a client that
            // asks for the next icon after receiving this one does not raise the count.
            --iconsServing_;
        });
        server_.start();
        // Small enough for the /big route to exceed it, large enough for the small feeds and
        // pictures. The tests with big icons raise it.
        w.engine().config().set("web.maxBodyBytes", "4096");
        setFeed({"/icons/a.png", "/icons/missing.png", "/icons/wide.png"});
        setAddresses(url("/ads_edit/jsons/Ventaloop.json"), url("/geo/DE/json.gp"));
    }
    void TearDown() override {
        {
            // Frees a slow handler that may still be waiting, even after a failed assertion;
            // otherwise stopping the server could take up to ten seconds. The lock ends before the
            // notification, so the woken handler can take the mutex at once.
            std::lock_guard lock(slowMutex_);
            slowRelease_ = true;
        }
        slowCv_.notify_all();
        // Kept-alive connections would hold the server's stop for its keep-alive time-out.
        if (auto* web = w.engine().findSystem<web::WebSystem>()) web->client().shutdown();
        server_.stop();
    }

    std::string url(const std::string& path) const { return server_.url(path); }
    void setAddresses(const std::string& feed, const std::string& country) {
        w.engine().config().set(std::string(game::config::promoFeedUrl), feed);
        w.engine().config().set(std::string(game::config::countryLookupUrl), country);
    }
    // A feed whose entries have these icon addresses (paths on this server, or whole addresses).
    void setFeed(const std::vector<std::string>& icons) {
        nlohmann::json array = nlohmann::json::array();
        for (size_t i = 0; i < icons.size(); ++i) {
            // Only an entry that starts with a slash gets this server's address in front. Anything
            // else, such as a file or ftp address, goes into the feed unchanged.
            std::string icon = icons[i].rfind("/", 0) == 0 ? url(icons[i]) : icons[i];
            // The index appears in both URL and NAME, so a test can tell which entry landed in
            // which place.
            array.push_back({{"URL", "https://store.test/item" + std::to_string(i)},
                             {"ICO_URL", icon},
                             {"NAME", "Item " + std::to_string(i)},
                             {"EXTRA", 1}});
        }
        feed_ =
            nlohmann::json{
                {"timer", 30}, {"startMode", 2}, {"tempEvent", 7}, {"array", array}, {"other", "x"}}
                .dump();
    }

    // Returns the singleton, not the component just loaded. After a second load in the same run
    // this is still the first loader.
    JsonLoader& loadMenu() {
        EXPECT_TRUE(w.loadJson(
            "MainMenu", R"({"objects": [{"name": "Loader", "components": [{"type": "JsonLoader"}]}]})"));
        return *JsonLoader::singleton.get();
    }
    // Runs frames until every request of the loader has been answered.
    void settle() {
        // The web system has to exist as well as be idle, so the wait cannot end before it has
        // been created.
        ASSERT_TRUE(stepUntil([&] {
            auto* web = w.engine().findSystem<web::WebSystem>();
            return web && web->client().pendingCount() == 0;
        }));
        // One further frame after the last answer, before the test looks at the result.
        w.step();
    }
    std::vector<std::string> lineTexts() const {
        std::vector<std::string> out;
        for (auto& l : w.log().lines()) out.push_back(l.text);
        return out;
    }
    // Gives a copy of the first matching line, or nothing, so a test can assert that it exists
    // before reading its level.
    std::optional<eng::LogLine> lineStarting(const std::string& prefix) const {
        for (auto& l : w.log().lines())
            if (l.text.rfind(prefix, 0) == 0) return l;
        return std::nullopt;
    }
    int countOf(const std::string& text) const { return w.log().count(text); }

    // Runs frames until `n` icons have been answered, one way or the other.
    void settleIcons(int n) {
        // Counts outcomes in the log and not pending requests, so icons the loader has not asked
        // for yet are waited for too.
        ASSERT_TRUE(stepUntil([&] { return countOf("tex adding") + countOf("tex error") >= n; },
                              std::chrono::seconds(30)));
        w.step();
    }

    // The handlers use the members declared below, and those are destroyed before the server is.
    // TearDown() therefore has to stop it first.
    webtest::TestServer server_{std::make_unique<httplib::Server>()};
    // Twice as wide as high, so that scaling which ignored the proportions would show.
    const std::string bigIcon_ = png(512, 256);
    std::atomic<int> iconsServing_{0};
    std::atomic<int> maxIconsServing_{0};
    std::string feed_;
    std::atomic<int> feedHits_{0};
    std::mutex slowMutex_;
    std::condition_variable slowCv_;
    // This flag and the next are read and written under slowMutex_ while a request can be running,
    // since a test and a handler share them.
    bool slowArrived_ = false;
    bool slowRelease_ = false;
};

TEST_F(JsonLoaderTest, FeedWithThreeEntriesWhoseSecondIconFails) {
    // The country lookup is off, so its log lines cannot fall between the feed's lines, whose
    // order is checked below.
    setAddresses(url("/ads_edit/jsons/Ventaloop.json"), "");
    JsonLoader& loader = loadMenu();
    // Start mode 1 is the value before any answer; the 2 expected further down then has to come
    // from the feed.
    EXPECT_EQ(loader.myObject.startMode, 1);
    settle();

    EXPECT_EQ(loader.myObject.timer, 30);
    EXPECT_EQ(loader.myObject.startMode, 2);
    EXPECT_EQ(loader.myObject.tempEvent, 7);
    ASSERT_EQ(loader.myObject.array.size(), 3u);
    EXPECT_EQ(loader.myObject.array[1].NAME, "Item 1");
    EXPECT_EQ(loader.myObject.array[2].URL, "https://store.test/item2");
    // One slot per entry even though an icon failed, so a texture's index always matches its entry
    // here.
    ASSERT_EQ(loader.textures.size(), 3u);
    ASSERT_TRUE(loader.textures[0]);
    EXPECT_EQ(loader.textures[0]->width, 2);
    // Two by two pixels with four bytes each, 16 bytes.
    EXPECT_EQ(loader.textures[0]->rgba.size(), 2u * 2u * 4u);
    EXPECT_FALSE(loader.textures[1]);
    ASSERT_TRUE(loader.textures[2]);
    EXPECT_EQ(loader.textures[2]->width, 3);  // each icon in its own slot

    // The feed's line comes first, then one "Request" per icon, then "Load tex start".
    auto texts = lineTexts();
    // Gives the index of the first equal line, or the number of lines when there is none. The
    // assertion on the received line rules out that second result.
    auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    const auto received = at("Ventaloop.json:\nReceived: " + feed_);
    ASSERT_LT(received, static_cast<long>(texts.size()));
    // The three requests follow the feed's line directly, so they are logged before any icon's
    // outcome is.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(texts[received + i], "Request");
    EXPECT_EQ(texts[received + 4], "Load tex start");
    EXPECT_EQ(countOf("tex adding"), 2);

    // The line holds the address, a comma and the error text in brackets. The text is only
    // searched for 404, as its wording belongs to the web layer.
    const std::string prefix = "error request [" + url("/icons/missing.png") + ", ";
    auto errorAt = std::find_if(texts.begin(), texts.end(), [&](auto& t) { return t.rfind(prefix, 0) == 0; });
    ASSERT_NE(errorAt, texts.end());
    EXPECT_TRUE(errorAt->find("404") != std::string::npos) << *errorAt;
    EXPECT_EQ(errorAt->back(), ']');
    EXPECT_TRUE(hasLine(eng::LogLevel::Error, *errorAt));
    ASSERT_NE(errorAt + 1, texts.end());
    // The two lines of one failure are adjacent and differ in level: the detailed one is an error,
    // this one is information.
    EXPECT_EQ(*(errorAt + 1), "tex error");
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "tex error"));
}

TEST_F(JsonLoaderTest, IconsThatAreNotWebAddressesOrNotPicturesLeaveTheirSlotEmpty) {
    // Slots 0 and 2 have schemes that are refused, slot 1 downloads but is no picture, and slot 3
    // is good. The failures around it must not shift the good one.
    setFeed({"file:///etc/passwd", "/icons/text.png", "ftp://127.0.0.1/x.png", "/icons/b.png"});
    setAddresses(url("/ads_edit/jsons/Ventaloop.json"), "");
    JsonLoader& loader = loadMenu();
    settle();
    ASSERT_EQ(loader.textures.size(), 4u);
    EXPECT_FALSE(loader.textures[0]);
    EXPECT_FALSE(loader.textures[1]);
    EXPECT_FALSE(loader.textures[2]);
    EXPECT_TRUE(loader.textures[3]);
    EXPECT_EQ(countOf("Request"), 2);  // only the two http addresses were asked for
    // Two refused addresses and one undecodable picture end in the same line, so a caller sees one
    // kind of failure.
    EXPECT_EQ(countOf("tex error"), 3);
    ASSERT_TRUE(lineStarting("error request [file:///etc/passwd, "));
    EXPECT_EQ(lineStarting("error request [file:///etc/passwd, ")->level, eng::LogLevel::Error);
    EXPECT_TRUE(lineStarting("error request [ftp://127.0.0.1/x.png, "));
    EXPECT_TRUE(lineStarting("error request [" + url("/icons/text.png") + ", "));
}

TEST_F(JsonLoaderTest, CountryAnswers) {
    struct Case {
        const char* code;
        bool europe;
    };
    // "de" fails because the comparison respects case. An answer without a code also gives false,
    // unlike a failed request, which leaves europe at true.
    for (Case c : {Case{"DE", true}, Case{"AT", true}, Case{"EE", true}, Case{"US", false}, Case{"de", false},
                   Case{"none", false}}) {
        SCOPED_TRACE(c.code);
        // The first loader of a run stays in place, so each code needs a new world. The addresses
        // are set again afterwards because the configuration belongs to the old engine.
        restartWorld();
        setAddresses("", url(std::string("/geo/") + c.code + "/json.gp"));
        w.log().clear();
        JsonLoader& loader = loadMenu();
        settle();
        EXPECT_EQ(loader.europe, c.europe);
        EXPECT_TRUE(lineStarting("json.gp:\nReceived: {"));
        EXPECT_TRUE(hasLine(eng::LogLevel::Info, "Load tex start"));  // although no icon is loaded
        EXPECT_TRUE(loader.textures.empty());
    }
}

TEST_F(JsonLoaderTest, TheEuropeanUnionIsTwentySevenCodesInOrder) {
    JsonLoader& loader = loadMenu();
    const std::vector<std::string> expected{"AT", "BE", "BG", "HU", "GR", "DE", "DK", "IT", "IE",
                                            "ES", "CY", "LU", "LV", "LT", "MT", "NL", "PT", "PL",
                                            "RO", "SI", "SK", "FR", "FI", "HR", "CZ", "SE", "EE"};
    // Comparing whole vectors checks the order and the number as well as the codes. No answer is
    // waited for, as the list does not come from the server.
    EXPECT_EQ(loader.countries(), expected);
}

TEST_F(JsonLoaderTest, FailedRequestsLogTheirLabelAndLeaveTheDefaults) {
    // A port that does not listen fails before there is any HTTP status, which gives the "Error: "
    // label; the 404 row gives "HTTP Error: " instead.
    webtest::RawPort refusing(/*listening=*/false);
    struct Case {
        std::string feed, country;
        std::string feedPrefix, countryPrefix;  // the error lines, up to the web layer's own text
        std::string named = "";                 // a part of the feed's error text
    };
    // Four kinds of failure: no connection, a 404, unusable content and a body over the limit. The
    // country path with the extra "nothing" segment matches no route, so the server answers 404 by
    // itself.
    const Case cases[] = {
        {refusing.url("/ads_edit/jsons/Ventaloop.json"), refusing.url("/json.gp"),
         "Ventaloop.json: Error: ", "json.gp: Error: "},
        {url("/missing/Ventaloop.json"), url("/geo/US/nothing/json.gp"),
         "Ventaloop.json: HTTP Error: ", "json.gp: HTTP Error: ", "404"},
        {url("/bad/Ventaloop.json"), url("/wrong/json.gp"),
         "Ventaloop.json: Error: ", "json.gp: Error: ", "malformed JSON"},
        {url("/big/Ventaloop.json"), "", "Ventaloop.json: Error: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        restartWorld();
        // The restart dropped the limit that SetUp() had set. It has to be set again, or the last
        // row would not test it.
        w.engine().config().set("web.maxBodyBytes", "4096");
        setAddresses(c.feed, c.country);
        w.log().clear();
        JsonLoader& loader = loadMenu();
        settle();
        auto feedLine = lineStarting(c.feedPrefix);
        ASSERT_TRUE(feedLine);
        EXPECT_EQ(feedLine->level, eng::LogLevel::Error);
        EXPECT_GT(feedLine->text.size(), c.feedPrefix.size());  // the error text follows
        // A row that names no text has an empty string here, which is found in any line, so the
        // check then passes.
        EXPECT_NE(feedLine->text.find(c.named), std::string::npos) << feedLine->text;
        // An empty prefix means that no country was requested. Searching for it would match
        // whatever line comes first.
        if (!c.countryPrefix.empty()) {
            auto countryLine = lineStarting(c.countryPrefix);
            ASSERT_TRUE(countryLine);
            EXPECT_EQ(countryLine->level, eng::LogLevel::Error);
        }
        EXPECT_EQ(countOf("Load tex start"), 0);
        // With no usable country the loader keeps its starting value, so the player is treated as
        // being in Europe.
        EXPECT_TRUE(loader.europe);
        EXPECT_TRUE(loader.textures.empty());
        EXPECT_EQ(loader.myObject.startMode, 1);
        // Still 0 although the broken feed has a timer of 5 and the oversized one a timer of 1: a
        // failed feed is not taken over in part.
        EXPECT_EQ(loader.myObject.timer, 0);
        EXPECT_TRUE(loader.myObject.array.empty());
    }
}

TEST_F(JsonLoaderTest, AnEmptyAddressSkipsItsRequestWithOneLine) {
    setAddresses("", "");
    JsonLoader& loader = loadMenu();
    // A fixed number of frames, because there is no request whose answer settle() could wait for.
    w.step(3);
    EXPECT_TRUE(
        hasLine(eng::LogLevel::Info, "promo feed: no address is configured; the feed is not requested"));
    EXPECT_TRUE(hasLine(eng::LogLevel::Info,
                        "country lookup: no address is configured; the country is not requested"));
    int lines = 0;
    for (auto& l : w.log().lines()) lines += l.text.find("no address") != std::string::npos;
    // One line per address after three frames, so the messages are not repeated in each frame.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(feedHits_.load(), 0);
    EXPECT_TRUE(loader.europe);
}

TEST_F(JsonLoaderTest, OnlyTheFirstLoaderOfARunFetches) {
    JsonLoader* first = &loadMenu();
    settle();
    loadMenu();  // back to the main menu
    w.step(2);
    settle();
    // The second menu's loader did not replace the first, and the next check shows that it did not
    // stay beside it either.
    EXPECT_EQ(JsonLoader::singleton.get(), first);
    EXPECT_EQ(eng::findObjectsOfType<JsonLoader>().size(), 1u);
    // Counted by the server itself, so a second fetch would show even if it were not logged.
    EXPECT_EQ(feedHits_.load(), 1);
    EXPECT_EQ(countOf("Load tex start"), 2);  // the feed and the country, once each
}

TEST_F(JsonLoaderTest, ALoaderDestroyedWhileWaitingReleasesItsRequest) {
    setAddresses(url("/slow/Ventaloop.json"), "");
    loadMenu();
    w.step();
    {
        std::unique_lock lock(slowMutex_);
        // Waits until the handler has the request, so that the loader is destroyed with a request
        // truly under way and not one still to be sent.
        ASSERT_TRUE(slowCv_.wait_for(lock, std::chrono::seconds(5), [this] { return slowArrived_; }));
    }
    auto& client = w.engine().findSystem<web::WebSystem>()->client();
    EXPECT_EQ(client.pendingCount(), 1u);
    eng::destroy(&w.find("Loader"));
    w.step();
    // The server is still holding its answer at this point, so the count can only have dropped
    // because the request was given up.
    EXPECT_EQ(client.pendingCount(), 0u);
    {
        std::lock_guard lock(slowMutex_);
        // Lets the handler answer now. The frames that follow give a late answer the chance to
        // reach a loader that no longer exists, and the log must stay free of it.
        slowRelease_ = true;
    }
    slowCv_.notify_all();
    w.step(5);
    EXPECT_FALSE(w.log().anyContaining("Ventaloop.json"));
}

TEST_F(JsonLoaderTest, TheEndOfTheRunAbortsARequestThatHangs) {
    setAddresses(url("/slow/Ventaloop.json"), "");
    loadMenu();
    w.step();
    {
        std::unique_lock lock(slowMutex_);
        // The request has to be hanging in the server before the restart, or the test would not
        // cover ending a run with one open.
        ASSERT_TRUE(slowCv_.wait_for(lock, std::chrono::seconds(5), [this] { return slowArrived_; }));
    }
    restartWorld();  // the old engine goes with its loader still waiting
    EXPECT_FALSE(w.log().anyContaining("Ventaloop.json"));
    // The new engine starts without a web system, so nothing of the old request is carried over.
    EXPECT_EQ(w.engine().findSystem<web::WebSystem>(), nullptr);
}

// A feed may list thousands of items, each icon up to 4096 x 4096: the loader takes a few dozen,
// loads a few at a time and keeps each at the size it is shown, within a memory budget.
TEST_F(JsonLoaderTest, AHugeFeedIsCappedLoadedAFewAtATimeAndKeptSmall) {
    std::vector<std::string> icons;
    // Sixty entries are well over the 36 that are taken, and each has its own address.
    for (int i = 0; i < 60; ++i) icons.push_back("/big-icons/" + std::to_string(i) + ".png");
    setFeed(icons);
    setAddresses(url("/ads_edit/jsons/Ventaloop.json"), "");
    // At roughly 100 characters an entry, the list of 60 alone would pass the 4096 bytes set in
    // SetUp().
    w.engine().config().set("web.maxBodyBytes", "4194304");
    JsonLoader& loader = loadMenu();
    // Waits for 36 outcomes, not 60, because the entries past the cap are dropped and would never
    // be answered.
    settleIcons(36);
    ASSERT_EQ(loader.myObject.array.size(), 36u);
    ASSERT_EQ(loader.textures.size(), 36u);
    EXPECT_TRUE(hasLine(eng::LogLevel::Info, "promo feed: 60 items listed, the first 36 are taken"));
    EXPECT_EQ(countOf("Request"), 36);
    EXPECT_EQ(countOf("tex adding"), 36);
    // The highest number of icon handlers that ran at once. The upper bound proves the limit, and
    // the lower one that loading did not fall back to one at a time.
    EXPECT_LE(maxIconsServing_.load(), 4);
    EXPECT_GE(maxIconsServing_.load(), 2) << "icons still load side by side";
    std::size_t kept = 0;
    for (auto& t : loader.textures) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width, 128);  // 512 x 256, shown at 128 x 128
        EXPECT_EQ(t->height, 64);
        kept += t->rgba.size();
    }
    // A kept icon takes 128 x 64 x 4 = 32768 bytes, so 36 of them take 1179648.
    EXPECT_EQ(kept, 36u * 128 * 64 * 4);
}

TEST_F(JsonLoaderTest, IconsPastTheMemoryBudgetFailLikeAFailedDownload) {
    setFeed({"/big-icons/1.png", "/big-icons/2.png", "/big-icons/3.png", "/big-icons/4.png"});
    setAddresses(url("/ads_edit/jsons/Ventaloop.json"), "");
    w.engine().config().set("web.maxBodyBytes", "4194304");
    w.engine().config().set("promo.maxFetches", "1");  // in feed order, so that the last ones fail
    w.engine().config().set("promo.iconSize", "64");
    // At size 64 an icon is kept as 64 x 32 pixels, 8192 bytes. Two need 16384, which fits into
    // the 16484 allowed here; a third would bring it to 24576 and is refused.
    w.engine().config().set("promo.iconBudget", std::to_string(2 * 64 * 32 * 4 + 100));
    JsonLoader& loader = loadMenu();
    settleIcons(4);
    ASSERT_EQ(loader.textures.size(), 4u);
    EXPECT_TRUE(loader.textures[0] && loader.textures[1]);
    // The budget stops the later icons but does not push out those already kept.
    EXPECT_FALSE(loader.textures[2] || loader.textures[3]);
    // Confirms that the fetch limit of 1 was followed, on which the order of the failures rests.
    EXPECT_EQ(maxIconsServing_.load(), 1);
    // The same form as a failed download, with the configured budget in the error text: 16384 plus
    // the spare 100 bytes.
    EXPECT_TRUE(hasLine(eng::LogLevel::Error, "error request [" + url("/big-icons/3.png") +
                                                  ", the promo icons would take more than 16484 bytes]"));
    EXPECT_EQ(countOf("tex error"), 2);
}

}  // namespace
