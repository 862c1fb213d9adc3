/*
 * Pixel access for RGBA8 textures, the mapping of a sprite's rectangle to texture coordinates, and
 * the hooks that find both by name. Colours are floats outside and bytes inside, converted on each
 * read and write. Both directions check the position and the buffer length first, so a texture
 * that has a size but no pixels reads as transparent black and ignores writes. The two load
 * functions need a running engine and pass the name on to the asset library.
 */
#include "platform/assets/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/AssetLibrary.h"

namespace assets {

std::shared_ptr<Texture> Texture::make(std::string name, int width, int height, eng::Color fill) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = std::max(0, width);
    t->height = std::max(0, height);
    // Widened to size_t before multiplying, so that the byte count is not computed in int.
    t->rgba.resize(static_cast<size_t>(t->width) * t->height * 4);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) t->setPixel(x, y, fill);
    return t;
}

eng::Color Texture::pixel(int x, int y) const {
    if (!inside(x, y) || rgba.size() < static_cast<size_t>(width) * height * 4) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, const eng::Color& c) {
    if (!inside(x, y) || rgba.size() < static_cast<size_t>(width) * height * 4) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    // Rounds to the nearest byte after clamping: 0.5 gives 127.5 and is stored as 128, 1.7 is
    // stored as 255.
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    p[0] = to8(c.r);
    p[1] = to8(c.g);
    p[2] = to8(c.b);
    p[3] = to8(c.a);
    ++version;
}

eng::vec4 Sprite::uv() const {
    // Without a usable texture the whole 0..1 square is returned, which also avoids dividing by
    // zero.
    if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    return {x / w, y / h, (x + width) / w, (y + height) / h};
}

}  // namespace assets

std::shared_ptr<assets::Texture> eng::AssetTraits<assets::Texture>::load(const std::string& name,
                                                                         std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to load texture \"" + name + "\" for", nullptr;
    return assets::library().texture(name, err);
}

std::shared_ptr<assets::Sprite> eng::AssetTraits<assets::Sprite>::load(const std::string& name,
                                                                       std::string& err) {
    if (!eng::Engine::exists()) return err = "no engine to load sprite \"" + name + "\" for", nullptr;
    return assets::library().sprite(name, err);
}
