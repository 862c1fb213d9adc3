#include "effects/AutoDeactivate.h"

namespace game {

void AutoDeactivate::bind(eng::Binder<AutoDeactivate>& b) {
    b.method("Deactivate", &AutoDeactivate::Deactivate);
}

void AutoDeactivate::onEnable() {
    // A delayed call survives the object being switched off, so the one left from an earlier
    // showing would cut this showing short: each showing gets its full two seconds.
    cancelInvoke("Deactivate");
    invoke("Deactivate", kSeconds);
}

void AutoDeactivate::Deactivate() {
    gameObject().setActive(false);
}

}  // namespace game
