// Ray casts and sphere overlaps: hit data, layer masks, triggers, disabled colliders and the
// exact volume test of the overlap.
#include <algorithm>
#include <set>

#include "PhysicsFixture.h"

namespace phys::test {
namespace {

using Queries = PhysicsTest;

// Builds small collider scenes in the fixture's world and asks ray casts and sphere overlaps what
// they see, telling colliders apart by their userData tag. Most rays run along +Z, so an expected
// distance is the box centre minus its half extent. No test here steps the world, so a query has
// to notice a created, edited, disabled or destroyed collider straight away. This helper turns an
// overlap result into a set, because the order of the hits is not part of what is tested. A set
// also swallows duplicates, so a test about repeated hits has to check the size of the list
// itself.
std::set<uint64_t> userDataOf(const std::vector<OverlapHit>& hits) {
    std::set<uint64_t> s;
    for (const OverlapHit& h : hits) s.insert(h.userData);
    return s;
}

TEST_F(Queries, RayHitCarriesPointNormalDistanceAndCollider) {
    const ColliderId target = box({0, 0, 10}, {1, 1, 1}, 0, false, 42);
    auto hit = world.raycast({0, 0, 0}, {0, 0, 3});  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, target);
    EXPECT_EQ(hit->userData, 42u);
    // The near face lies at 10 - 1 = 9. The direction is 3 long, so a distance counted in
    // multiples of it would come out as 3 here.
    EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // The normal has to be unit length even though the direction passed in was not.
    EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-4f);
}

TEST_F(Queries, RayFollowsRotationScaleAndCentreOfTheCollider) {
    struct Case {
        const char* name;
        glm::quat rotation;
        glm::vec3 scale;
        glm::vec3 center;
        float distance;
    };
    // Distances from a box centred at z = 10 with half extent 1. Turned 45 degrees, an edge faces
    // the ray at sqrt(2) from the centre: 10 - 1.414 = 8.586. Scale 2 doubles the half extent: 10
    // - 2 = 8. A centre offset of -2 gives 10 - 2 - 1 = 7. In the last row scale also doubles the
    // offset of -1, so 10 - 2 - 2 = 6, while an unscaled offset would give 7.
    const Case cases[] = {
        {"plain", glm::quat(1, 0, 0, 0), glm::vec3(1), glm::vec3(0), 9.0f},
        {"turned 45 degrees", glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)), glm::vec3(1),
         glm::vec3(0), 10.0f - std::sqrt(2.0f)},
        {"scaled twice", glm::quat(1, 0, 0, 0), glm::vec3(2), glm::vec3(0), 8.0f},
        {"centre moved toward the ray", glm::quat(1, 0, 0, 0), glm::vec3(1), glm::vec3(0, 0, -2), 7.0f},
        {"centre scaled with the collider", glm::quat(1, 0, 0, 0), glm::vec3(2), glm::vec3(0, 0, -1), 6.0f},
    };
    for (const Case& c : cases) {
        // Each case gets its own world, otherwise the box of an earlier row would still stand at
        // the same place and could be hit instead.
        PhysicsWorld w;
        ColliderDesc d;
        d.shape = BoxShape{glm::vec3(1)};
        d.pose.position = {0, 0, 10};
        d.pose.rotation = c.rotation;
        d.scale = c.scale;
        d.center = c.center;
        w.createCollider(d);
        auto hit = w.raycast({0, 0, 0}, {0, 0, 1});
        ASSERT_TRUE(hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f) << c.name;
    }
}

TEST_F(Queries, RayLayerMaskSelectsWhatItSees) {
    // Three thin slabs stand one behind another, so the answer shows which of them the mask let
    // the ray pass. The nearest is on the layer that the default mask leaves out.
    box({0, 0, 3}, {1, 1, 0.1f}, kIgnoreRaycastLayer, false, 2);
    box({0, 0, 5}, {1, 1, 0.1f}, 0, false, 0);
    box({0, 0, 10}, {1, 1, 0.1f}, 3, false, 3);
    struct Case {
        uint32_t mask;
        int expected;  // userData of the hit, -1 for none
    };
    // The default mask skips the slab at 3 and finds the one at 5, while kAllLayers stops at 3.
    // Mask 1 << 3 passes through both nearer slabs to reach the one at 10. Zero selects no layer,
    // and layer 5 holds no collider. With bits 2 and 3 together the nearer of the two slabs wins.
    const Case cases[] = {
        {kDefaultRaycastLayers, 0}, {1u << 3, 3}, {kAllLayers, 2}, {0u, -1}, {1u << 5, -1},
        {(1u << 3) | (1u << 2), 2},
    };
    for (const Case& c : cases) {
        auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, kInfinity, c.mask);
        // Zero is a real userData here, so a miss needs the separate value -1. It is handled
        // before the cast below, which would turn -1 into a huge unsigned number.
        if (c.expected < 0) {
            EXPECT_FALSE(hit) << "mask " << c.mask;
        } else {
            ASSERT_TRUE(hit) << "mask " << c.mask;
            EXPECT_EQ(hit->userData, uint64_t(c.expected)) << "mask " << c.mask;
        }
    }
}

TEST_F(Queries, RayIgnoresTriggersUnlessAsked) {
    // The trigger is the nearer box, so the default cast must go through it to reach the solid
    // one, and the cast with Collide must stop at it.
    box({0, 0, 3}, {1, 1, 1}, 0, true, 1);
    box({0, 0, 8}, {1, 1, 1}, 0, false, 2);
    EXPECT_EQ(world.raycast({0, 0, 0}, {0, 0, 1})->userData, 2u);
    EXPECT_EQ(world.raycast({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, QueryTriggers::Collide)->userData,
              1u);
}

TEST_F(Queries, RayStartingInsideAColliderSeesOnlyWhatLiesBeyond) {
    box({0, 0, 0}, {1, 1, 1}, 0, false, 1);
    box({0, 0, 6}, {1, 1, 1}, 0, false, 2);
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userData, 2u);
    auto all = world.raycastAll({0, 0, 0}, {0, 0, 1});
    // One hit means the surrounding box is left out altogether: neither a hit at distance 0 nor
    // its far face at z = 1 is reported.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].userData, 2u);
}

TEST_F(Queries, RayLengthLimitsTheCastAndAnEndlessRayStaysPrecise) {
    box({0, 0, 10}, {1, 1, 1});
    // The near face is at 9, so a ray of 8.9 ends just short of it and one of 9.1 just reaches it.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 8.9f));
    EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 9.1f));
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}));   // no direction
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, -1}));  // pointing away from everything

    // This box is above the origin, out of line with the one at z = 10. Its near face is at 1500 -
    // 1 = 1499, and the tight tolerance shows that an unlimited length costs no accuracy at that
    // range.
    box({0, 1500, 0}, {1, 1, 1}, 0, false, 7);
    auto far = world.raycast({0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(far);
    EXPECT_EQ(far->userData, 7u);
    EXPECT_NEAR(far->distance, 1499.0f, 1e-2f);
}

TEST_F(Queries, RayAllReturnsOneHitPerColliderSortedByDistance) {
    // Created far to near, so the sort has to do the work.
    box({0, 0, 30}, {1, 1, 1}, 0, false, 30);
    box({0, 0, 20}, {1, 1, 1}, 0, false, 20);
    box({0, 0, 10}, {1, 1, 1}, 0, false, 10);
    box({0, 0, 15}, {1, 1, 1}, 0, true, 15);  // a trigger: left out by default
    auto hits = world.raycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].userData, 10u);
    EXPECT_EQ(hits[1].userData, 20u);
    EXPECT_EQ(hits[2].userData, 30u);
    EXPECT_NEAR(hits[1].distance, 19.0f, 1e-3f);
    EXPECT_NEAR(hits[1].point.z, 19.0f, 1e-3f);
    // Within 25 units lie the faces at 9, 14 and 19, the middle one being the trigger that now
    // counts; the face at 29 is too far. The size is 3 again, but for a different set of
    // colliders.
    EXPECT_EQ(world.raycastAll({0, 0, 0}, {0, 0, 1}, 25.0f, kAllLayers, QueryTriggers::Collide).size(), 3u);
}

TEST_F(Queries, RayAllCountsATerrainOnceThoughItCrossesManyTriangles) {
    ColliderDesc d;
    d.shape = rollingTerrain(33, 1.0f, {-16, 0, -16});
    d.pose.position = {-16, 0, -16};
    d.userData = 5;
    world.createCollider(d);
    // A shallow ray that dips into the hills and out again several times.
    auto hits = world.raycastAll({-15, 1.2f, 0.3f}, {1, 0, 0}, 30.0f, kAllLayers);
    // One hit per triangle would give several entries for this ray; the result holds one per
    // collider.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].userData, 5u);
}

TEST_F(Queries, HeightFieldStartsAtItsOriginAndInterpolatesBetweenSamples) {
    ColliderDesc d;
    HeightFieldShape h;
    h.samplesX = 3;
    h.samplesZ = 2;
    h.spacing = 2;
    // Samples are stored row by row along X, at index z * 3 + x. With a spacing of 2 the grid
    // covers 4 units in X and 2 in Z, starting at the pose position and not centred on it.
    h.heights = {0, 1, 2, 3, 4, 5};
    d.shape = h;
    d.pose.position = {100, 10, 100};
    world.createCollider(d);
    struct Case {
        float x, z, y;
    };
    // The heights rise by 1 per sample along X and 3 along Z: a plane, whatever the triangle split.
    const Case cases[] = {{100.5f, 100.5f, 11.0f}, {102, 101, 12.5f}, {103.5f, 101.9f, 14.6f}};
    // For x = 103.5, z = 101.9 the local offsets are 3.5 and 1.9. That is 1.75 samples along X and
    // 0.95 along Z, so the height is 1.75 + 0.95 * 3 = 4.6, and the pose adds 10 for 14.6.
    for (const Case& c : cases) {
        auto hit = world.raycast({c.x, 50, c.z}, {0, -1, 0});
        ASSERT_TRUE(hit) << c.x << "," << c.z;
        EXPECT_GT(hit->normal.y, 0.0f);
        EXPECT_NEAR(hit->point.y, c.y, 1e-3f) << c.x << "," << c.z;
    }
    // The grid spans X 100 to 104 and Z 100 to 102, so x = 99 and z = 103 each lie one unit off an
    // edge.
    EXPECT_FALSE(world.raycast({99, 50, 101}, {0, -1, 0}));  // outside the grid
    EXPECT_FALSE(world.raycast({102, 50, 103}, {0, -1, 0}));
}

TEST_F(Queries, MeshIsHitFromItsFrontOnly) {
    ColliderDesc d;
    MeshShape m;
    m.vertices = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}};
    m.indices = {0, 2, 1, 0, 3, 2};  // counter-clockwise seen from above
    d.shape = m;
    world.createCollider(d);
    // The point is off the diagonal x = z that the two triangles share, so the ray meets the
    // inside of one triangle and not the seam.
    auto fromAbove = world.raycast({0.2f, 5, 0.3f}, {0, -1, 0});
    ASSERT_TRUE(fromAbove);
    EXPECT_NEAR(fromAbove->point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(fromAbove->normal.y, 1.0f, 1e-4f);
    // The same spot from below meets the back of the triangle, which does not count as a hit.
    EXPECT_FALSE(world.raycast({0.2f, -5, 0.3f}, {0, 1, 0}));
}

TEST_F(Queries, DisabledAndDestroyedCollidersAreInvisible) {
    const ColliderId near = box({0, 0, 5}, {1, 1, 1}, 0, false, 1);
    box({0, 0, 10}, {1, 1, 1}, 0, false, 2);
    world.setEnabled(near, false);
    EXPECT_EQ(world.raycast({0, 0, 0}, {0, 0, 1})->userData, 2u);
    // The sphere ends at z = 6.5 and the second box starts at 9, so an empty result can come only
    // from the first box being disabled.
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 0, 5}, 1.5f)), std::set<uint64_t>{});
    world.setEnabled(near, true);
    EXPECT_EQ(world.raycast({0, 0, 0}, {0, 0, 1})->userData, 1u);
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 0, 5}, 1.5f)), std::set<uint64_t>{1});

    world.destroyCollider(near);
    EXPECT_FALSE(world.isValid(near));
    EXPECT_EQ(world.raycast({0, 0, 0}, {0, 0, 1})->userData, 2u);
    // The freed slot is reused, but the old handle stays dead.
    const ColliderId reused = box({50, 0, 0}, {1, 1, 1}, 0, false, 3);
    // The index alone cannot tell the two handles apart, so the checks below show that validity
    // rests on more than the index.
    EXPECT_EQ(reused.index, near.index);
    EXPECT_FALSE(world.isValid(near));
    // A dead handle reads as 0, not as the 3 that belongs to the collider now in that slot.
    EXPECT_EQ(world.userData(near), 0u);
    world.setEnabled(near, false);  // a dead handle changes nothing
    EXPECT_TRUE(world.isEnabled(reused));
}

TEST_F(Queries, SphereOverlapTestsTheVolumesNotTheirBounds) {
    box({5.5f, 0, 0}, {1, 1, 1}, 0, false, 1);         // near face at 4.5: partly inside
    box({4.0f, 4.0f, 0}, {1, 1, 1}, 0, false, 2);      // centre outside (5.66), corner inside (4.24)
    box({4.6f, 4.6f, 0}, {1, 1, 1}, 0, false, 3);      // bounds meet, corner at 5.09: outside
    sphere({6.6f, 0, 0}, 1.5f, 0, false, 4);           // surface at 5.1: outside
    sphere({0, 6.4f, 0}, 1.5f, 0, false, 5);           // surface at 4.9: inside
    box({1, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, true, 6);    // a trigger
    box({-2, 0, 0}, {0.5f, 0.5f, 0.5f}, 7, false, 7);  // another layer
    box({0, -5.5f, 0}, {50, 0.5f, 50}, 0, false, 8);   // ground whose top is 5 below: touching
    box({0, -6.5f, 0}, {50, 0.5f, 50}, 0, false, 9);   // one metre lower: not touching

    // The radius is 5. Box 3 is the reason for an exact test: its bounds start at 3.6 on both
    // axes, inside the sphere's bounds, but its nearest corner is sqrt(3.6² + 3.6²) = 5.09 away.
    // Box 8 is exactly 5 away and counts, so touching is an overlap.
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 0, 0}, 5.0f)), (std::set<uint64_t>{1, 2, 5, 7, 8}));
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 0, 0}, 5.0f, kAllLayers, QueryTriggers::Collide)),
              (std::set<uint64_t>{1, 2, 5, 6, 7, 8}));
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 0, 0}, 5.0f, ~(1u << 7))), (std::set<uint64_t>{1, 2, 5, 8}));
    // Box 6 spans X from 0.5 to 1.5, so a zero radius at the origin misses it, while the same
    // query at x = 1 lies inside it.
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 0, 0}, 0.0f, kAllLayers, QueryTriggers::Collide)),
              std::set<uint64_t>{});
    EXPECT_EQ(userDataOf(world.overlapSphere({1, 0, 0}, 0.0f, kAllLayers, QueryTriggers::Collide)),
              std::set<uint64_t>{6});  // a point inside still counts
    // A negative radius gives an empty result, although the origin is surrounded by colliders.
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, -1.0f).empty());
}

TEST_F(Queries, SphereOverlapReportsEachColliderOnce) {
    // A terrain and a mesh each meet the sphere with many triangles.
    ColliderDesc terrain;
    terrain.shape = rollingTerrain(33, 0.5f, {-8, 0, -8});
    terrain.pose.position = {-8, 0, -8};
    terrain.userData = 1;
    world.createCollider(terrain);
    ColliderDesc mesh;
    MeshShape m;
    // Builds a flat sheet of 9 by 9 vertices, 0.5 apart, from -2 to 2 in X and Z, just below the
    // centre of the sphere used later.
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x) m.vertices.push_back({x * 0.5f - 2, 1.4f, z * 0.5f - 2});
    for (uint32_t z = 0; z < 8; ++z) {
        for (uint32_t x = 0; x < 8; ++x) {
            // i is the cell's first corner, i + 1 its neighbour along X and i + 9 the one in the
            // next row. Cell x = 1, z = 0 gives the triangles 1, 10, 2 and 2, 10, 11, both wound
            // to face up.
            const uint32_t i = z * 9 + x;
            m.indices.insert(m.indices.end(), {i, i + 9, i + 1, i + 1, i + 9, i + 10});
        }
    }
    mesh.shape = m;
    mesh.userData = 2;
    world.createCollider(mesh);
    box({0, 1.5f, 0}, {0.2f, 0.2f, 0.2f}, 0, false, 3);

    auto hits = world.overlapSphere({0, 1.5f, 0}, 2.0f);
    // The size is checked before the set, since duplicates would vanish in the set.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(userDataOf(hits), (std::set<uint64_t>{1, 2, 3}));
    for (const OverlapHit& h : hits) EXPECT_EQ(world.userData(h.collider), h.userData);
}

TEST_F(Queries, CharacterControllerIsSeenByRaysAndOverlaps) {
    CharacterDesc c;
    c.position = {0, 0, 10};
    c.center = {0, 1, 0};
    c.userData = 77;
    const ColliderId player = world.createCharacter(c);
    ASSERT_TRUE(player.valid());
    // The ray runs at y = 1 because the capsule is centred one unit above the character's
    // position. The expected 9.5 is 10 minus a radius of 0.5.
    auto hit = world.raycast({0, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, player);
    EXPECT_EQ(hit->userData, 77u);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    // From z = 8 the capsule's surface is 2 - 0.5 = 1.5 away, so a radius of 1.6 reaches it and
    // 1.4 does not.
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 1, 8}, 1.6f)), std::set<uint64_t>{77});
    EXPECT_EQ(userDataOf(world.overlapSphere({0, 1, 8}, 1.4f)), std::set<uint64_t>{});
}

TEST_F(Queries, BadShapesAreRefusedWithALogLine) {
    eng::LogCapture log;
    ColliderDesc d;
    // One half extent is zero, so the box has no volume.
    d.shape = BoxShape{glm::vec3(1, 0, 1)};
    EXPECT_FALSE(world.createCollider(d).valid());
    HeightFieldShape h;
    h.samplesX = 4;
    h.samplesZ = 4;
    // A 4 by 4 grid needs 16 heights and gets 15.
    h.heights.assign(15, 0.0f);
    d.shape = h;
    EXPECT_FALSE(world.createCollider(d).valid());
    MeshShape m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow the indices 0 to 2, so 3 points past the end.
    m.indices = {0, 1, 3};
    d.shape = m;
    EXPECT_FALSE(world.createCollider(d).valid());
    // The shape is valid again, which leaves the layer as the reason for refusal: 32 has no bit in
    // a 32-bit mask.
    d.shape = SphereShape{1};
    d.layer = 32;
    EXPECT_FALSE(world.createCollider(d).valid());
    // A refused collider must leave nothing behind in the world.
    EXPECT_EQ(world.colliderCount(), 0);
    EXPECT_TRUE(log.anyContaining("height field heights do not fill its grid"));
    EXPECT_TRUE(log.anyContaining("mesh index out of range"));
}

TEST_F(Queries, ChangedShapesScalesAndCentresTakeEffectAtOnce) {
    ColliderDesc d;
    HeightFieldShape flat;
    flat.samplesX = flat.samplesZ = 3;
    flat.heights.assign(9, 1.0f);
    d.shape = flat;
    const ColliderId terrain = world.createCollider(d);
    EXPECT_NEAR(world.raycast({1, 10, 1}, {0, -1, 0})->point.y, 1.0f, 1e-4f);
    HeightFieldShape raised = flat;
    raised.heights.assign(9, 4.0f);
    ASSERT_TRUE(world.setShape(terrain, raised));
    EXPECT_NEAR(world.raycast({1, 10, 1}, {0, -1, 0})->point.y, 4.0f, 1e-4f);
    // Scale applies to the heights as well: 4 * 0.5 = 2.
    world.setScale(terrain, {1, 0.5f, 1});
    EXPECT_NEAR(world.raycast({1, 10, 1}, {0, -1, 0})->point.y, 2.0f, 1e-4f);
    world.setScale(terrain, {2, 0.5f, 2});  // the grid now spans 4 units
    // The point (3.5, 3.5) was off the unscaled grid, which spans 2 units, so a hit proves that
    // the X and Z scale took effect.
    EXPECT_TRUE(world.raycast({3.5f, 10, 3.5f}, {0, -1, 0}));

    const ColliderId crate = box({20, 0, 0}, {1, 1, 1}, 0, false, 1);
    world.setCenter(crate, {0, 0, -3});
    EXPECT_NEAR(world.raycast({20, 0, -10}, {0, 0, 1})->distance, 6.0f, 1e-3f);  // near face at z = -4
    const Aabb b = world.bounds(crate);
    // The bounds follow the moved centre, while the pose stays at z = 0.
    EXPECT_NEAR(b.center().z, -3.0f, 1e-3f);
    world.setUserData(crate, 2);
    EXPECT_EQ(world.raycast({20, 0, -10}, {0, 0, 1})->userData, 2u);
    world.setLayer(crate, 4);
    // Mask 1 selects layer 0, which the crate has just left for layer 4.
    EXPECT_FALSE(world.raycast({20, 0, -10}, {0, 0, 1}, kInfinity, 1u));
    EXPECT_TRUE(world.raycast({20, 0, -10}, {0, 0, 1}, kInfinity, 1u << 4));
    world.setTrigger(crate, true);
    // The mask admits every layer, so this miss comes from the crate now being a trigger.
    EXPECT_FALSE(world.raycast({20, 0, -10}, {0, 0, 1}, kInfinity, kAllLayers));
}

}  // namespace
}  // namespace phys::test
