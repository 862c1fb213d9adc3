#include "platform/physics/Layers.h"

#include <array>
#include <utility>

namespace phys {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 9> kNames{{
    {Layer::Default, "Default"},
    {Layer::TransparentFX, "TransparentFX"},
    {Layer::IgnoreRaycast, "Ignore Raycast"},
    {Layer::Water, "Water"},
    {Layer::UI, "UI"},
    {Layer::Player, "Player"},
    {Layer::Animal, "Animal"},
    {Layer::Ground, "Ground"},
    {Layer::Weapon, "Weapon"},
}};
}  // namespace

int nameToLayer(std::string_view name) {
    for (auto& [layer, n] : kNames)
        if (n == name) return layer;
    // The spelling without the space is common in code.
    if (name == "IgnoreRaycast") return Layer::IgnoreRaycast;
    return -1;
}

std::string_view layerToName(int layer) {
    for (auto& [l, n] : kNames)
        if (l == layer) return n;
    return {};
}

uint32_t layerMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (std::string_view n : names) m |= layerBit(nameToLayer(n));
    return m;
}

}  // namespace phys
