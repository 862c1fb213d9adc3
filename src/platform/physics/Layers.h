#pragma once
// The named layers of the game's scenes and masks built from them. An object's layer (0..31, set
// in the scene file as a number) is the layer of every collider on it; ray casts and overlaps take
// a mask with bit i set for layer i.
//
//   0 Default        everything that names no layer
//   1 TransparentFX  effects (muzzle flashes, blood decals)
//   2 IgnoreRaycast  invisible to ray casts that take the default mask
//   4 Water
//   5 UI
//   8 Player         the player's controller and its trigger volume
//   9 Animal         animals and their hit zones (what bullets are meant to strike)
//  10 Ground         terrain and the walkable ground the navigation mesh is built from
//  11 Weapon         guns and their parts held in front of the camera
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/physics/PhysicsTypes.h"

namespace phys {

namespace Layer {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = kIgnoreRaycastLayer;
constexpr int Water = 4;
constexpr int UI = 5;
constexpr int Player = 8;
constexpr int Animal = 9;
constexpr int Ground = 10;
constexpr int Weapon = 11;
}  // namespace Layer

// The layer of that name, or -1 for a name the table does not hold.
int nameToLayer(std::string_view name);
// The name of a layer, or an empty view for an unnamed one.
std::string_view layerToName(int layer);

constexpr uint32_t layerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u;
}
constexpr uint32_t layerMask(std::initializer_list<int> layers) {
    uint32_t m = 0;
    for (int l : layers) m |= layerBit(l);
    return m;
}
// A mask from layer names; unknown names add nothing.
uint32_t layerMask(std::initializer_list<std::string_view> names);

}  // namespace phys
