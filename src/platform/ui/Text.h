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

class Text : public eng::Component {
public:
    std::string text;                  // the string shown
    int fontSize = 14;                 // pixels at the reference resolution
    eng::Color color{0.1f, 0.1f, 0.1f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;              // <b>, <i>, <color=#rrggbb>, <size=n> tags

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
        return {{A::UpperLeft, "UpperLeft"},     {A::UpperCenter, "UpperCenter"}, {A::UpperRight, "UpperRight"},
                {A::MiddleLeft, "MiddleLeft"},   {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
                {A::LowerLeft, "LowerLeft"},     {A::LowerCenter, "LowerCenter"}, {A::LowerRight, "LowerRight"}};
    }
};
