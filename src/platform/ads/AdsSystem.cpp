/*
 * Builds the ad layer from the engine's options and config, then drives it. configFor gathers the
 * settings, the constructor makes the Mediation from them, publishes it and brings up the overlay,
 * and beginFrame ticks it with the frame's unscaled time.
 */
#include "platform/ads/AdsSystem.h"

#include <cmath>
#include <string>

#include "platform/ads/AdOverlay.h"
#include "platform/engine/Log.h"

namespace ads {

namespace {
// A setting that must be a finite number; anything else keeps the default with an error line.
double number(const eng::Config& config, const char* key, double def) {
    // NaN or an infinity would otherwise end up in the layer's timings.
    double v = config.getNumber(key, def);
    if (std::isfinite(v)) return v;
    eng::Log::error(std::string("ads: \"") + key + "\" must be a finite number; using the default");
    return def;
}
}  // namespace

MediationConfig AdsSystem::configFor(eng::Engine& engine) {
    const eng::Config& config = engine.config();
    MediationConfig m;
    // An explicit path wins over the assets folder; with neither, inventoryPath keeps its default.
    const std::string inventory = config.getString("ads.inventory");
    if (!inventory.empty())
        m.inventoryPath = inventory;
    else if (!engine.options().assetsDir.empty())
        m.inventoryPath = engine.options().assetsDir / "ads" / "inventory.json";
    const double seed = number(config, "ads.seed", 1.0);
    // The upper bound lies just below 2^64, so the cast cannot overflow. A negative or larger seed
    // becomes 1, and a fraction is cut off: 3.7 gives 3.
    m.seed = seed >= 0 && seed < 1.8e19 ? static_cast<uint64_t>(seed) : 1;
    m.timings.loadSeconds = number(config, "ads.loadSeconds", m.timings.loadSeconds);
    m.timings.retrySeconds = number(config, "ads.retrySeconds", m.timings.retrySeconds);
    m.timings.bannerIntervalSeconds = number(config, "ads.bannerInterval", m.timings.bannerIntervalSeconds);
    m.timings.fullScreenCapSeconds = number(config, "ads.fullScreenCap", kDefaultFullScreenCap);
    // A key that is present replaces the default list rather than adding to it.
    const std::string quiet =
        config.has("ads.quietPlacements") ? config.getString("ads.quietPlacements") : kDefaultQuietPlacements;
    // For "Pause, Menu" the first pass takes 0 to 5 and moves to 6; the second finds no comma,
    // takes the rest up to 11 and sets at to 12, which ends the loop.
    for (size_t at = 0; at <= quiet.size();) {
        const size_t end = std::min(quiet.find(',', at), quiet.size());
        std::string name = quiet.substr(at, end - at);
        // A name of blanks only is emptied here, and the next erase then starts at 0, as npos + 1
        // wraps round.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) m.timings.quietPlacements.push_back(name);
        at = end + 1;
    }
    return m;
}

AdsSystem::AdsSystem() : mediation_(std::make_unique<Mediation>(configFor(eng::engine()))) {
    Mediation::setShared(mediation_.get());
    eng::engine().system<AdOverlay>();  // the window shows the ad through it
}

AdsSystem::~AdsSystem() = default;  // the Mediation withdraws itself from shared()

void AdsSystem::beginFrame(eng::Engine& engine) {
    mediation_->tick(engine.time().unscaledDeltaTime);
}

}  // namespace ads
