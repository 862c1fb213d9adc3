/*
 * Covers the whole screen with a colour, sprite or texture; RenderWorld lists the component while
 * it is enabled and calls draw() during the pass of its layer.
 */
#include "platform/render/ScreenTint.h"

#include "platform/render/RenderWorld.h"

namespace render {

void ScreenTint::bind(eng::Binder<ScreenTint>& b) {
    b.field("color", &ScreenTint::color);
    b.field("texture", &ScreenTint::texture);
    b.field("sprite", &ScreenTint::sprite);
    b.field("overUI", &ScreenTint::overUI);
    b.field("order", &ScreenTint::order);
}

void ScreenTint::awake() {
    // Taken on waking, not on enabling, so switching the tint off and on keeps its place among
    // equal orders.
    sequence_ = gameObject().engine().system<RenderWorld>().nextSequence();
}

void ScreenTint::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
}

void ScreenTint::onDisable() {
    // Looked up with a null check, so disabling also works when there is no RenderWorld to leave.
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

void ScreenTint::draw(Painter& painter) const {
    if (color.a <= 0) return;
    const Rect all = painter.screen();
    if (sprite && sprite->texture)
        painter.sprite(all, *sprite, color);
    else if (texture)
        painter.image(all, texture, color);
    else
        painter.fillRect(all, color);
}

}  // namespace render
