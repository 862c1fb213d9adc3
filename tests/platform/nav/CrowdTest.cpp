/*
 * Runs crowd agents over small built nav meshes and checks where they stand, how fast they move
 * and what the crowd reports about them. One field mesh is built for the whole suite, and each
 * test gets a new crowd on it, so no agent carries over to the next test. A typical test adds an
 * agent, gives it a destination, advances the crowd in fixed frames and then reads position,
 * velocity and remaining distance. Destinations are only acted on inside update, so a test must
 * step the crowd before it can expect movement. The quality and capacity tests make their own
 * crowds, because they need longer ground or a smaller limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/glm.hpp>

#include "platform/engine/Log.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"

using nav::AgentId;
using nav::AgentParams;
using nav::AvoidanceQuality;
using nav::Crowd;
using nav::CrowdSettings;
using nav::NavMesh;

namespace {

// Sixty steps make one simulated second, so frame counts below read as seconds times 60: step(60 *
// 20) is 20 seconds.
constexpr float kDt = 1.0f / 60.0f;

// A 60 x 60 field with a 10 x 10 rock at (0, 0) between the west and east halves, and open
// ground along z = -20 for straight walks.
class CrowdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nav::TriangleSoup soup;
        soup.addGround(-30, -30, 30, 30);
        // The box is given as centre and half extents: 0 ± 5 in x and z, and 2 ± 2 in y, so it
        // stands on the ground and is 4 high.
        soup.addBox({0, 2, 0}, {5, 2, 5});
        std::string error;
        // Building is done once per suite. release() hands ownership to the raw static pointer, so
        // TearDownTestSuite has to delete it.
        mesh_ = NavMesh::build(soup, {}, error).release();
        ASSERT_NE(mesh_, nullptr) << error;
    }
    // This runs after the last test's fixture is destroyed, so every crowd_ that refers to the
    // mesh is gone before the mesh is.
    static void TearDownTestSuite() {
        delete mesh_;
        mesh_ = nullptr;
    }
    void SetUp() override { crowd_ = std::make_unique<Crowd>(*mesh_, CrowdSettings{.maxAgents = 16}); }

    // Parameters other than speed and quality keep their defaults. The check is an EXPECT because
    // ASSERT macros cannot be used in a function that returns a value.
    AgentId add(glm::vec3 at, float speed = 3.5f, AvoidanceQuality q = AvoidanceQuality::High) {
        AgentParams p;
        p.speed = speed;
        p.quality = q;
        const AgentId id = crowd_->addAgent(at, p);
        EXPECT_TRUE(id.valid());
        return id;
    }
    void step(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) crowd_->update(dt);
    }
    // Distance on the ground plane. Height is left out because agents rest up to a voxel above the
    // ground, while the targets are written with y = 0.
    static float flat(glm::vec3 a, glm::vec3 b) {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }

    static NavMesh* mesh_;
    std::unique_ptr<Crowd> crowd_;
};
NavMesh* CrowdTest::mesh_ = nullptr;

TEST_F(CrowdTest, AgentIsPlacedOnTheMesh) {
    // Starts 1.5 above the ground, so the y check below shows that the agent was put down on the
    // mesh and not left where it was asked for.
    const AgentId a = add({-20, 1.5f, -20});
    EXPECT_NEAR(crowd_->position(a).y, 0, 0.25);
    EXPECT_NEAR(crowd_->position(a).x, -20, 1e-3);

    eng::LogCapture log;
    // x = 200 is 170 units past the field's edge at 30. The count of 1 afterwards shows that a
    // refused agent takes up no place.
    EXPECT_FALSE(crowd_->addAgent({200, 0, 0}).valid());
    EXPECT_TRUE(log.anyContaining("no nav mesh near"));
    EXPECT_EQ(crowd_->agentCount(), 1);
}

// Set once, or every frame as the game's behaviours do: the agent gets there either way.
TEST_F(CrowdTest, AgentReachesItsDestinationAndRemainingDistanceGoesToZero) {
    for (bool everyFrame : {false, true}) {
        SCOPED_TRACE(everyFrame ? "destination set every frame" : "destination set once");
        const glm::vec3 target(20, 0, -20);
        const AgentId a = add({-20, 0, -20});
        ASSERT_TRUE(crowd_->setDestination(a, target));
        EXPECT_TRUE(crowd_->hasDestination(a));
        EXPECT_NEAR(crowd_->remainingDistance(a), 40, 0.5);  // straight line while the path is searched

        float last = 1e9f;
        int frames = 0;
        // The two bools are added, so the loop runs while the agent has a path or still waits for
        // one; hasPath alone could end it before the search is done. The 30 second cap keeps a
        // stuck agent from hanging the test.
        for (; frames < 60 * 30 && crowd_->hasPath(a) + crowd_->pathPending(a) > 0; ++frames) {
            if (everyFrame) {
                ASSERT_TRUE(crowd_->setDestination(a, target));
            }
            crowd_->update(kDt);
            const float left = crowd_->remainingDistance(a);
            // Remaining distance may not grow from one frame to the next, even when the
            // destination is set again each frame. The 1e-3 allows for rounding, and the start
            // value of 1e9 lets the first frame pass.
            EXPECT_LE(left, last + 1e-3) << "frame " << frames;
            last = left;
        }
        // 40 units at 3.5 per second, with a slow-down at the end.
        EXPECT_LT(frames, 60 * 14);
        EXPECT_LT(crowd_->remainingDistance(a), 0.06f);
        EXPECT_LT(flat(crowd_->position(a), target), 0.06f);
        // Arrival drops the path but keeps the destination, so hasDestination cannot be used to
        // tell whether an agent is still walking.
        EXPECT_FALSE(crowd_->hasPath(a));
        EXPECT_TRUE(crowd_->hasDestination(a));
        EXPECT_EQ(glm::length(crowd_->velocity(a)), 0.0f);
        // It stays there.
        const glm::vec3 at = crowd_->position(a);
        step(30);
        EXPECT_EQ(crowd_->position(a), at);
        // Both passes share one crowd and one target, so the first agent must go or the second
        // would find it standing there.
        crowd_->removeAgent(a);
    }
}

TEST_F(CrowdTest, PathGoesAroundTheRockAndRemainingDistanceFollowsIt) {
    const glm::vec3 from(-12, 0, 1), to(12, 0, -1);
    const AgentId a = add(from);
    ASSERT_TRUE(crowd_->setDestination(a, to));
    // One update is enough to get the path here. From then on the remaining distance is measured
    // along the way round, not along the straight line of about 24.1.
    step(1);
    ASSERT_TRUE(crowd_->hasPath(a));
    const float straight = flat(from, to);
    EXPECT_GT(crowd_->remainingDistance(a), straight + 1.0f);  // the way round the rock is longer
    for (int i = 0; i < 60 * 20 && crowd_->hasPath(a); ++i) {
        crowd_->update(kDt);
        const glm::vec3 p = crowd_->position(a);
        // Tests the rock's own footprint of ±5, without the agent radius, in every frame, so
        // cutting a corner fails as well as crossing the middle.
        ASSERT_FALSE(std::abs(p.x) < 5 && std::abs(p.z) < 5)
            << "walked into the rock at " << p.x << "," << p.z;
    }
    EXPECT_LT(flat(crowd_->position(a), to), 0.06f);
}

TEST_F(CrowdTest, SpeedZeroHoldsTheAgentAndKeepsTheDestination) {
    const glm::vec3 target(20, 0, -20);
    const AgentId a = add({-20, 0, -20}, 0.0f);
    ASSERT_TRUE(crowd_->setDestination(a, target));
    const glm::vec3 start = crowd_->position(a);
    step(120);
    EXPECT_EQ(crowd_->position(a), start);
    EXPECT_TRUE(crowd_->hasDestination(a));
    EXPECT_LT(glm::distance(crowd_->destination(a), target), 0.25f);  // on the mesh, a voxel above ground
    // Keeps the snapped point, so the later check can ask for exact equality: holding and
    // releasing the agent must not touch its destination.
    const glm::vec3 destination = crowd_->destination(a);
    EXPECT_NEAR(crowd_->remainingDistance(a), 40, 0.01);

    // Speed changes act at once: top speed within a few frames, and a stop just as fast.
    crowd_->setSpeed(a, 3);
    step(5);
    EXPECT_NEAR(glm::length(crowd_->velocity(a)), 3.0f, 0.05f);
    step(60);
    crowd_->setSpeed(a, 0);
    step(5);
    EXPECT_LT(glm::length(crowd_->velocity(a)), 1e-3f);
    const glm::vec3 held = crowd_->position(a);
    step(60);
    EXPECT_LT(glm::distance(crowd_->position(a), held), 1e-3f);
    EXPECT_EQ(crowd_->destination(a), destination);

    crowd_->setSpeed(a, 3);
    // About 3.25 units were covered before the stop (65 frames at speed 3), so some 36.75 are
    // left. They take about 12.3 seconds, well within the 20.
    step(60 * 20);
    EXPECT_LT(flat(crowd_->position(a), target), 0.06f);
}

TEST_F(CrowdTest, DisabledAgentStaysPutAndIgnoresDestinations) {
    const AgentId a = add({-20, 0, -20});
    ASSERT_TRUE(crowd_->setDestination(a, {20, 0, -20}));
    step(60);
    const glm::vec3 stopped = crowd_->position(a);
    // One second at 3.5 can bring the agent to about x = -16.5. Without this check, an agent that
    // had never moved would pass the rest of the test.
    ASSERT_GT(stopped.x, -18);  // it was walking

    crowd_->setEnabled(a, false);
    EXPECT_FALSE(crowd_->enabled(a));
    EXPECT_EQ(crowd_->activeAgentCount(), 0);
    EXPECT_EQ(crowd_->position(a), stopped);
    EXPECT_EQ(glm::length(crowd_->velocity(a)), 0.0f);
    EXPECT_FALSE(crowd_->setDestination(a, {-20, 0, 20}));
    EXPECT_FALSE(crowd_->hasDestination(a));
    step(120);
    EXPECT_EQ(crowd_->position(a), stopped);

    // Back on: same place, no destination (neither the old one nor the refused one).
    crowd_->setEnabled(a, true);
    EXPECT_TRUE(crowd_->enabled(a));
    EXPECT_LT(glm::distance(crowd_->position(a), stopped), 1e-4f);
    EXPECT_FALSE(crowd_->hasDestination(a));
    step(120);
    EXPECT_LT(glm::distance(crowd_->position(a), stopped), 1e-3f);
    // Enabling does not bring the old destination back, but the agent takes new ones again.
    EXPECT_TRUE(crowd_->setDestination(a, {-20, 0, -20}));
}

TEST_F(CrowdTest, DisabledAgentNoLongerBlocksOthers) {
    // A disabled agent standing on the line of a walker: the walker goes straight through.
    const AgentId blocker = add({0, 0, -20});
    crowd_->setEnabled(blocker, false);
    const AgentId walker = add({-10, 0, -20});
    ASSERT_TRUE(crowd_->setDestination(walker, {10, 0, -20}));
    float maxSide = 0;
    // Since the destination outlives arrival, the remaining distance is what ends this loop. The
    // walk is 20 units, about 6 seconds at the default 3.5.
    for (int i = 0;
         i < 60 * 10 && crowd_->hasDestination(walker) && crowd_->remainingDistance(walker) > 0.06f; ++i) {
        crowd_->update(kDt);
        // Adding 20 turns z into the sideways offset from the line z = -20. Stepping around the
        // blocker would take about two radii, or 1 unit, far above the 0.05 allowed.
        maxSide = std::max(maxSide, std::abs(crowd_->position(walker).z + 20));
    }
    EXPECT_LT(maxSide, 0.05f);
}

TEST_F(CrowdTest, ZeroTimeStepMovesNothing) {
    const AgentId a = add({-20, 0, -20});
    ASSERT_TRUE(crowd_->setDestination(a, {20, 0, -20}));
    step(30);
    const glm::vec3 at = crowd_->position(a);
    const float left = crowd_->remainingDistance(a);
    // Exact equality afterwards also catches a division by the zero step, since a NaN compares
    // unequal to everything.
    step(100, 0.0f);
    EXPECT_EQ(crowd_->position(a), at);
    EXPECT_EQ(crowd_->remainingDistance(a), left);
    // Normal steps must carry on from the same state, which shows that the zero steps did not
    // spoil the walk.
    step(10);
    EXPECT_GT(crowd_->position(a).x, at.x);
}

TEST_F(CrowdTest, DestinationOffTheMeshSnapsToTheNearestPoint) {
    const AgentId a = add({20, 0, -20});
    // Beyond the east edge, above the ground: snapped to the edge (eroded by the agent radius).
    ASSERT_TRUE(crowd_->setDestination(a, {34, 3, -10}));
    // Arrival is judged against this point, as the requested one at x = 34 lies off the mesh and
    // cannot be reached.
    const glm::vec3 snapped = crowd_->destination(a);
    EXPECT_GE(snapped.x, 30.0f - 0.5f - 0.65f);
    EXPECT_LE(snapped.x, 30.0f - 0.5f + 0.05f);
    EXPECT_NEAR(snapped.z, -10, 1e-3);
    EXPECT_NEAR(snapped.y, 0, 0.25);
    step(60 * 10);
    EXPECT_LT(flat(crowd_->position(a), snapped), 0.06f);
    EXPECT_LT(crowd_->remainingDistance(a), 0.06f);

    // Nowhere near the mesh: refused, the old destination stays.
    EXPECT_FALSE(crowd_->setDestination(a, {500, 0, 0}));
    EXPECT_EQ(crowd_->destination(a), snapped);
}

TEST_F(CrowdTest, DestinationAtOwnPositionStopsTheAgent) {
    const AgentId a = add({-20, 0, -20});
    ASSERT_TRUE(crowd_->setDestination(a, {20, 0, -20}));
    step(90);
    // The agent has to be near its full 3.5 first, or the stop below would prove nothing.
    ASSERT_GT(glm::length(crowd_->velocity(a)), 3.0f);
    // As the hostage does while it is close to the player: its own position, every frame.
    for (int i = 0; i < 10; ++i) {
        // The position is read anew each frame, so the target moves along with the agent. It still
        // has to come to rest within 10 frames and then not creep during the next second.
        ASSERT_TRUE(crowd_->setDestination(a, crowd_->position(a)));
        crowd_->update(kDt);
    }
    EXPECT_LT(glm::length(crowd_->velocity(a)), 1e-3f);
    const glm::vec3 at = crowd_->position(a);
    for (int i = 0; i < 60; ++i) {
        crowd_->setDestination(a, crowd_->position(a));
        crowd_->update(kDt);
    }
    EXPECT_LT(glm::distance(crowd_->position(a), at), 1e-3f);
    EXPECT_LT(crowd_->remainingDistance(a), 0.06f);
}

TEST_F(CrowdTest, AgentsAtHighQualityAvoidEachOther) {
    // They walk head-on along one line and swap places. At speed 2 the 30 units take about 15
    // seconds, so the 25 second loop covers the meeting and both arrivals.
    const AgentId west = add({-15, 0, -20}, 2.0f), east = add({15, 0, -20}, 2.0f);
    ASSERT_TRUE(crowd_->setDestination(west, {15, 0, -20}));
    ASSERT_TRUE(crowd_->setDestination(east, {-15, 0, -20}));
    float closest = 1e9f;
    for (int i = 0; i < 60 * 25; ++i) {
        crowd_->update(kDt);
        closest = std::min(closest, flat(crowd_->position(west), crowd_->position(east)));
    }
    EXPECT_GT(closest, 0.9f);  // two radii of 0.5, less a little overlap
    EXPECT_LT(flat(crowd_->position(west), {15, 0, -20}), 0.3f);
    EXPECT_LT(flat(crowd_->position(east), {-15, 0, -20}), 0.3f);
}

TEST_F(CrowdTest, QualityFollowsDistanceToThePlayer) {
    // Eight places are exactly enough for the eight cases below, so a new case needs a higher
    // limit.
    const CrowdSettings wide{.maxAgents = 8};
    // A crowd on its own long strip, so that the bands' distances fit on the ground.
    nav::TriangleSoup strip;
    strip.addGround(-10, -5, 420, 5);
    std::string error;
    auto mesh = NavMesh::build(strip, {}, error);
    ASSERT_NE(mesh, nullptr) << error;
    Crowd crowd(*mesh, wide);
    struct Case {
        float x;
        AvoidanceQuality expected;
    };
    // Each pair sits just inside its band's ends, which pins the borders between 29 and 31, 99 and
    // 101, and 299 and 301.
    const Case cases[] = {{0, AvoidanceQuality::High},    {29, AvoidanceQuality::High},
                          {31, AvoidanceQuality::Medium}, {99, AvoidanceQuality::Medium},
                          {101, AvoidanceQuality::Low},   {299, AvoidanceQuality::Low},
                          {301, AvoidanceQuality::None},  {410, AvoidanceQuality::None}};
    std::vector<AgentId> ids;
    for (const Case& c : cases) {
        AgentParams p;
        // Every agent starts with a quality other than the expected one, so a match can only come
        // from setQualityByDistance.
        p.quality = c.expected == AvoidanceQuality::None ? AvoidanceQuality::High : AvoidanceQuality::None;
        ids.push_back(crowd.addAgent({c.x, 0, 0}, p));
    }
    crowd.setQualityByDistance({0, 0, 0});
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(crowd.avoidanceQuality(ids[i]), cases[i].expected) << "at x = " << cases[i].x;
        EXPECT_EQ(crowd.updateInterval(ids[i]), cases[i].expected == AvoidanceQuality::None ? 4 : 1)
            << "at x = " << cases[i].x;
    }

    // A quality set by hand lasts only until the next setQualityByDistance, which overwrites it.
    crowd.setAvoidanceQuality(ids[0], AvoidanceQuality::Low);
    EXPECT_EQ(crowd.avoidanceQuality(ids[0]), AvoidanceQuality::Low);
    crowd.setQualityByDistance({0, 0, 0});
    EXPECT_EQ(crowd.avoidanceQuality(ids[0]), AvoidanceQuality::High);
}

// A far agent stepped every fourth frame keeps pace with one stepped every frame.
TEST_F(CrowdTest, SteppedAgentCoversTheSameGroundInJumps) {
    // The lanes are 10 units apart, so the two walkers do not disturb each other and their x
    // values can be compared directly.
    const AgentId smooth = add({-20, 0, -25}, 2.0f), stepped = add({-20, 0, -15}, 2.0f);
    crowd_->setUpdateInterval(stepped, 4);
    ASSERT_TRUE(crowd_->setDestination(smooth, {20, 0, -25}));
    ASSERT_TRUE(crowd_->setDestination(stepped, {20, 0, -15}));
    step(8);  // both have their paths and are under way
    int moves = 0;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        const float before = crowd_->position(stepped).x;
        crowd_->update(kDt);
        if (crowd_->position(stepped).x != before) ++moves;
        // Compared once per four-frame round. The tolerance is 2 * 4 / 60 + 0.01, about 0.143
        // units.
        if (frame % 4 == 3) {
            // At most a step behind (4 frames at speed 2).
            ASSERT_NEAR(crowd_->position(stepped).x, crowd_->position(smooth).x, 2.0f * 4 * kDt + 0.01f)
                << "frame " << frame;
            if (crowd_->hasPath(stepped)) {
                // The reported velocity is the walking speed, neither zero for the frames without
                // a move nor four times higher for the jump.
                ASSERT_NEAR(glm::length(crowd_->velocity(stepped)), 2.0f, 0.05f) << "frame " << frame;
            }
        }
    }
    // 600 frames at one move in four give 150 moves, with 2 to spare for where the rounds begin
    // and end.
    EXPECT_NEAR(moves, 60 * 10 / 4, 2);
    step(60 * 12);  // 40 units at 2 per second in all
    EXPECT_LT(flat(crowd_->position(stepped), {20, 0, -15}), 0.06f);
    EXPECT_LT(flat(crowd_->position(smooth), {20, 0, -25}), 0.06f);
    EXPECT_EQ(crowd_->speed(stepped), 2.0f);
}

TEST_F(CrowdTest, RemovedAgentIdReadsAsEmptyAndNeverReachesItsSuccessor) {
    const AgentId a = add({-20, 0, -20});
    crowd_->removeAgent(a);
    EXPECT_FALSE(crowd_->contains(a));
    const AgentId b = add({20, 0, 20});
    EXPECT_EQ(b.index, a.index);  // the slot is reused...
    EXPECT_NE(b, a);              // ...under a new generation
    EXPECT_FALSE(crowd_->setDestination(a, {0, 0, 20}));
    // Calls with the old id must do nothing. The checks on b below would show it slowed, disabled
    // or removed if one of them reached the reused slot.
    crowd_->setSpeed(a, 0);
    crowd_->setEnabled(a, false);
    crowd_->removeAgent(a);
    // A stale id reads as the zero vector; b stands at (20, 0, 20), so reading the wrong agent
    // would show.
    EXPECT_EQ(crowd_->position(a), glm::vec3(0));
    EXPECT_TRUE(crowd_->contains(b));
    EXPECT_TRUE(crowd_->enabled(b));
    EXPECT_EQ(crowd_->speed(b), 3.5f);
    EXPECT_EQ(crowd_->agentCount(), 1);
}

TEST_F(CrowdTest, CapacityCountsEnabledAgentsOnly) {
    Crowd small(*mesh_, CrowdSettings{.maxAgents = 2});
    const AgentId a = small.addAgent({-20, 0, -20}), b = small.addAgent({-15, 0, -20});
    ASSERT_TRUE(a.valid() && b.valid());
    eng::LogCapture log;
    EXPECT_FALSE(small.addAgent({-10, 0, -20}).valid());
    EXPECT_TRUE(log.anyContaining("the crowd is full"));

    // A disabled agent stays in the crowd but gives up its place in the limit of 2, which lets c
    // in.
    small.setEnabled(a, false);
    const AgentId c = small.addAgent({-10, 0, -20});
    ASSERT_TRUE(c.valid());
    // The earlier refusal logged the same text, so without clearing it the check below would pass
    // on the old line.
    log.clear();
    small.setEnabled(a, true);  // no room: it stays off, and says so
    EXPECT_FALSE(small.enabled(a));
    EXPECT_TRUE(log.anyContaining("the crowd is full"));
    small.removeAgent(c);
    small.setEnabled(a, true);
    EXPECT_TRUE(small.enabled(a));
    EXPECT_NEAR(small.position(a).x, -20, 1e-3);
}

TEST_F(CrowdTest, WarpMovesTheAgentAndDropsItsDestination) {
    const AgentId a = add({-20, 0, -20});
    ASSERT_TRUE(crowd_->setDestination(a, {20, 0, -20}));
    step(10);
    ASSERT_TRUE(crowd_->warp(a, {10, 2, 20}));
    EXPECT_LT(flat(crowd_->position(a), {10, 0, 20}), 1e-3f);
    EXPECT_FALSE(crowd_->hasDestination(a));
    // Half a second of steps would carry the agent off towards (20, 0, -20) if the old destination
    // were still in force.
    step(30);
    EXPECT_LT(flat(crowd_->position(a), {10, 0, 20}), 1e-3f);
    EXPECT_FALSE(crowd_->warp(a, {300, 0, 0}));
    EXPECT_LT(flat(crowd_->position(a), {10, 0, 20}), 1e-3f);
}

}  // namespace
