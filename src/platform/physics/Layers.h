#pragma once
// Layers by name, and masks built from them. An object's layer (0..31, set in the scene file as a
// number) is the layer of every collider on it; ray casts and overlaps take a mask with bit i set
// for layer i. The engine knows only the default layer and "ignore raycast" (left out of the
// default mask); the game names its layers in assets/physics/layers.json, which the running
// engine reads once (LayerNames).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace phys {

namespace Layer {
constexpr int Default = 0;
constexpr int IgnoreRaycast = kIgnoreRaycastLayer;
}  // namespace Layer

// The game's layer table, read from the running engine's assets/physics/layers.json when first
// asked for. A file that is missing or bad is one error line, and every name is then unknown.
class LayerNames : public eng::Subsystem {
public:
    LayerNames();
    static LayerNames& of(eng::Engine& e) { return e.system<LayerNames>(); }

    int layer(std::string_view name) const;  // -1 for a name the table does not hold
    std::string_view name(int layer) const;  // the layer's first name; empty for an unnamed one
    uint32_t shotsPassThrough() const { return shotsPassThrough_; }  // mask

    // The file's form.
    struct Entry {
        int layer = -1;
        std::string name;
        std::string about;
        static void bind(eng::RecordBinder<Entry>& b);
    };
    struct Table {
        std::string about;
        std::vector<Entry> layers;
        std::vector<std::string> shotsPassThrough;
        static void bind(eng::RecordBinder<Table>& b);
    };

private:
    std::vector<Entry> entries_;
    uint32_t shotsPassThrough_ = 0;
};

// The running engine's table (LayerNames); without an engine every name is unknown.
int nameToLayer(std::string_view name);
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
