#pragma once
// Fetches, once per run on its first frame, the promo feed (then every item's icon) and the
// player's country, from which it decides whether the player is in the European Union. The
// addresses are installation settings (game::config::promoFeedUrl, countryLookupUrl); an empty one
// skips its request with one information line.
//
// A feed is taken up to "promo.maxItems" entries (default 36); icons load "promo.maxFetches" at a
// time (default 4), each scaled down after decoding to fit "promo.iconSize" pixels square
// (default 128, the size a promo tile shows), and all kept icons together take at most
// "promo.iconBudget" bytes (default 4 MiB); an icon past the budget fails like a failed download.
// Only http and https addresses are requested, for the feed and the country as for icons.
//
// Only the first loader of a run is kept (in `singleton`) and survives scene changes; a later
// copy removes itself, so a return to the main menu neither adds a loader nor fetches again.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"
#include "services/GeoData.h"
#include "services/JsonDataClass.h"
#include "state/ConfigKeys.h"

namespace game {

class JsonLoader : public eng::Component {
public:
    static inline eng::RunInstance<JsonLoader> singleton;

    JsonDataClass myObject;                // the feed; the empty record until it arrives
    std::shared_ptr<assets::Texture> tex;  // not consulted
    std::string URL;                       // not consulted; the addresses come from the config
    bool europe = true;                    // false once a country outside geoList answers
    std::vector<std::shared_ptr<assets::Texture>> textures;  // one slot per feed entry, feed order

    static void bind(eng::Binder<JsonLoader>& b);
    void awake() override;
    void start() override;

    // type 0: the promo feed; anything else: the country lookup.
    eng::Routine GetRequest(std::string uri, int type);
    eng::Routine LoadTextureFromServer(std::string url, int count);

    const std::vector<std::string>& countries() const { return geoList; }

private:
    struct IconLimits {
        std::size_t maxItems = 36;
        int maxFetches = 4;
        int iconSize = 128;
        std::size_t budgetBytes = 4u << 20;
    };
    static IconLimits iconLimits();
    void startIcons();
    eng::Routine FetchRemainingIcons();
    void handleCountry(const std::string& label, const std::string& body);
    void handleFeed(const std::string& label, const std::string& body);

    GeoData geoObject;
    std::size_t nextIcon_ = 0;   // the next feed entry whose icon is to be fetched
    int iconsInFlight_ = 0;      // icon routines running now
    std::size_t iconBytes_ = 0;  // pixels of the icons kept
    IconLimits limits_;
    // The member states of the European Union, by ISO code.
    std::vector<std::string> geoList{"AT", "BE", "BG", "HU", "GR", "DE", "DK", "IT", "IE",
                                     "ES", "CY", "LU", "LV", "LT", "MT", "NL", "PT", "PL",
                                     "RO", "SI", "SK", "FR", "FI", "HR", "CZ", "SE", "EE"};
};

}  // namespace game
