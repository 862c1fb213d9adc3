#pragma once
// Text as it is drawn: rich-text tags turned into styled runs, and runs placed in a rectangle by
// alignment and word wrap. Free of any renderer: the caller measures text.
//
// Tags: <b>...</b>, <i>...</i>, <color=#rrggbb>, <color=#rrggbbaa> or a colour name
// (<color=red>)...</color>, <size=n>...</size> with n in the text's own size units. A tag that
// is malformed or closes what is not open is shown as it stands.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace ui {

struct TextRun {
    std::string text;
    eng::Color color;
    float size = 14.0f;  // pixels
    bool bold = false;
    bool italic = false;
};

struct RunStyle {
    eng::Color color;
    float size = 14.0f;
    bool bold = false;
    bool italic = false;
};

// `sizeScale` turns <size=n> into pixels (the canvas's scale factor).
std::vector<TextRun> parseRichText(std::string_view text, const RunStyle& base, bool rich,
                                   float sizeScale = 1.0f);

struct PlacedRun {
    std::string text;
    float x = 0, y = 0;  // top-left of the run, pixels
    float size = 14.0f;
    eng::Color color;
    bool bold = false;
    bool italic = false;
};

using MeasureFn = std::function<float(std::string_view text, float size)>;

// Lines break at '\n' and, with `wrap`, before a word that would cross the rectangle's right
// edge (a word wider than the rectangle stands alone on its line). Lines are as tall as their
// largest run; text that does not fit overflows the rectangle rather than being cut.
std::vector<PlacedRun> layoutText(const std::vector<TextRun>& runs, const Rect& rect, TextAnchor alignment,
                                  bool wrap, const MeasureFn& measure);

bool parseColor(std::string_view s, eng::Color& out);

}  // namespace ui
