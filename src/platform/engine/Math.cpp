#include "platform/engine/Math.h"

#include <cmath>

namespace eng {

quat eulerToQuat(const vec3& d) {
    const vec3 r = glm::radians(d);
    const quat qx = glm::angleAxis(r.x, vec3(1, 0, 0));
    const quat qy = glm::angleAxis(r.y, vec3(0, 1, 0));
    const quat qz = glm::angleAxis(r.z, vec3(0, 0, 1));
    // Applied to a vector: Z first, then X, then Y.
    return qy * qx * qz;
}

vec3 quatToEuler(const quat& qIn) {
    const quat q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]. Row 1, column 2 holds -sin(x).
    float sx = -m[2][1];
    sx = sx < -1 ? -1 : (sx > 1 ? 1 : sx);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold everything into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    vec3 deg = glm::degrees(vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.0f);
        if (deg[i] < 0) deg[i] += 360.0f;
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

quat lookRotation(const vec3& forward, const vec3& upHint) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return quat(1, 0, 0, 0);
    const vec3 f = forward / len;
    vec3 right = glm::cross(upHint, f);
    if (glm::length(right) < 1e-6f) right = glm::cross(vec3(0, 0, 1), f);
    if (glm::length(right) < 1e-6f) right = vec3(1, 0, 0);
    right = glm::normalize(right);
    const vec3 up = glm::cross(f, right);
    glm::mat3 m(right, up, f);  // columns: local X, Y, Z in world space
    return glm::normalize(glm::quat_cast(m));
}

quat nlerp(const quat& a, const quat& b, float t) {
    t = clamp01(t);
    quat bb = b;
    if (glm::dot(a, b) < 0) bb = -b;
    quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    const float n = glm::length(r);
    return n > 1e-9f ? r / n : b;
}

vec3 moveTowards(const vec3& from, const vec3& to, float maxStep) {
    const vec3 d = to - from;
    const float dist = glm::length(d);
    if (dist <= maxStep || dist == 0.0f) return to;
    return from + d / dist * maxStep;
}

}  // namespace eng
