#pragma once
// The FPS kit (first-person controller, character motor, gun handler and guns) and the weapon kit
// (weapon selector, player controller, ray-cast firer, grenade thrower and grenade, props that
// answer "Damage"). kits::registerTypes() registers them with the bullet kit.
#include "platform/kits/Breakables.h"
#include "platform/kits/CharacterMotor.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/kits/GrenadeThrower.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/kits/GunSway.h"
#include "platform/kits/PlayerController.h"
#include "platform/kits/RaycastFirer.h"
#include "platform/kits/ShotLayers.h"
#include "platform/kits/VirtualInput.h"
#include "platform/kits/WeaponSelector.h"
