#pragma once
// Two-dimensional drawing in screen pixels from the top-left corner, y down: what the user
// interface and the full-screen overlays (the fader, the ad overlay, a blood overlay, rain) draw
// with. The window implements it over Dear ImGui; headless runs and tests use RecordingPainter.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Texture.h"
#include "platform/engine/Math.h"

namespace paint {

// A screen rectangle in pixels, measured from the top-left corner of the screen, y down.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    eng::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open, so that two rectangles side by side never both contain a point on their edge.
    bool contains(eng::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// A corner of a quad or triangle: its screen position and its place in the texture.
struct Vertex {
    eng::vec2 pos{0, 0};
    eng::vec2 uv{0, 0};
};

class Painter {
public:
    virtual ~Painter() = default;
    // Size of the screen in pixels.
    virtual eng::vec2 size() const = 0;
    virtual void fillRect(const Rect& r, const eng::Color& c) = 0;
    // Draws the part `uv` (u0, v0, u1, v1 from the top-left) of the texture into `r`, tinted. A
    // texture with no copy on the screen's side (or none) draws a plain rectangle of the tint.
    virtual void image(const Rect& r, const std::shared_ptr<assets::Texture>& texture, const eng::vec4& uv,
                       const eng::Color& tint) = 0;
    // Any four corners in order round the quad: a turned rectangle, filled with one colour.
    virtual void quad(const eng::vec2 (&corners)[4], const eng::Color& c) = 0;
    // A textured quad, each corner with its own texture coordinates; a texture that cannot be
    // drawn fills the quad with the tint.
    virtual void imageQuad(const std::shared_ptr<assets::Texture>& texture, const Vertex (&corners)[4],
                           const eng::Color& tint) = 0;
    // Triangles over `vertices` (three indices each), tinted; a texture that cannot be drawn (or
    // none) fills them with the tint and ignores the texture coordinates.
    virtual void triangles(const std::shared_ptr<assets::Texture>& texture,
                           const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                           const eng::Color& tint) = 0;
    virtual void line(eng::vec2 from, eng::vec2 to, const eng::Color& c, float thickness) = 0;
    // Text with its top-left corner at `at`; `pixelSize` is the height of a line.
    virtual void text(eng::vec2 at, std::string_view s, float pixelSize, const eng::Color& c) = 0;
    // How wide `s` is drawn on one line at `pixelSize`.
    virtual float measureText(std::string_view s, float pixelSize) const = 0;

    void image(const Rect& r, const std::shared_ptr<assets::Texture>& texture, const eng::Color& tint = {}) {
        image(r, texture, {0, 0, 1, 1}, tint);
    }
    void sprite(const Rect& r, const assets::Sprite& s, const eng::Color& tint = {}) {
        image(r, s.texture, s.uv(), tint);
    }
    Rect screen() const { return {0, 0, size().x, size().y}; }
};

// Keeps every call as a command, for tests and for headless frames. Text is measured as if every
// character (UTF-8 code point) were half as wide as the line is high.
class RecordingPainter : public Painter {
public:
    enum class Kind { FillRect, Image, Quad, ImageQuad, Triangles, Line, Text };
    struct Command {
        Kind kind = Kind::FillRect;
        Rect rect;
        eng::Color color;
        std::shared_ptr<assets::Texture> texture;
        eng::vec4 uv{0, 0, 1, 1};
        eng::vec2 from{0, 0}, to{0, 0};
        float size = 0;
        std::string text;
        std::vector<Vertex> vertices;   // a quad's four corners, or the triangles' vertices
        std::vector<uint32_t> indices;  // the triangles'
    };

    explicit RecordingPainter(eng::vec2 screenSize = {1280, 720}) : size_(screenSize) {}
    eng::vec2 size() const override { return size_; }
    void fillRect(const Rect& r, const eng::Color& c) override {
        Command& cmd = add(Kind::FillRect, c);
        cmd.rect = r;
    }
    void image(const Rect& r, const std::shared_ptr<assets::Texture>& t, const eng::vec4& uv,
               const eng::Color& c) override {
        Command& cmd = add(Kind::Image, c);
        cmd.rect = r;
        cmd.texture = t;
        cmd.uv = uv;
    }
    void quad(const eng::vec2 (&corners)[4], const eng::Color& c) override {
        Command& cmd = add(Kind::Quad, c);
        for (const eng::vec2& p : corners) cmd.vertices.push_back({p, {0, 0}});
    }
    void imageQuad(const std::shared_ptr<assets::Texture>& t, const Vertex (&corners)[4],
                   const eng::Color& c) override {
        Command& cmd = add(Kind::ImageQuad, c);
        cmd.texture = t;
        cmd.vertices.assign(std::begin(corners), std::end(corners));
    }
    void triangles(const std::shared_ptr<assets::Texture>& t, const std::vector<Vertex>& vertices,
                   const std::vector<uint32_t>& indices, const eng::Color& c) override {
        Command& cmd = add(Kind::Triangles, c);
        cmd.texture = t;
        cmd.vertices = vertices;
        cmd.indices = indices;
    }
    void line(eng::vec2 a, eng::vec2 b, const eng::Color& c, float thickness) override {
        Command& cmd = add(Kind::Line, c);
        cmd.from = a;
        cmd.to = b;
        cmd.size = thickness;
    }
    void text(eng::vec2 at, std::string_view s, float px, const eng::Color& c) override {
        Command& cmd = add(Kind::Text, c);
        cmd.rect = {at.x, at.y, measureText(s, px), px};
        cmd.size = px;
        cmd.text = std::string(s);
    }
    float measureText(std::string_view s, float px) const override {
        size_t chars = 0;
        for (unsigned char ch : s)
            if ((ch & 0xC0) != 0x80) ++chars;  // continuation bytes belong to the character before
        return static_cast<float>(chars) * px * 0.5f;
    }

    std::vector<Command> commands;

private:
    Command& add(Kind k, const eng::Color& c) {
        commands.emplace_back();
        commands.back().kind = k;
        commands.back().color = c;
        return commands.back();
    }
    eng::vec2 size_;
};

}  // namespace paint
