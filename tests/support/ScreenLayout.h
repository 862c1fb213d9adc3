#pragma once
// What a player can see and reach on a screen of the canvases, for window tests: the controls a
// tap reaches (not those under a popup's backdrop) and the texts on top, each with the box its
// glyphs fill as measured by `measure`, so that layouts can be held to "nothing overlaps, all
// inside the safe area" at any window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Rect.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiFrame.h"

namespace test {

using Measure = std::function<float(std::string_view, float)>;

inline bool overlaps(const ui::Rect& a, const ui::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
inline bool inside(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
           inner.yMax() <= outer.yMax() + 0.5f;
}
inline bool isUnder(const eng::GameObject* o, const eng::GameObject* ancestor) {
    for (; o; o = o->parentObject())
        if (o == ancestor) return true;
    return false;
}
inline std::string pathOf(const eng::GameObject& o) {
    std::string p = o.name();
    for (const eng::GameObject* a = o.parentObject(); a; a = a->parentObject()) p = a->name() + "/" + p;
    return p;
}

struct ShownControl {
    std::string path;
    ui::Rect rect;
    const eng::GameObject* object = nullptr;
};
struct ShownText {
    std::string text, path;
    ui::Rect box;  // the glyphs
    float size = 0;
    const eng::GameObject* object = nullptr;
};
struct ShownScreen {
    std::vector<ShownControl> controls;
    std::vector<ShownText> texts;
};

inline std::optional<ui::Rect> glyphBox(const ui::Text& t, const ui::Rect& r, float scale, const Measure& m) {
    const float px = static_cast<float>(t.fontSize) * scale;
    const auto runs =
        ui::parseRichText(t.text, ui::RunStyle{{1, 1, 1, 1}, px, false, false}, t.richText, scale);
    std::optional<ui::Rect> box;
    for (const ui::PlacedRun& p : ui::layoutText(runs, r, t.alignment, t.wordWrap, m)) {
        if (p.text.find_first_not_of(' ') == std::string::npos) continue;
        const ui::Rect g{p.x, p.y, m(p.text, p.size), p.size};
        if (!box) {
            box = g;
        } else {
            const float x0 = std::min(box->x, g.x), y0 = std::min(box->y, g.y);
            box =
                ui::Rect{x0, y0, std::max(box->xMax(), g.xMax()) - x0, std::max(box->yMax(), g.yMax()) - y0};
        }
    }
    return box;
}

// The controls a tap at their centre reaches, and the texts whose centre no other panel covers.
inline ShownScreen shownScreen(eng::Engine& e, float w, float h, const Measure& m) {
    const ui::UiFrame frame = ui::buildFrame(e, w, h);
    auto topAt = [&](eng::vec2 p) -> const eng::GameObject* {
        for (auto it = frame.targets.rbegin(); it != frame.targets.rend(); ++it)
            if (it->rect.contains(p)) return it->object;
        return nullptr;
    };
    ShownScreen s;
    for (const ui::HitTarget& t : frame.targets) {
        const ui::Selectable* sel = t.object->getComponent<ui::Selectable>();
        if (!sel || !sel->isInteractable() || t.rect.width <= 0 || t.rect.height <= 0) continue;
        if (!isUnder(topAt(t.rect.center()), t.object)) continue;
        if (std::any_of(s.controls.begin(), s.controls.end(), [&](auto& c) { return c.object == t.object; }))
            continue;
        s.controls.push_back({pathOf(*t.object), t.rect, t.object});
    }
    for (const ui::DrawItem& item : frame.items) {
        if (!item.text || item.text->text.empty() || item.color.a <= 0.05f) continue;
        const auto box = glyphBox(*item.text, item.rect, item.scaleFactor, m);
        if (!box) continue;
        const eng::GameObject* obj = &item.text->gameObject();
        // On top: what a tap on it meets is its own panel (or nothing), not a popup over it.
        const eng::GameObject* top = topAt(box->center());
        if (top && !isUnder(obj, top) && !isUnder(top, obj)) continue;
        s.texts.push_back({item.text->text, pathOf(*obj), *box, item.text->fontSize * item.scaleFactor, obj});
    }
    return s;
}

// Every reached control and every text on top lies in the safe area; no two controls overlap; no
// two texts overlap; no text runs into a control it does not belong to.
inline void expectNoOverlapInSafeArea(const ShownScreen& s, float w, float h) {
    const ui::Rect safe = ui::safeArea(w, h);
    for (size_t i = 0; i < s.controls.size(); ++i) {
        const ShownControl& c = s.controls[i];
        EXPECT_TRUE(inside(c.rect, safe)) << c.path << " outside the safe area";
        for (size_t k = i + 1; k < s.controls.size(); ++k)
            EXPECT_FALSE(overlaps(c.rect, s.controls[k].rect))
                << c.path << " overlaps " << s.controls[k].path;
    }
    for (size_t i = 0; i < s.texts.size(); ++i) {
        const ShownText& t = s.texts[i];
        EXPECT_TRUE(inside(t.box, safe)) << "\"" << t.text << "\" (" << t.path << ") outside the safe area";
        for (size_t k = i + 1; k < s.texts.size(); ++k)
            // A shadow or a lit state is the same words again, on purpose.
            EXPECT_FALSE(t.text != s.texts[k].text && overlaps(t.box, s.texts[k].box))
                << "\"" << t.text << "\" overlaps \"" << s.texts[k].text << "\" (" << s.texts[k].path << ")";
        for (const ShownControl& c : s.controls) {
            if (isUnder(t.object, c.object)) continue;
            EXPECT_FALSE(overlaps(t.box, c.rect)) << "\"" << t.text << "\" runs into " << c.path;
        }
    }
}

}  // namespace test
