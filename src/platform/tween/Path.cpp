/*
 * Flattens a list of points into samples plus a table of running lengths, so that equal steps of t
 * cover equal distances. build() fills samples_ and cumulative_ in step with each other and
 * replaces what an earlier call left. segmentAt() searches the table for the piece that holds a
 * distance, and at() and direction() read the samples on both sides of it.
 */
#include "platform/tween/Path.h"

#include <algorithm>
#include <cmath>

namespace tween {

namespace {
using eng::vec3;

// Centripetal Catmull-Rom (Barry-Goldman) between p1 and p2 at u in [0, 1].
vec3 catmullRom(const vec3& p0, const vec3& p1, const vec3& p2, const vec3& p3, float u) {
    auto knot = [](float t, const vec3& a, const vec3& b) {
        // Centripetal spacing is the square root of the distance. The lower bound keeps the knots
        // apart, as the divisions below would fail on two equal knots.
        return t + std::max(std::sqrt(glm::length(b - a)), 1e-4f);
    };
    const float t0 = 0;
    const float t1 = knot(t0, p0, p1);
    const float t2 = knot(t1, p1, p2);
    const float t3 = knot(t2, p2, p3);
    const float t = t1 + (t2 - t1) * u;
    const vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}
}  // namespace

void Path::build(const std::vector<vec3>& input, PathType type, bool closed, int subdivisions) {
    samples_.clear();
    cumulative_.clear();
    std::vector<vec3> pts;
    for (const vec3& p : input)
        if (pts.empty() || glm::length(p - pts.back()) > 1e-3f) pts.push_back(p);
    // A closed list that repeats its first point at the end would get a closing segment of no
    // length, so the repeat goes.
    if (closed && pts.size() > 1 && glm::length(pts.front() - pts.back()) <= 1e-3f) pts.pop_back();
    if (pts.size() < 2) {
        // A lone point still answers where it is.
        if (!pts.empty()) {
            samples_.push_back(pts[0]);
            cumulative_.push_back(0);
        }
        return;
    }

    const size_t n = pts.size();
    // Four points make three segments when open and four when closed.
    const size_t segments = closed ? n : n - 1;
    auto point = [&](long i) -> vec3 {
        const long count = static_cast<long>(n);
        // The remainder of a negative index is negative in C++, hence the second step: with 4
        // points, -1 becomes 3.
        if (closed) return pts[static_cast<size_t>(((i % count) + count) % count)];
        // Open ends: a mirrored phantom point keeps the curve heading straight out.
        if (i < 0) return 2.0f * pts[0] - pts[1];
        if (i >= count) return 2.0f * pts[n - 1] - pts[n - 2];
        return pts[static_cast<size_t>(i)];
    };

    samples_.push_back(pts[0]);
    const int steps = type == PathType::Smooth ? std::max(1, subdivisions) : 1;
    for (size_t s = 0; s < segments; ++s) {
        // Signed, because the first segment asks for point -1.
        const long i = static_cast<long>(s);
        for (int k = 1; k <= steps; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(steps);
            // The last step of a segment takes the point itself instead of the formula, so
            // rounding cannot pull the curve off it.
            samples_.push_back(type == PathType::Smooth
                                   ? (k == steps
                                          ? point(i + 1)
                                          : catmullRom(point(i - 1), point(i), point(i + 1), point(i + 2), u))
                                   : point(i + 1));
        }
    }
    cumulative_.resize(samples_.size());
    cumulative_[0] = 0;
    for (size_t i = 1; i < samples_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
}

// Gives the index i of the sample that ends the piece, at least 1, so callers may read i - 1.
// Needs two samples, which is why both callers test empty() first.
size_t Path::segmentAt(float t, float& s) const {
    t = eng::clamp01(t);
    s = t * length();
    // The first sample whose distance reaches s ends the segment that holds s.
    auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), s);
    if (it == cumulative_.end()) --it;
    return static_cast<size_t>(it - cumulative_.begin());
}

vec3 Path::at(float t) const {
    if (samples_.empty()) return vec3(0.0f);
    if (empty()) return samples_.front();
    float s = 0;
    const size_t i = segmentAt(t, s);
    const float a = cumulative_[i - 1];
    const float b = cumulative_[i];
    // With lengths 0, 3, 7 and t = 0.5, s is 3.5, i is 2 and f is 0.5 / 4 = 0.125. A piece of no
    // length gives its end sample instead of a division by zero.
    const float f = b > a ? (s - a) / (b - a) : 1.0f;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * f;
}

vec3 Path::direction(float t) const {
    if (empty()) return vec3(0.0f);
    float s = 0;
    size_t i = segmentAt(t, s);
    // Zero-length pieces (a smooth sample on top of a point) borrow the next real one.
    for (size_t k = i; k < samples_.size(); ++k) {
        const vec3 d = samples_[k] - samples_[k - 1];
        if (glm::length(d) > 1e-6f) return glm::normalize(d);
    }
    return vec3(0.0f);
}

}  // namespace tween
