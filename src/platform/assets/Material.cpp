/*
 * Looks up and swaps a material's textures, copies materials, and passes loads by name to the live
 * engine's asset library.
 */
#include "platform/assets/Material.h"

#include "platform/assets/AssetLibrary.h"

namespace assets {

std::shared_ptr<Texture> Material::texture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::setTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    if (texture)
        textures_[property] = std::move(texture);
    else
        textures_.erase(property);
    // Counts up even when the same texture is set again or an absent one is cleared.
    ++version_;
}

std::shared_ptr<Material> Material::clone() const {
    // The copy points at the same Texture instances; only the map is its own.
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    m->version_ = 1;
    return m;
}

}  // namespace assets

std::shared_ptr<assets::Material> eng::AssetTraits<assets::Material>::load(const std::string& name,
                                                                           std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to load material \"" + name + "\" for", nullptr;
    return assets::library().material(name, err);
}
