/*
 * Turns the painter's calls into Dear ImGui draw list commands, converting colours and points on
 * the way. Textured calls first ask idOf() for an ImGui texture; when it gives null they fall back
 * to an untextured shape in the tint colour. Most calls use ImGui's own primitives, while
 * triangles() writes vertices and indices into the list directly and so has to keep ImGui's
 * reserve-then-write order.
 */
#include "platform/render/ImGuiPainter.h"

#include <cfloat>
#include <cmath>

namespace render {

namespace {

// Clamps before scaling, so a colour above 1 cannot spill into the neighbouring channel of the
// packed value. 0.5 becomes 127.5 and rounds to 128.
ImU32 toImColor(const eng::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(eng::clamp01(v) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

ImVec2 im(eng::vec2 v) {
    return {v.x, v.y};
}

}  // namespace

ImTextureID ImGuiPainter::idOf(const std::shared_ptr<assets::Texture>& t) const {
    return t && textureId_ ? textureId_(*t) : nullptr;
}

ImFont* ImGuiPainter::font() const {
    return font_ ? font_ : ImGui::GetFont();
}

void ImGuiPainter::fillRect(const paint::Rect& r, const eng::Color& c) {
    list_->AddRectFilled({r.x, r.y}, {r.xMax(), r.yMax()}, toImColor(c));
}

void ImGuiPainter::image(const paint::Rect& r, const std::shared_ptr<assets::Texture>& t, const eng::vec4& uv,
                         const eng::Color& tint) {
    ImTextureID id = idOf(t);
    if (!id) return fillRect(r, tint);
    list_->AddImage(id, {r.x, r.y}, {r.xMax(), r.yMax()}, {uv.x, uv.y}, {uv.z, uv.w}, toImColor(tint));
}

void ImGuiPainter::quad(const eng::vec2 (&p)[4], const eng::Color& c) {
    list_->AddQuadFilled(im(p[0]), im(p[1]), im(p[2]), im(p[3]), toImColor(c));
}

void ImGuiPainter::imageQuad(const std::shared_ptr<assets::Texture>& t, const paint::Vertex (&v)[4],
                             const eng::Color& tint) {
    ImTextureID id = idOf(t);
    if (!id) {
        const eng::vec2 corners[4] = {v[0].pos, v[1].pos, v[2].pos, v[3].pos};
        return quad(corners, tint);
    }
    list_->AddImageQuad(id, im(v[0].pos), im(v[1].pos), im(v[2].pos), im(v[3].pos), im(v[0].uv), im(v[1].uv),
                        im(v[2].uv), im(v[3].uv), toImColor(tint));
}

void ImGuiPainter::triangles(const std::shared_ptr<assets::Texture>& t,
                             const std::vector<paint::Vertex>& vertices, const std::vector<uint32_t>& indices,
                             const eng::Color& tint) {
    if (vertices.empty() || indices.size() < 3) return;
    for (uint32_t i : indices)
        if (i >= vertices.size()) return;  // a corner that is not there: draw nothing rather than garbage
    ImTextureID id = idOf(t);
    const ImU32 col = toImColor(tint);
    // Without a texture the triangles take the atlas's white pixel, the way ImGui fills shapes.
    const ImVec2 white = font()->ContainerAtlas->TexUvWhitePixel;
    // Comes before PrimReserve, because a texture change can start a new draw command and the
    // reserved indices are counted on the current one.
    if (id) list_->PushTextureID(id);
    // Drops an incomplete last triangle: 7 indices give 6. The number reserved must equal the
    // number written below.
    const int idx = static_cast<int>(indices.size() - indices.size() % 3);
    list_->PrimReserve(idx, static_cast<int>(vertices.size()));
    // Read after PrimReserve, which may restart the numbering for a large mesh, and before
    // PrimWriteVtx, which advances it.
    const ImDrawIdx base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    for (const paint::Vertex& v : vertices) list_->PrimWriteVtx(im(v.pos), id ? im(v.uv) : white, col);
    for (int i = 0; i < idx; ++i) list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + indices[i]));
    if (id) list_->PopTextureID();
}

void ImGuiPainter::line(eng::vec2 a, eng::vec2 b, const eng::Color& c, float thickness) {
    list_->AddLine(im(a), im(b), toImColor(c), thickness);
}

void ImGuiPainter::text(eng::vec2 at, std::string_view s, float px, const eng::Color& c) {
    list_->AddText(font(), px, im(at), toImColor(c), s.data(), s.data() + s.size());
}

// FLT_MAX and a wrap width of 0 leave the text unbroken; with line breaks in it the widest line
// counts.
float ImGuiPainter::measureText(std::string_view s, float px) const {
    return font()->CalcTextSizeA(px, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
}

}  // namespace render
