// Path geometry: constant speed along linear and smooth paths, directions, degenerate input.
#include <gtest/gtest.h>

#include "platform/tween/Path.h"

using eng::vec3;
using tween::Path;
using tween::PathType;

namespace {

void expectNear(const vec3& a, const vec3& b, float tol = 1e-4f) {
    EXPECT_LT(glm::length(a - b), tol)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Path, LinearPathIsWalkedAtConstantSpeed) {
    Path p;
    p.build({{0, 0, 0}, {10, 0, 0}, {10, 0, 30}}, PathType::Linear);
    ASSERT_FALSE(p.empty());
    EXPECT_FLOAT_EQ(p.length(), 40.0f);
    expectNear(p.at(0.0f), {0, 0, 0});
    expectNear(p.at(0.125f), {5, 0, 0});
    expectNear(p.at(0.25f), {10, 0, 0});
    expectNear(p.at(0.625f), {10, 0, 15});
    expectNear(p.at(1.0f), {10, 0, 30});
    expectNear(p.at(2.0f), {10, 0, 30});  // clamped
    expectNear(p.direction(0.1f), {1, 0, 0});
    expectNear(p.direction(0.9f), {0, 0, 1});
}

TEST(Path, SmoothPathGoesThroughEveryPointWithoutOvershootingTheEnds) {
    const std::vector<vec3> pts{{0, 0, 0}, {10, 0, 10}, {20, 0, 0}, {21, 0, 0}};
    Path p;
    p.build(pts, PathType::Smooth);
    for (const vec3& q : pts) {
        float best = 1e9f;
        for (const vec3& s : p.samples()) best = std::min(best, glm::length(s - q));
        EXPECT_LT(best, 1e-4f) << "passes through (" << q.x << ", " << q.z << ")";
    }
    expectNear(p.at(0.0f), pts.front());
    expectNear(p.at(1.0f), pts.back());
    // Longer than the straight segments, shorter than a wild loop.
    Path straight;
    straight.build(pts, PathType::Linear);
    EXPECT_GT(p.length(), straight.length());
    EXPECT_LT(p.length(), straight.length() * 1.3f);
    // Centripetal: the short last hop does not swing out past its end point.
    for (const vec3& s : p.samples()) EXPECT_LE(s.x, 21.0f + 1e-3f);
    // Constant speed: equal steps of t cover equal lengths.
    const float step = glm::length(p.at(0.51f) - p.at(0.50f));
    EXPECT_NEAR(step, p.length() * 0.01f, p.length() * 0.0015f);
}

TEST(Path, DegenerateInput) {
    Path p;
    p.build({}, PathType::Linear);
    EXPECT_TRUE(p.empty());
    p.build({{1, 2, 3}, {1, 2, 3}}, PathType::Smooth);  // one point twice
    EXPECT_TRUE(p.empty());
    expectNear(p.at(0.5f), {1, 2, 3});
    expectNear(p.direction(0.5f), {0, 0, 0});
    p.build({{0, 0, 0}, {0, 0, 0}, {0, 0, 4}}, PathType::Linear);  // repeats are dropped
    EXPECT_FLOAT_EQ(p.length(), 4.0f);
    p.build({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}}, PathType::Linear, true);  // closed: back to the start
    EXPECT_FLOAT_EQ(p.length(), 12.0f);
    expectNear(p.at(1.0f), {0, 0, 0});
}

}  // namespace
