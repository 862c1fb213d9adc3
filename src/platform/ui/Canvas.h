#pragma once
// The root of a screen-space overlay of user-interface elements. Its object's rectangle covers
// the whole screen; the elements below it are laid out in canvas units and scaled to pixels.
// With ScaleWithScreenSize the scale follows the screen's size against the reference resolution,
// blended between width and height by matchWidthOrHeight (0 width, 1 height, 0.5 both equally,
// in log space so that halving one and doubling the other cancel out); with screenMatchMode
// Expand it is the smaller of the two scales, so that the whole reference area fits on any
// screen shape (Shrink: the larger, so that the reference area covers the screen). Canvases with a higher
// sortOrder draw over lower ones; equal orders draw in creation order.
//
// A canvas below another canvas adds nothing of its own: its elements belong to the root canvas.
#include "platform/engine/Engine.h"

namespace ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public eng::Component {
public:
    int sortOrder = 0;
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize only: pixels per canvas unit
    eng::vec2 referenceResolution{1920.0f, 1080.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // MatchWidthOrHeight only

    static void bind(eng::Binder<Canvas>& b);
    void onEnable() override;
    void onDisable() override;

    // Pixels per canvas unit on a screen of w x h pixels.
    float scaleFor(float screenWidth, float screenHeight) const;
    // True when no canvas lies above this one.
    bool isRootCanvas() const;
};

}  // namespace ui

template <>
struct eng::EnumNames<ui::ScaleMode> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::ScaleMode, const char*>> list() {
        return {{ui::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                {ui::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
    }
};

template <>
struct eng::EnumNames<ui::ScreenMatchMode> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::ScreenMatchMode, const char*>> list() {
        return {{ui::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
                {ui::ScreenMatchMode::Expand, "Expand"},
                {ui::ScreenMatchMode::Shrink, "Shrink"}};
    }
};
