#pragma once
// The game's start step of the FPS kit's gun handler. It sits on the handler's object and runs on
// the handler's first frame:
//   1. an empty gun list is filled with the guns on the handler's object and its active
//      descendants (inactive ones are left out);
//   2. every gun, in list order, gets the handler's first-person camera as its normal camera and
//      the camera's current field of view as its stored normal field of view;
//   3. the handler switches to gun GameManager::GunNum (the gun the player chose in the shop).
// The first-person camera is required: without it the step stops after step 1 (one error line).
// A GunNum outside the list is refused by the switch with one error line; the guns stay as they are.
#include "platform/engine/Engine.h"

namespace game {

class GunHanddleStart : public eng::Component {
public:
    static void bind(eng::Binder<GunHanddleStart>& b);
    void start() override;
};

}  // namespace game
