#include "services/JsonLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Config.h"
#include "platform/engine/Log.h"
#include "platform/web/WebSystem.h"
#include "state/ConfigKeys.h"

namespace game {

namespace {

// Drops the transfer when the routine that waits for it is abandoned (its object destroyed): a
// dropped handle alone would leave the transfer running for nobody.
template <class R>
struct CancelOnExit {
    web::RequestHandle<R>& request;
    ~CancelOnExit() { request.cancel(); }  // no effect once the request is done
};

bool fetchable(const std::string& url) {
    return web::isWebAddress(url);
}

}  // namespace

void JsonLoader::bind(eng::Binder<JsonLoader>& b) {
    b.field("myObject", &JsonLoader::myObject);
    b.field("tex", &JsonLoader::tex);
    b.field("URL", &JsonLoader::URL);
    b.field("europe", &JsonLoader::europe);
    b.field("textures", &JsonLoader::textures);
}

void JsonLoader::awake() {
    if (!singleton) {
        singleton = this;
        eng::dontDestroyOnLoad(&gameObject());
    } else if (singleton.get() != this) {
        eng::engine().destroy(this);
    }
}

void JsonLoader::start() {
    if (singleton.get() != this) return;
    myObject = JsonDataClass{};
    geoObject = GeoData{};
    const eng::Config& config = eng::engine().config();
    const std::string feed = config.getString(game::config::promoFeedUrl);
    const std::string country = config.getString(game::config::countryLookupUrl);
    if (feed.empty())
        eng::Log::info("promo feed: no address is configured; the feed is not requested");
    else
        startRoutine(GetRequest(feed, 0));
    if (country.empty())
        eng::Log::info("country lookup: no address is configured; the country is not requested");
    else
        startRoutine(GetRequest(country, 1));
}

eng::Routine JsonLoader::GetRequest(std::string uri, int type) {
    const std::string label = uri.substr(uri.rfind('/') + 1);
    // The addresses are settings: "--set promo.feedUrl=5" must not ask a host named "5".
    if (!fetchable(uri)) {
        eng::Log::error(label + ": Error: only http and https addresses are requested, not \"" + uri + "\"");
        co_return;
    }
    web::TextRequest request = web::WebSystem::get().client().getText(uri);
    CancelOnExit<web::TextResult> release{request};
    co_await eng::WaitUntil{[&request] { return !request.isPending(); }};
    if (!request.isDone()) co_return;  // cancelled: the web layer shut down first
    const web::TextResult& r = request.result();
    switch (r.kind) {
        case web::ResultKind::Success:
            eng::Log::info(label + ":\nReceived: " + r.body);
            if (type != 0)
                handleCountry(label, r.body);
            else
                handleFeed(label, r.body);
            break;
        case web::ResultKind::ConnectionError:
        case web::ResultKind::DataProcessingError:
            eng::Log::error(label + ": Error: " + r.error);
            break;
        case web::ResultKind::ProtocolError:
            eng::Log::error(label + ": HTTP Error: " + r.error);
            break;
    }
}

void JsonLoader::handleCountry(const std::string& label, const std::string& body) {
    GeoData answer;
    std::string err;
    // An answer that is not the expected JSON is a failed lookup: it leaves `europe` alone.
    if (!eng::recordFromJson(body, answer, err)) {
        eng::Log::error(label + ": Error: " + err);
        return;
    }
    geoObject = answer;
    if (std::find(geoList.begin(), geoList.end(), geoObject.geoplugin_countryCode) == geoList.end())
        europe = false;
    eng::Log::info("Load tex start");
}

void JsonLoader::handleFeed(const std::string& label, const std::string& body) {
    JsonDataClass feed;
    std::string err;
    if (!eng::recordFromJson(body, feed, err)) {
        eng::Log::error(label + ": Error: " + err);
        return;
    }
    limits_ = iconLimits();  // read once per feed, so that a bad setting is said once
    const IconLimits& limits = limits_;
    if (feed.array.size() > limits.maxItems) {
        eng::Log::info(fmt::format("promo feed: {} items listed, the first {} are taken", feed.array.size(),
                                   limits.maxItems));
        feed.array.resize(limits.maxItems);
    }
    myObject = std::move(feed);
    textures.assign(myObject.array.size(), nullptr);
    nextIcon_ = 0;
    iconBytes_ = 0;
    startIcons();
    if (nextIcon_ < textures.size()) startRoutine(FetchRemainingIcons());
    eng::Log::info("Load tex start");
}

JsonLoader::IconLimits JsonLoader::iconLimits() {
    const eng::Config& config = eng::engine().config();
    auto setting = [&](const char* key, double def, double lo, double hi) {
        const double v = config.getNumber(key, def);
        if (std::isfinite(v) && v >= lo && v <= hi) return v;
        eng::Log::error(fmt::format("promo feed: \"{}\" must be a number from {} to {}; using {}", key, lo, hi, def));
        return def;
    };
    IconLimits l;
    l.maxItems = static_cast<std::size_t>(setting("promo.maxItems", 36, 0, 1000));
    l.maxFetches = static_cast<int>(setting("promo.maxFetches", 4, 1, 16));
    l.iconSize = static_cast<int>(setting("promo.iconSize", 128, 1, 4096));
    l.budgetBytes = static_cast<std::size_t>(setting("promo.iconBudget", 4u << 20, 0, 1u << 30));
    return l;
}

void JsonLoader::startIcons() {
    const int most = limits_.maxFetches;
    while (nextIcon_ < textures.size() && nextIcon_ < myObject.array.size() && iconsInFlight_ < most) {
        const std::size_t i = nextIcon_++;
        startRoutine(LoadTextureFromServer(myObject.array[i].ICO_URL, static_cast<int>(i)));
    }
}

eng::Routine JsonLoader::FetchRemainingIcons() {
    while (nextIcon_ < textures.size() && nextIcon_ < myObject.array.size()) {
        co_await eng::NextFrame{};
        startIcons();
    }
}

eng::Routine JsonLoader::LoadTextureFromServer(std::string url, int count) {
    // Counted while it runs, however it ends, so that only a few icons load at a time.
    struct InFlight {
        int& n;
        explicit InFlight(int& c) : n(c) { ++n; }
        ~InFlight() { --n; }
    } inFlight{iconsInFlight_};
    // Icon addresses come from the network: only http and https are ever fetched.
    if (!fetchable(url)) {
        eng::Log::error("error request [" + url + ", only http and https icon addresses are fetched]");
        eng::Log::info("tex error");
        co_return;
    }
    const IconLimits limits = limits_;
    // Kept at the size a promo tile shows it; the full-size pixels never leave the web worker.
    web::ImageRequest request = web::WebSystem::get().client().getImage(url, limits.iconSize, limits.iconSize);
    CancelOnExit<web::ImageResult> release{request};
    eng::Log::info("Request");
    co_await eng::WaitUntil{[&request] { return !request.isPending(); }};
    if (!request.isDone()) co_return;
    const web::ImageResult& r = request.result();
    // An answer that does not decode as an image fails like a network error: the slot stays empty.
    if (!r.ok()) {
        eng::Log::error("error request [" + url + ", " + r.error + "]");
        eng::Log::info("tex error");
        co_return;
    }
    const std::size_t bytes = r.pixels.size();
    if (bytes > limits.budgetBytes || iconBytes_ > limits.budgetBytes - bytes) {
        eng::Log::error(fmt::format("error request [{}, the promo icons would take more than {} bytes]", url,
                                    limits.budgetBytes));
        eng::Log::info("tex error");
        co_return;
    }
    iconBytes_ += bytes;
    auto texture = std::make_shared<assets::Texture>();
    texture->name = url;
    texture->width = r.width;
    texture->height = r.height;
    texture->rgba = r.pixels;
    if (count >= 0 && static_cast<size_t>(count) < textures.size())
        textures[static_cast<size_t>(count)] = texture;
    eng::Log::info("tex adding");
}

}  // namespace game
