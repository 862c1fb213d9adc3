#pragma once
// A material: a colour and textures by property name ("_MainTex" is the one the renderer draws).
// Materials are shared: every renderer that names the same material holds the same instance, so
// a texture set on it shows on all of them at once (how gun skins are applied).
//
// assets/materials/*.json:
//   { "materials": {
//       "Gun_AssaultRifle": { "color": "#ffffff", "_MainTex": "GunSkin_AssaultRifle_0" },
//       "Grass": { "color": [1, 1, 1], "_MainTex": "grass", "tiling": [40, 40] },
//       "Sky":   { "color": "#9cc7ee", "unlit": true } } }
// Keys: "color" (default white), "_MainTex" or any other "_Name" texture property (a texture
// name), "tiling" ([u, v] repeats of the main texture, default [1, 1]), "unlit" (drawn without
// light or fog, default false).
#include <map>
#include <memory>
#include <string>

#include "platform/assets/Texture.h"
#include "platform/engine/Reflection.h"

namespace assets {

class Material {
public:
    static inline const std::string kMainTex = "_MainTex";

    explicit Material(std::string name = "Material") : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    const eng::Color& color() const { return color_; }
    void setColor(const eng::Color& c) {
        color_ = c;
        ++version_;
    }

    // Textures by property name; an unknown property reads as empty.
    std::shared_ptr<Texture> texture(const std::string& property) const;
    void setTexture(const std::string& property, std::shared_ptr<Texture> texture);
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }

    std::shared_ptr<Texture> mainTexture() const { return texture(kMainTex); }

    eng::vec2 tiling() const { return tiling_; }
    void setTiling(eng::vec2 t) {
        tiling_ = t;
        ++version_;
    }
    bool unlit() const { return unlit_; }
    void setUnlit(bool u) {
        unlit_ = u;
        ++version_;
    }

    // Bumped on every change (tests and caches watch it).
    uint64_t version() const { return version_; }

    // A separate copy with the same values (named "<name> (Instance)"), for a renderer that wants
    // its own.
    std::shared_ptr<Material> clone() const;

private:
    std::string name_;
    eng::Color color_{1, 1, 1, 1};
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    eng::vec2 tiling_{1, 1};
    bool unlit_ = false;
    uint64_t version_ = 1;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace assets

// Loaded by name from assets/materials/; the same name gives the same instance for the life of
// the engine.
template <>
struct eng::AssetTraits<assets::Material> {
    static constexpr const char* kind = "material";
    static std::shared_ptr<assets::Material> load(const std::string& name, std::string& err);
    static std::string nameOf(const assets::Material& m) { return m.name(); }
};
