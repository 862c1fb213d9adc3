#pragma once
// Fetches, once per run on its first frame, the promo feed (then every item's icon) and the
// player's country, from which it decides whether the player is in the European Union. The
// addresses are installation settings (eng::config::promoFeedUrl, countryLookupUrl); an empty one
// skips its request with one information line.
//
// Only the first loader of a run is kept (in `singleton`) and survives scene changes; a later
// copy removes itself, so a return to the main menu neither adds a loader nor fetches again.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"
#include "services/GeoData.h"
#include "services/JsonDataClass.h"

namespace game {

class JsonLoader : public eng::Component {
public:
    static inline eng::Ref<JsonLoader> singleton;

    JsonDataClass myObject;                // the feed; the empty record until it arrives
    std::shared_ptr<render::Texture> tex;  // not consulted
    std::string URL;                       // not consulted; the addresses come from the config
    bool europe = true;                    // false once a country outside geoList answers
    std::vector<std::shared_ptr<render::Texture>> textures;  // one slot per feed entry, feed order

    static void bind(eng::Binder<JsonLoader>& b);
    void awake() override;
    void start() override;

    // type 0: the promo feed; anything else: the country lookup.
    eng::Routine GetRequest(std::string uri, int type);
    eng::Routine LoadTextureFromServer(std::string url, int count);

    const std::vector<std::string>& countries() const { return geoList; }

private:
    void handleCountry(const std::string& label, const std::string& body);
    void handleFeed(const std::string& label, const std::string& body);

    GeoData geoObject;
    // The member states of the European Union, by ISO code.
    std::vector<std::string> geoList{"AT", "BE", "BG", "HU", "GR", "DE", "DK", "IT", "IE",
                                     "ES", "CY", "LU", "LV", "LT", "MT", "NL", "PT", "PL",
                                     "RO", "SI", "SK", "FR", "FI", "HR", "CZ", "SE", "EE"};
};

}  // namespace game
