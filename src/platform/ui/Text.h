#pragma once
// A text element of the user interface: its string and how it is drawn.
#include <string>

#include "platform/engine/Engine.h"

namespace ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public eng::Component {
public:
    std::string text;   // the string shown
    int fontSize = 14;  // pixels at the reference resolution
    eng::Color color{0.1f, 0.1f, 0.1f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;  // <b>, <i>, <color=#rrggbb>, <size=n> tags
    FontStyle fontStyle = FontStyle::Normal;
    // Off by default, so that a label lying over a control never swallows its taps. Switched on,
    // taps on the text reach the nearest control at or above it.
    bool raycastTarget = false;
    bool wordWrap = true;  // wrap at the rectangle's width; newlines always break

    static void bind(eng::Binder<Text>& b);

    const std::string& getText() const { return text; }
    void setText(std::string t) { text = std::move(t); }
};

void registerTypes();

}  // namespace ui

template <>
struct eng::EnumNames<ui::TextAnchor> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::TextAnchor, const char*>> list() {
        using A = ui::TextAnchor;
        return {
            {A::UpperLeft, "UpperLeft"},   {A::UpperCenter, "UpperCenter"},   {A::UpperRight, "UpperRight"},
            {A::MiddleLeft, "MiddleLeft"}, {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
            {A::LowerLeft, "LowerLeft"},   {A::LowerCenter, "LowerCenter"},   {A::LowerRight, "LowerRight"}};
    }
};

template <>
struct eng::EnumNames<ui::FontStyle> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::FontStyle, const char*>> list() {
        using S = ui::FontStyle;
        return {{S::Normal, "Normal"},
                {S::Bold, "Bold"},
                {S::Italic, "Italic"},
                {S::BoldAndItalic, "BoldAndItalic"}};
    }
};
