/*
 * Reads live state on every call and caches nothing: stopped time, a shown dialog or a full-screen
 * ad is enough alone.
 */
#include "platform/kits/PlayHold.h"

#include "platform/ads/Mediation.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderWorld.h"

namespace kits {

bool weaponsHeld() {
    if (eng::Time::timeScale() <= 0.0f) return true;
    if (eng::engine().system<render::RenderWorld>().dialogShown()) return true;
    const ads::Mediation* m = ads::Mediation::shared();
    return m && m->fullScreenAd().showing;
}

}  // namespace kits
