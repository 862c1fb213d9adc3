#include "services/JsonLoader.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Config.h"
#include "platform/engine/Log.h"
#include "platform/web/WebSystem.h"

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
    auto scheme = [&](std::string_view s) {
        return url.size() > s.size() && std::equal(s.begin(), s.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return scheme("http://") || scheme("https://");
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
    const std::string feed = config.getString(eng::config::promoFeedUrl);
    const std::string country = config.getString(eng::config::countryLookupUrl);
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
    web::TextRequest request = web::WebSystem::get().client().getText(uri);
    CancelOnExit<web::TextResult> release{request};
    co_await eng::WaitUntil{[&request] { return !request.isPending(); }};
    if (!request.isDone()) co_return;  // cancelled: the web layer shut down first
    const web::TextResult& r = request.result();
    const std::string label = uri.substr(uri.rfind('/') + 1);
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
    myObject = std::move(feed);
    textures.assign(myObject.array.size(), nullptr);
    for (size_t i = 0; i < myObject.array.size(); ++i)
        startRoutine(LoadTextureFromServer(myObject.array[i].ICO_URL, static_cast<int>(i)));
    eng::Log::info("Load tex start");
}

eng::Routine JsonLoader::LoadTextureFromServer(std::string url, int count) {
    // Icon addresses come from the network: only http and https are ever fetched.
    if (!fetchable(url)) {
        eng::Log::error("error request [" + url + ", only http and https icon addresses are fetched]");
        eng::Log::info("tex error");
        co_return;
    }
    web::ImageRequest request = web::WebSystem::get().client().getImage(url);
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
    auto texture = std::make_shared<render::Texture>();
    texture->name = url;
    texture->width = r.width;
    texture->height = r.height;
    texture->rgba = r.pixels;
    if (count >= 0 && static_cast<size_t>(count) < textures.size())
        textures[static_cast<size_t>(count)] = texture;
    eng::Log::info("tex adding");
}

}  // namespace game
