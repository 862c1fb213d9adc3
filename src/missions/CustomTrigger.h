#pragma once
// A trigger volume that fires OnEnterTrigger for every entering collider whose object's tag is
// exactly `TagToTrigger` (case-sensitive). An empty `TagToTrigger` matches nothing.
#include <string>

#include "platform/engine/Engine.h"

namespace game {

class CustomTrigger : public eng::Component {
public:
    eng::Event OnEnterTrigger;
    std::string TagToTrigger;

    static void bind(eng::Binder<CustomTrigger>& b);
    void onTriggerEnter(phys::Collider& other) override;
};

}  // namespace game
