#pragma once
// The window's painter: draws into a Dear ImGui draw list, in drawable pixels. Textures reach the
// screen through `textureId` (the renderer's copy of each); one without a copy is drawn as a plain
// shape of its tint.
#include <functional>

#include <imgui.h>

#include "platform/paint/Painter.h"

namespace render {

class ImGuiPainter : public paint::Painter {
public:
    using TextureIds = std::function<ImTextureID(const assets::Texture&)>;

    // `font` null: ImGui's current font.
    ImGuiPainter(ImDrawList* list, eng::vec2 size, ImFont* font, TextureIds textureId)
        : list_(list), size_(size), font_(font), textureId_(std::move(textureId)) {}

    eng::vec2 size() const override { return size_; }
    void fillRect(const paint::Rect& r, const eng::Color& c) override;
    void image(const paint::Rect& r, const std::shared_ptr<assets::Texture>& t, const eng::vec4& uv,
               const eng::Color& tint) override;
    void quad(const eng::vec2 (&corners)[4], const eng::Color& c) override;
    void imageQuad(const std::shared_ptr<assets::Texture>& t, const paint::Vertex (&corners)[4],
                   const eng::Color& tint) override;
    void triangles(const std::shared_ptr<assets::Texture>& t, const std::vector<paint::Vertex>& vertices,
                   const std::vector<uint32_t>& indices, const eng::Color& tint) override;
    void line(eng::vec2 a, eng::vec2 b, const eng::Color& c, float thickness) override;
    void text(eng::vec2 at, std::string_view s, float px, const eng::Color& c) override;
    float measureText(std::string_view s, float px) const override;

    using paint::Painter::image;

private:
    ImTextureID idOf(const std::shared_ptr<assets::Texture>& t) const;
    ImFont* font() const;

    ImDrawList* list_;
    eng::vec2 size_;
    ImFont* font_;
    TextureIds textureId_;
};

}  // namespace render
