#pragma once
// Math types of the engine: glm vectors and quaternions, a colour, and the Euler convention.
// World space is Y-up with +Z forward and +X right. Euler angles are degrees applied about Z,
// then X, then Y.
#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees: about Z first, then X, then Y.
quat eulerToQuat(const vec3& degrees);
// The inverse of eulerToQuat, each angle in [0, 360).
vec3 quatToEuler(const quat& q);
// Rotation that looks along `forward` with `up` as the up hint. Identity for a zero forward.
quat lookRotation(const vec3& forward, const vec3& up = vec3(0, 1, 0));
// Normalised linear blend of two rotations (shortest way round), t clamped to [0, 1].
quat nlerp(const quat& a, const quat& b, float t);
// Moves `from` toward `to` by at most maxStep (ends exactly on `to` when within reach).
vec3 moveTowards(const vec3& from, const vec3& to, float maxStep);

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace eng
