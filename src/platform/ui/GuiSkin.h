#pragma once
// The look of immediate-mode labels. A skin is an asset: "skin": "Score" in a scene file loads
// assets/skins/Score.json, e.g.
//   { "label": { "fontSize": 20, "normal": { "textColor": [0, 0, 0, 1] }, "alignment": "MiddleLeft" } }
// The same name gives the same instance for the life of the engine, so a drawer that changes its
// skin's label style changes it for every later pass too.
#include <memory>
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/ui/Text.h"

namespace ui {

struct GuiStyleState {
    eng::Color textColor{0.9f, 0.9f, 0.9f, 1.0f};
    static void bind(eng::RecordBinder<GuiStyleState>& b);
};

struct GuiStyle {
    int fontSize = 14;  // pixels
    GuiStyleState normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = true;
    bool richText = false;
    static void bind(eng::RecordBinder<GuiStyle>& b);
};

struct GuiSkin {
    std::string name;
    GuiStyle label;
    static void bind(eng::RecordBinder<GuiSkin>& b);
};

}  // namespace ui

template <>
struct eng::AssetTraits<ui::GuiSkin> {
    static constexpr const char* kind = "GUI skin";
    static std::shared_ptr<ui::GuiSkin> load(const std::string& name, std::string& err);
    static std::string nameOf(const ui::GuiSkin& s) { return s.name; }
};
