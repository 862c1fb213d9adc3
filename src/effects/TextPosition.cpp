#include "effects/TextPosition.h"

#include "platform/engine/Random.h"
#include "platform/tween/Tween.h"

namespace game {

void TextPosition::bind(eng::Binder<TextPosition>&) {}

void TextPosition::awake() {
    // Drawn in this order, x then y then z, so that a seeded run places every text the same way.
    const int x = eng::Random::range(-kRange, kRange);
    const int y = eng::Random::range(-kRange, kRange);
    const int z = eng::Random::range(-kRange, kRange);
    RandomPos = eng::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    tween::moveLocal(gameObject(), RandomPos, kSeconds, false);
}

}  // namespace game
