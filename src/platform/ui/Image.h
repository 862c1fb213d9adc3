#pragma once
// A picture of the user interface: a sprite (or, without one, a plain rectangle) in a colour.
// Filled images show only part of themselves, by fillAmount: a bar that grows from its origin
// (horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top) or a pie slice that sweeps from the
// top (radial). The fill amount is always within 0..1, whatever is written to it.
#include <memory>

#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"

namespace ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public eng::Component {
public:
    std::shared_ptr<assets::Sprite> sprite;
    // Shown instead of `sprite` while set (a toggle's on/off picture).
    std::shared_ptr<assets::Sprite> overrideSprite;
    eng::Color color{1, 1, 1, 1};
    ImageType type = ImageType::Simple;  // "imageType" in scene files
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;  // radial only
    bool preserveAspect = false;
    // Taps on the image reach the nearest button or slider at or above it, and nothing below it.
    bool raycastTarget = true;

    static void bind(eng::Binder<Image>& b);

    float fillAmount() const;
    void setFillAmount(float v);
    // The sprite drawn: the override sprite when set.
    const std::shared_ptr<assets::Sprite>& activeSprite() const {
        return overrideSprite ? overrideSprite : sprite;
    }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace ui

template <>
struct eng::EnumNames<ui::ImageType> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::ImageType, const char*>> list() {
        return {{ui::ImageType::Simple, "Simple"}, {ui::ImageType::Filled, "Filled"}};
    }
};

template <>
struct eng::EnumNames<ui::FillMethod> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::FillMethod, const char*>> list() {
        return {{ui::FillMethod::Horizontal, "Horizontal"},
                {ui::FillMethod::Vertical, "Vertical"},
                {ui::FillMethod::Radial360, "Radial360"}};
    }
};
