/*
 * Registers the component with RenderWorld while enabled; disabling looks the system up without
 * requiring it to exist.
 */
#include "platform/render/CursorRelease.h"

#include "platform/render/RenderWorld.h"

namespace render {

void CursorRelease::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
}

void CursorRelease::onDisable() {
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

}  // namespace render
