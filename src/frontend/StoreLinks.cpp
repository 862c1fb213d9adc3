#include "frontend/StoreLinks.h"

#include "platform/engine/Config.h"
#include "state/ConfigKeys.h"

namespace game {

void StoreLinks::bind(eng::Binder<StoreLinks>& b) {
    b.field("targets", &StoreLinks::targets);
}

void StoreLinks::onEnable() {
    apply();
}

void StoreLinks::update() {
    // The settings can change while the game runs (a test, a later configuration step).
    apply();
}

void StoreLinks::apply() {
    const bool page = !eng::engine().config().getString(game::config::storePageUrl).empty();
    for (const auto& t : targets)
        if (eng::GameObject* o = t.get(); o && o->activeSelf() != page) o->setActive(page);
}

}  // namespace game
