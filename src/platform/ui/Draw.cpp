/*
 * Paints the user interface for one frame. draw() gives the Gui the painter's size, has buildFrame
 * produce a flat list of items, and sends each one through a Drawer as an image or a text; the
 * Gui's labels follow. Images are narrowed in steps: fitted to the sprite's aspect, cut to the
 * fill amount, then turned. Texts are parsed into styled runs, laid out, and drawn run by run.
 */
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

using paint::Vertex;

// Holds the painter by reference, so it must not outlive the draw() call that makes it.
struct Drawer {
    paint::Painter& painter;

    void image(const DrawItem& item) {
        const Image& img = *item.image;
        if (item.color.a <= 0.0f) return;
        const eng::Color& col = item.color;
        Rect r = item.rect;
        const assets::Sprite* sprite = img.activeSprite().get();
        // The painter draws a plain rectangle of the colour when there is no texture to show.
        const std::shared_ptr<assets::Texture> tex = sprite ? sprite->texture : nullptr;
        eng::vec2 uv0(0, 0), uv1(1, 1);
        if (tex) {
            if (sprite->width > 0 && sprite->height > 0) {  // else the whole texture
                const eng::vec4 uv = sprite->uv();
                uv0 = {uv.x, uv.y};
                uv1 = {uv.z, uv.w};
            }
            if (img.preserveAspect && sprite->width > 0 && sprite->height > 0 && r.width > 0 &&
                r.height > 0) {
                const float aspect = static_cast<float>(sprite->width) / sprite->height;
                // Fits the sprite inside the rectangle and centres it. A 200x100 sprite (aspect 2)
                // in a 300x100 rectangle becomes 200 wide and moves right by 50; in a 200x200 one
                // it becomes 100 high and moves down by 50.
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

        float x0 = r.x, y0 = r.y, x1 = r.xMax(), y1 = r.yMax();
        float u0 = uv0.x, v0 = uv0.y, u1 = uv1.x, v1 = uv1.y;
        if (img.type == ImageType::Filled) {
            const float f = img.fillAmount();
            if (f <= 0.0f) return;
            if (img.fillMethod == FillMethod::Radial360) {
                // A full circle needs no fan and goes on to the ordinary rectangle below.
                if (f < 1.0f) return radial(img, r, uv0, uv1, tex, col, f);
            } else if (img.fillMethod == FillMethod::Horizontal) {
                // Position and texture coordinates are cut by the same fraction, so the picture is
                // uncovered rather than squeezed. With x from 100 to 300 and f 0.25, filling from
                // the right leaves 250 to 300 and, for u from 0 to 1, the part from 0.75 to 1.
                if (img.fillOrigin == 1) {  // from the right
                    x0 = x1 - r.width * f;
                    u0 = u1 - (u1 - u0) * f;
                } else {
                    x1 = x0 + r.width * f;
                    u1 = u0 + (u1 - u0) * f;
                }
            } else {
                // Screen y grows downward, so filling from the top moves y1, and filling from the
                // bottom moves y0.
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
        // The remainder lies between -180 and 180, so whole turns such as 360 or 720 count as no
        // roll and take the plain rectangle path.
        if (std::abs(std::remainder(roll, 360.0f)) > 0.01f) {
            const float a = glm::radians(roll), c = std::cos(a), sn = std::sin(a);
            const eng::vec2 mid = r.center();
            auto turn = [&](float x, float y) {
                const float dx = x - mid.x, dy = y - mid.y;
                // The signs allow for y growing downward: at 90 degrees a point 10 to the right of
                // the centre lands 10 above it, which is counter-clockwise on screen.
                return eng::vec2(mid.x + dx * c + dy * sn, mid.y - dx * sn + dy * c);
            };
            const Vertex q[4] = {{turn(x0, y0), {u0, v0}},
                                 {turn(x1, y0), {u1, v0}},
                                 {turn(x1, y1), {u1, v1}},
                                 {turn(x0, y1), {u0, v1}}};
            if (tex) {
                painter.imageQuad(tex, q, col);
            } else {
                const eng::vec2 corners[4] = {q[0].pos, q[1].pos, q[2].pos, q[3].pos};
                painter.quad(corners, col);
            }
            return;
        }
        const Rect drawn{x0, y0, x1 - x0, y1 - y0};
        if (tex)
            painter.image(drawn, tex, {u0, v0, u1, v1}, col);
        else
            painter.fillRect(drawn, col);
    }

    // A pie slice sweeping from the top (clockwise unless told otherwise) over `f` of a turn,
    // its edge on the rectangle's border: a fan of triangles round the centre.
    void radial(const Image& img, const Rect& r, eng::vec2 uv0, eng::vec2 uv1,
                const std::shared_ptr<assets::Texture>& tex, const eng::Color& col, float f) {
        const float sweep = f * 360.0f;
        std::vector<float> angles;
        // Steps of 7.5 degrees, with the exact end angle added afterwards. For f 0.25 the sweep is
        // 90, so the steps run from 0 to 82.5 and 90 closes the slice.
        for (float a = 0; a < sweep; a += 7.5f) angles.push_back(a);
        // The rectangle's corners must be among the angles, or a triangle spanning one would cut
        // it off. An angle that occurs twice only adds a triangle without area.
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
            if (corner < sweep) angles.push_back(corner);
        angles.push_back(sweep);
        std::sort(angles.begin(), angles.end());
        std::vector<Vertex> verts;
        // Vertex 0 is the centre, shared by every triangle of the fan.
        verts.push_back({r.center(), (uv0 + uv1) * 0.5f});
        for (float a : angles) {
            const float rad = glm::radians(img.fillClockwise ? a : -a);
            float dx = std::sin(rad), dy = -std::cos(rad);  // 0 degrees points up, screen y down
            // Dividing by the larger component pushes the point from the circle out to the square.
            // At 45 degrees (0.71, -0.71) becomes (1, -1), so sx is 1 and sy is 0: the top right
            // corner. The divisor can't be zero, as sine and cosine never vanish together.
            const float m = std::max(std::abs(dx), std::abs(dy));
            dx /= m;
            dy /= m;  // onto the unit square's border
            const float sx = 0.5f + dx * 0.5f, sy = 0.5f + dy * 0.5f;
            verts.push_back({{r.x + sx * r.width, r.y + sy * r.height},
                             {uv0.x + (uv1.x - uv0.x) * sx, uv0.y + (uv1.y - uv0.y) * sy}});
        }
        if (verts.size() < 3) return;
        std::vector<uint32_t> indices;
        // Joins the centre to each pair of neighbouring border points; this relies on the angles
        // having been sorted.
        for (uint32_t i = 1; i + 1 < verts.size(); ++i) indices.insert(indices.end(), {0u, i, i + 1});
        painter.triangles(tex, verts, indices, col);
    }

    void text(const std::string& s, const Rect& r, const RunStyle& style, bool rich, TextAnchor align,
              bool wrap, float sizeScale) {
        if (s.empty()) return;
        const auto runs = parseRichText(s, style, rich, sizeScale);
        // Layout measures with the painter that draws, so line breaks and alignment agree with the
        // glyphs shown.
        const MeasureFn measure = [this](std::string_view t, float size) {
            return painter.measureText(t, size);
        };
        for (const PlacedRun& p : layoutText(runs, r, align, wrap, measure)) {
            // Transparent runs are dropped only after layout, so they still take part in placing
            // the others.
            if (p.color.a <= 0.0f) continue;
            painter.text({p.x, p.y}, p.text, p.size, p.color);
            // No bold face in the atlas: a second pass a hair to the right thickens the strokes.
            if (p.bold) painter.text({p.x + std::max(1.0f, p.size / 24.0f), p.y}, p.text, p.size, p.color);
        }
    }
};

// BoldAndItalic satisfies both this test and isItalic, so one enum value can set both style flags.
bool isBold(FontStyle s) {
    return s == FontStyle::Bold || s == FontStyle::BoldAndItalic;
}
bool isItalic(FontStyle s) {
    return s == FontStyle::Italic || s == FontStyle::BoldAndItalic;
}

}  // namespace

void draw(eng::Engine& e, paint::Painter& painter) {
    Gui& gui = Gui::of(e);
    const eng::vec2 screen = painter.size();
    // Comes before buildFrame so that the frame is built with the current size in place. An empty
    // surface leaves the Gui's earlier size as it was.
    if (screen.x > 0 && screen.y > 0)
        gui.setScreenSize(static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)));

    Drawer p{painter};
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
    // Labels are painted after the frame's items and so lie over them. Their font size is used as
    // it stands, without a canvas scale.
    for (const GuiLabel& l : gui.labels()) {
        RunStyle style{l.color, static_cast<float>(l.fontSize), isBold(l.fontStyle), isItalic(l.fontStyle)};
        p.text(l.text, l.rect, style, l.richText, l.alignment, l.wordWrap, 1.0f);
    }
}

}  // namespace ui
