/*
 * Loads the game's layer table once and translates between layer names and numbers. The
 * constructor reads and checks the file, then fills entries_, which both lookups search in order.
 * The free functions reach the table through the running engine and fall back to "unknown" when
 * there is none.
 */
#include "platform/physics/Layers.h"

#include "platform/engine/Log.h"

namespace phys {

void LayerNames::Entry::bind(eng::RecordBinder<Entry>& b) {
    b.field("layer", &Entry::layer);
    b.field("name", &Entry::name);
    b.field("about", &Entry::about);
}

void LayerNames::Table::bind(eng::RecordBinder<Table>& b) {
    b.field("about", &Table::about);
    b.field("layers", &Table::layers);
    b.field("shotsPassThrough", &Table::shotsPassThrough);
}

LayerNames::LayerNames() {
    const auto file = eng::engine().options().assetsDir / "physics" / "layers.json";
    Table table;
    std::string err;
    if (!eng::recordFromFile(file, table, err)) {
        eng::Log::error("physics layers: " + err);
        return;
    }
    for (size_t i = 0; i < table.layers.size(); ++i) {
        const Entry& e = table.layers[i];
        // One bad element rejects the whole table: the return comes before entries_ is filled, so
        // no name resolves.
        if (e.layer < 0 || e.layer >= kLayerCount || e.name.empty()) {
            eng::Log::error("physics layers: \"" + file.string() + "\": layers: element " +
                            std::to_string(i) + ": needs a name and a layer from 0 to " +
                            std::to_string(kLayerCount - 1));
            return;
        }
    }
    // Must come before the loop below, because layer() searches entries_.
    entries_ = std::move(table.layers);
    for (const std::string& n : table.shotsPassThrough) {
        const int l = layer(n);
        // An unknown name here costs only its own bit, and the rest of the list still counts.
        if (l < 0) {
            eng::Log::error("physics layers: \"" + file.string() + "\": shotsPassThrough: no layer \"" + n +
                            "\"");
            continue;
        }
        shotsPassThrough_ |= layerBit(l);
    }
}

int LayerNames::layer(std::string_view name) const {
    // With a duplicate name the first entry wins.
    for (const Entry& e : entries_)
        if (e.name == name) return e.layer;
    return -1;
}

std::string_view LayerNames::name(int layer) const {
    // The view points into entries_, so it must not outlive the table.
    for (const Entry& e : entries_)
        if (e.layer == layer) return e.name;
    return {};
}

int nameToLayer(std::string_view name) {
    return eng::Engine::exists() ? LayerNames::of(eng::engine()).layer(name) : -1;
}

std::string_view layerToName(int layer) {
    return eng::Engine::exists() ? LayerNames::of(eng::engine()).name(layer) : std::string_view{};
}

uint32_t layerMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    // An unknown name gives -1, which layerBit() turns into 0. Names on layers 3 and 5 give 8 | 32
    // = 40.
    for (std::string_view n : names) m |= layerBit(nameToLayer(n));
    return m;
}

}  // namespace phys
