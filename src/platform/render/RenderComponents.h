#pragma once
// Every component of the render area, and their registration.
#include "platform/render/Camera.h"
#include "platform/render/CursorRelease.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RainEffect.h"
#include "platform/render/ScreenTint.h"

namespace render {

// Registers MeshRenderer, Camera, Light, RainEffect, ScreenTint, CursorRelease and
// ParticleEmitter (once; later calls do nothing).
void registerTypes();

}  // namespace render
