#pragma once
// Images as data: textures (RGBA8 pixels) and sprites (a rectangle of a texture). The game ships
// no image files: textures are generated from the small recipes in assets/textures/ (see
// TextureRecipe.h); web images arrive as textures made in code.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace assets {

// Identity of a texture object for GPU caches: a texture freed and another made at the same
// address must not be mistaken for each other.
inline uint64_t newTextureId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
    uint64_t version = 1;       // bumped when the pixels change, so a GPU copy knows to refresh
    uint64_t id = newTextureId();

    // A texture of that size filled with one colour.
    static std::shared_ptr<Texture> make(std::string name, int width, int height,
                                         eng::Color fill = {0, 0, 0, 0});

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Pixel at (x, y) from the top-left, 0..1 per channel; transparent black outside.
    eng::Color pixel(int x, int y) const;
    void setPixel(int x, int y, const eng::Color& c);
    // Call after changing `rgba` directly.
    void touch() { ++version; }
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    // The sprite's rectangle in the texture, in pixels from the top-left corner.
    int x = 0, y = 0, width = 0, height = 0;

    // The rectangle as texture coordinates (0..1, from the top-left): u0, v0, u1, v1.
    eng::vec4 uv() const;
};

}  // namespace assets

// Loaded by name from assets/textures/; the same name gives the same shared instance for the
// life of the engine. Every texture is also a sprite of the same name covering all of it.
template <>
struct eng::AssetTraits<assets::Texture> {
    static constexpr const char* kind = "texture";
    static std::shared_ptr<assets::Texture> load(const std::string& name, std::string& err);
    static std::string nameOf(const assets::Texture& t) { return t.name; }
};

template <>
struct eng::AssetTraits<assets::Sprite> {
    static constexpr const char* kind = "sprite";
    static std::shared_ptr<assets::Sprite> load(const std::string& name, std::string& err);
    static std::string nameOf(const assets::Sprite& s) { return s.name; }
};
