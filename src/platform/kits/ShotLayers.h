#pragma once
// The layers the weapons strike unless a scene says otherwise: everything a default ray sees except
// the player's own capsule and the weapon models held in front of the camera.
#include <cstdint>
#include <vector>

#include "platform/physics/Layers.h"

namespace kits {

inline constexpr uint32_t kShotLayers =
    phys::kDefaultRaycastLayers & ~phys::layerBit(phys::Layer::Player) & ~phys::layerBit(phys::Layer::Weapon);

// The mask of a weapon's `hitLayers` field: those layers, or kShotLayers when the list is empty.
inline uint32_t shotLayerMask(const std::vector<int>& layers) {
    if (layers.empty()) return kShotLayers;
    uint32_t m = 0;
    for (int l : layers) m |= phys::layerBit(l);
    return m;
}

}  // namespace kits
