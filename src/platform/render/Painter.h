#pragma once
// Two-dimensional drawing over the finished 3D view, in screen pixels from the top-left corner:
// what full-screen overlays (the fader, the ad overlay, a blood overlay, rain) draw with. The
// window draws through Dear ImGui; headless runs and tests use RecordingPainter.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Texture.h"
#include "platform/engine/Math.h"

namespace render {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    // Size of the screen in pixels.
    virtual eng::vec2 size() const = 0;
    virtual void fillRect(const Rect& r, const eng::Color& c) = 0;
    // Draws the part `uv` (u0, v0, u1, v1 from the top-left) of the texture into `r`, tinted.
    virtual void image(const Rect& r, const std::shared_ptr<assets::Texture>& texture, const eng::vec4& uv,
                       const eng::Color& tint) = 0;
    virtual void line(eng::vec2 from, eng::vec2 to, const eng::Color& c, float thickness) = 0;
    // Text with its top-left corner at `at`; `pixelSize` is the height of a line.
    virtual void text(eng::vec2 at, std::string_view s, float pixelSize, const eng::Color& c) = 0;

    void image(const Rect& r, const std::shared_ptr<assets::Texture>& texture, const eng::Color& tint = {}) {
        image(r, texture, {0, 0, 1, 1}, tint);
    }
    void sprite(const Rect& r, const assets::Sprite& s, const eng::Color& tint = {}) {
        image(r, s.texture, s.uv(), tint);
    }
    Rect screen() const { return {0, 0, size().x, size().y}; }
};

// Keeps every call as a command, for tests and for headless frames.
class RecordingPainter : public Painter {
public:
    enum class Kind { FillRect, Image, Line, Text };
    struct Command {
        Kind kind = Kind::FillRect;
        Rect rect;
        eng::Color color;
        std::shared_ptr<assets::Texture> texture;
        eng::vec4 uv{0, 0, 1, 1};
        eng::vec2 from{0, 0}, to{0, 0};
        float size = 0;
        std::string text;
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
    void line(eng::vec2 a, eng::vec2 b, const eng::Color& c, float thickness) override {
        Command& cmd = add(Kind::Line, c);
        cmd.from = a;
        cmd.to = b;
        cmd.size = thickness;
    }
    void text(eng::vec2 at, std::string_view s, float px, const eng::Color& c) override {
        Command& cmd = add(Kind::Text, c);
        cmd.rect = {at.x, at.y, 0, 0};
        cmd.size = px;
        cmd.text = std::string(s);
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

}  // namespace render
