#include "effects/RandomRain.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"
#include "platform/render/RainEffect.h"

namespace game {

void RandomRain::bind(eng::Binder<RandomRain>&) {}

void RandomRain::start() {
    // Drawn whether or not the effect is there, so that a seeded run draws the same sequence.
    if (eng::Random::range(0, 2) != 1) return;
    auto* rain = getComponent<render::RainEffect>();
    if (!rain) {
        eng::setupError(*this, "has no RainEffect on its object");
        return;
    }
    rain->setEnabled(true);
}

}  // namespace game
