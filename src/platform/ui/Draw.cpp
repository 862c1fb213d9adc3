#include "platform/ui/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiFrame.h"

namespace ui {

namespace {

ImU32 toImColor(const eng::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(eng::clamp01(v) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

struct Painter {
    ImDrawList* list;
    ImFont* font;
    const DrawTarget& target;

    // A convex fan around `center`: positions and matching texture coordinates.
    void fan(ImTextureID tex, ImVec2 center, ImVec2 centerUv, const std::vector<ImVec2>& pts,
             const std::vector<ImVec2>& uvs, ImU32 col) {
        if (pts.size() < 2) return;
        if (tex) list->PushTextureID(tex);
        const int tris = static_cast<int>(pts.size()) - 1;
        list->PrimReserve(tris * 3, static_cast<int>(pts.size()) + 1);
        const ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
        list->PrimWriteVtx(center, centerUv, col);
        for (size_t i = 0; i < pts.size(); ++i) list->PrimWriteVtx(pts[i], uvs[i], col);
        for (int i = 0; i < tris; ++i) {
            list->PrimWriteIdx(base);
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
        }
        if (tex) list->PopTextureID();
    }

    void image(const DrawItem& item) {
        const Image& img = *item.image;
        if (item.color.a <= 0.0f) return;
        const ImU32 col = toImColor(item.color);
        Rect r = item.rect;
        const assets::Sprite* sprite = img.activeSprite().get();
        ImTextureID tex = nullptr;
        ImVec2 uv0(0, 0), uv1(1, 1);
        if (sprite && sprite->texture && target.textureId) {
            tex = target.textureId(*sprite->texture);
            if (tex && sprite->width > 0 && sprite->height > 0) {  // else the whole texture
                const eng::vec4 uv = sprite->uv();
                uv0 = ImVec2(uv.x, uv.y);
                uv1 = ImVec2(uv.z, uv.w);
            }
            if (img.preserveAspect && sprite->width > 0 && sprite->height > 0 && r.width > 0 &&
                r.height > 0) {
                const float aspect = static_cast<float>(sprite->width) / sprite->height;
                if (r.width / r.height > aspect) {
                    const float w = r.height * aspect;
                    r.x += (r.width - w) * 0.5f;
                    r.width = w;
                } else {
                    const float h = r.width / aspect;
                    r.y += (r.height - h) * 0.5f;
                    r.height = h;
                }
            }
        }
        if (!tex) uv0 = uv1 = font->ContainerAtlas->TexUvWhitePixel;  // a plain rectangle

        float x0 = r.x, y0 = r.y, x1 = r.xMax(), y1 = r.yMax();
        float u0 = uv0.x, v0 = uv0.y, u1 = uv1.x, v1 = uv1.y;
        if (img.type == ImageType::Filled) {
            const float f = img.fillAmount();
            if (f <= 0.0f) return;
            if (img.fillMethod == FillMethod::Radial360) {
                if (f < 1.0f) return radial(img, r, uv0, uv1, tex, col, f);
            } else if (img.fillMethod == FillMethod::Horizontal) {
                if (img.fillOrigin == 1) {  // from the right
                    x0 = x1 - r.width * f;
                    u0 = u1 - (u1 - u0) * f;
                } else {
                    x1 = x0 + r.width * f;
                    u1 = u0 + (u1 - u0) * f;
                }
            } else {
                if (img.fillOrigin == 1) {  // from the top
                    y1 = y0 + r.height * f;
                    v1 = v0 + (v1 - v0) * f;
                } else {
                    y0 = y1 - r.height * f;
                    v0 = v1 - (v1 - v0) * f;
                }
            }
        }
        // A turn about the screen's axis (a spinner) turns the quad about the element's centre;
        // positive angles turn counter-clockwise, as they do in the scene.
        const float roll = eng::quatToEuler(img.transform().rotation()).z;
        if (std::abs(std::remainder(roll, 360.0f)) > 0.01f) {
            const float a = glm::radians(roll), c = std::cos(a), sn = std::sin(a);
            const eng::vec2 mid = r.center();
            auto turn = [&](float x, float y) {
                const float dx = x - mid.x, dy = y - mid.y;
                return ImVec2(mid.x + dx * c + dy * sn, mid.y - dx * sn + dy * c);
            };
            const ImVec2 p0 = turn(x0, y0), p1 = turn(x1, y0), p2 = turn(x1, y1), p3 = turn(x0, y1);
            if (tex)
                list->AddImageQuad(tex, p0, p1, p2, p3, ImVec2(u0, v0), ImVec2(u1, v0), ImVec2(u1, v1),
                                   ImVec2(u0, v1), col);
            else
                list->AddQuadFilled(p0, p1, p2, p3, col);
            return;
        }
        if (tex)
            list->AddImage(tex, ImVec2(x0, y0), ImVec2(x1, y1), ImVec2(u0, v0), ImVec2(u1, v1), col);
        else
            list->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), col);
    }

    // A pie slice sweeping from the top (clockwise unless told otherwise) over `f` of a turn,
    // its edge on the rectangle's border.
    void radial(const Image& img, const Rect& r, ImVec2 uv0, ImVec2 uv1, ImTextureID tex, ImU32 col,
                float f) {
        const float sweep = f * 360.0f;
        std::vector<float> angles;
        for (float a = 0; a < sweep; a += 7.5f) angles.push_back(a);
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
            if (corner < sweep) angles.push_back(corner);
        angles.push_back(sweep);
        std::sort(angles.begin(), angles.end());
        std::vector<ImVec2> pts, uvs;
        const eng::vec2 c = r.center();
        for (float a : angles) {
            const float rad = glm::radians(img.fillClockwise ? a : -a);
            float dx = std::sin(rad), dy = -std::cos(rad);  // 0 degrees points up, screen y down
            const float m = std::max(std::abs(dx), std::abs(dy));
            dx /= m;
            dy /= m;  // onto the unit square's border
            const float sx = 0.5f + dx * 0.5f, sy = 0.5f + dy * 0.5f;
            pts.emplace_back(r.x + sx * r.width, r.y + sy * r.height);
            uvs.emplace_back(uv0.x + (uv1.x - uv0.x) * sx, uv0.y + (uv1.y - uv0.y) * sy);
        }
        fan(tex, ImVec2(c.x, c.y), ImVec2((uv0.x + uv1.x) * 0.5f, (uv0.y + uv1.y) * 0.5f), pts, uvs, col);
    }

    void text(const std::string& s, const Rect& r, const RunStyle& style, bool rich, TextAnchor align,
              bool wrap, float sizeScale) {
        if (s.empty()) return;
        const auto runs = parseRichText(s, style, rich, sizeScale);
        const MeasureFn measure = [this](std::string_view t, float size) {
            return font->CalcTextSizeA(size, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
        };
        for (const PlacedRun& p : layoutText(runs, r, align, wrap, measure)) {
            if (p.color.a <= 0.0f) continue;
            const ImU32 col = toImColor(p.color);
            const char* b = p.text.data();
            const char* e = b + p.text.size();
            list->AddText(font, p.size, ImVec2(p.x, p.y), col, b, e);
            // No bold face in the atlas: a second pass a hair to the right thickens the strokes.
            if (p.bold)
                list->AddText(font, p.size, ImVec2(p.x + std::max(1.0f, p.size / 24.0f), p.y), col, b, e);
        }
    }
};

bool isBold(FontStyle s) {
    return s == FontStyle::Bold || s == FontStyle::BoldAndItalic;
}
bool isItalic(FontStyle s) {
    return s == FontStyle::Italic || s == FontStyle::BoldAndItalic;
}

}  // namespace

void draw(eng::Engine& e, const DrawTarget& target) {
    if (!target.drawList) return;
    ImFont* font = target.font ? target.font : ImGui::GetFont();
    if (!font) return;
    Gui& gui = Gui::of(e);
    if (target.screenWidth > 0 && target.screenHeight > 0)
        gui.setScreenSize(target.screenWidth, target.screenHeight);

    Painter p{target.drawList, font, target};
    const UiFrame frame = buildFrame(e);
    for (const DrawItem& item : frame.items) {
        if (item.image) {
            p.image(item);
        } else if (item.text) {
            const Text& t = *item.text;
            RunStyle style{item.color, static_cast<float>(t.fontSize) * item.scaleFactor, isBold(t.fontStyle),
                           isItalic(t.fontStyle)};
            p.text(t.text, item.rect, style, t.richText, t.alignment, t.wordWrap, item.scaleFactor);
        }
    }
    for (const GuiLabel& l : gui.labels()) {
        RunStyle style{l.color, static_cast<float>(l.fontSize), isBold(l.fontStyle), isItalic(l.fontStyle)};
        p.text(l.text, l.rect, style, l.richText, l.alignment, l.wordWrap, 1.0f);
    }
}

}  // namespace ui
