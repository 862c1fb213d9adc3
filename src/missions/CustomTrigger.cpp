/*
 * Passes a collider's entry on to OnEnterTrigger when its object has the wanted tag, and keeps no
 * record, so a second entry fires again.
 */
#include "missions/CustomTrigger.h"

#include "platform/physics/Collider.h"

namespace game {

void CustomTrigger::bind(eng::Binder<CustomTrigger>& b) {
    b.field("OnEnterTrigger", &CustomTrigger::OnEnterTrigger);
    b.field("TagToTrigger", &CustomTrigger::TagToTrigger);
}

void CustomTrigger::onTriggerEnter(phys::Collider& other) {
    if (TagToTrigger.empty() || !other.gameObject().compareTag(TagToTrigger)) return;
    OnEnterTrigger.invoke();
}

}  // namespace game
