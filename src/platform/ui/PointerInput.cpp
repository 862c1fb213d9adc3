/*
 * Turns presses, moves and releases into button clicks and slider drags. Each event casts afresh
 * for the control under the pointer; down remembers the pressed control, move keeps dragging it
 * even when the pointer has left it, and up forgets it and decides on the click.
 */
#include "platform/ui/PointerInput.h"

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiFrame.h"

namespace ui {

HitResult raycast(eng::Engine& e, eng::vec2 px) {
    HitResult hit;
    const std::vector<HitTarget> targets = hitTargets(e);
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!it->rect.contains(px)) continue;
        hit.object = it->object;
        break;
    }
    // A disabled control is passed over and the search goes on upwards. An enabled one that isn't
    // interactable still becomes the handler, so the press stops there and down ignores it.
    for (eng::GameObject* o = hit.object; o && !hit.handler; o = o->parentObject())
        for (Selectable* s : o->getComponents<Selectable>())
            if (s->isActiveAndEnabled()) {
                hit.handler = s;
                break;
            }
    return hit;
}

void PointerInput::down(eng::Engine& e, eng::vec2 px) {
    pressed_ = nullptr;
    Selectable* s = raycast(e, px).handler;
    hovered_ = s;
    if (!s || !s->isInteractable()) return;
    pressed_ = s;
    if (auto* slider = dynamic_cast<Slider*>(s)) slider->dragTo(px);
}

void PointerInput::move(eng::Engine& e, eng::vec2 px) {
    hovered_ = raycast(e, px).handler;
    if (auto* slider = dynamic_cast<Slider*>(pressed_.get()))
        if (slider->isInteractable()) slider->dragTo(px);
}

bool PointerInput::up(eng::Engine& e, eng::vec2 px) {
    Selectable* s = pressed_.get();
    // Cleared before press(), so code run by the click already sees no pressed control.
    pressed_ = nullptr;
    Selectable* over = raycast(e, px).handler;
    hovered_ = over;
    auto* button = dynamic_cast<Button*>(s);
    return button && over == s && button->press();
}

void PointerInput::sceneActivating(eng::Engine&, const eng::Scene&) {
    pressed_ = nullptr;
    hovered_ = nullptr;
}

}  // namespace ui
