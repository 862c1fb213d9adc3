#pragma once
// The layers the weapons strike unless a scene says otherwise: everything a default ray sees except
// the layers the game's layer table lets shots pass through (assets/physics/layers.json: the
// player's own capsule and the weapon models held in front of the camera).
#include <cstdint>
#include <vector>

#include "platform/physics/Layers.h"

namespace kits {

inline uint32_t defaultShotLayers() {
    const uint32_t through =
        eng::Engine::exists() ? phys::LayerNames::of(eng::engine()).shotsPassThrough() : 0u;
    return phys::kDefaultRaycastLayers & ~through;
}

// The mask of a weapon's `hitLayers` field: those layers, or defaultShotLayers() when the list is
// empty.
inline uint32_t shotLayerMask(const std::vector<int>& layers) {
    if (layers.empty()) return defaultShotLayers();
    uint32_t m = 0;
    for (int l : layers) m |= phys::layerBit(l);
    return m;
}

}  // namespace kits
