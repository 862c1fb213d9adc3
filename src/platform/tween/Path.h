#pragma once
// A path through points, walked at constant speed: position and direction of travel at a
// fraction of its length. Linear paths are the straight segments; smooth paths are centripetal
// Catmull-Rom curves through every point (no loops or cusps between unevenly spaced points).
// Plain geometry with no engine in it.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace tween {

enum class PathType { Linear, Smooth };

class Path {
public:
    // Points closer than a thousandth of a unit to the one before are dropped. `closed` adds the
    // way back from the last point to the first. Subdivisions: samples per smooth segment.
    void build(const std::vector<eng::vec3>& points, PathType type, bool closed = false,
               int subdivisions = 16);

    // A usable path has at least two distinct points.
    bool empty() const { return samples_.size() < 2; }
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    // Position at fraction t of the length (clamped to [0, 1]).
    eng::vec3 at(float t) const;
    // Unit direction of travel at fraction t; zero for an empty path.
    eng::vec3 direction(float t) const;
    const std::vector<eng::vec3>& samples() const { return samples_; }

private:
    size_t segmentAt(float t, float& s) const;
    std::vector<eng::vec3> samples_;
    std::vector<float> cumulative_;  // length from the first sample to each sample
};

}  // namespace tween

template <>
struct eng::EnumNames<tween::PathType> {
    static constexpr bool available = true;
    static std::vector<std::pair<tween::PathType, const char*>> list() {
        return {{tween::PathType::Linear, "Linear"}, {tween::PathType::Smooth, "Smooth"}};
    }
};
