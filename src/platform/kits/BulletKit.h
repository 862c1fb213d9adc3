#pragma once
// The bullet kit: bullets, the hit-receiver base, scripted shots, and their registration.
#include "platform/kits/Bullet.h"
#include "platform/kits/HitReceiver.h"
#include "platform/kits/ScriptedShot.h"

namespace kits {

// Registers Bullet and HitReceiver. Later calls do nothing.
void registerTypes();

}  // namespace kits
