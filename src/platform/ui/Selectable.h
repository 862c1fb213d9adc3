#pragma once
// The part that buttons and sliders share: whether the player can use the control, and the
// colour tint of its picture for the control's state (normal, highlighted under the pointer,
// pressed, disabled). The tint multiplies the picture's own colour when drawn.
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace ui {

enum class Transition { None, ColorTint };

class Selectable : public eng::Component {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    eng::Ref<Image> targetGraphic;  // empty: the Image on the control's own object
    eng::Color normalColor{1, 1, 1, 1};
    eng::Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    eng::Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    eng::Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void bind(eng::Binder<Selectable>& b);

    // Usable now: interactable, enabled and its object active in the hierarchy.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    Image* graphic() const;
    eng::Color tint() const;
};

}  // namespace ui

template <>
struct eng::EnumNames<ui::Transition> {
    static constexpr bool available = true;
    static std::vector<std::pair<ui::Transition, const char*>> list() {
        return {{ui::Transition::None, "None"}, {ui::Transition::ColorTint, "ColorTint"}};
    }
};
