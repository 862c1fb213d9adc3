#pragma once
// Frees the mouse pointer while its object is shown, whatever the first-person controller asks:
// put it on every dialog the player must click (a mission's objective, pause and result
// dialogs). While none is shown the pointer is captured again for looking around.
#include "platform/engine/Engine.h"

namespace render {

class CursorRelease : public eng::Component {
public:
    static void bind(eng::Binder<CursorRelease>&) {}
    void onEnable() override;
    void onDisable() override;
};

}  // namespace render
