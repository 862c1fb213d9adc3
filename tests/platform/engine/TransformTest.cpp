// Transforms keep their world values until something above them changes. Every way of changing a
// transform (its local values, its world values, its parent, a copy, a scene file) must leave every
// transform below it reading exactly what walking the parent chain afresh gives, and the followed
// ones must be reported moved.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "support/TestWorld.h"

namespace {

using eng::GameObject;
using eng::quat;
using eng::Transform;
using eng::vec3;

// World values recomputed from the local ones, up the chain, with no cache.
struct Fresh {
    glm::mat4 matrix;
    vec3 position;
    quat rotation;
    vec3 scale;
};

Fresh fresh(const Transform& t) {
    if (!t.parent()) return {t.localMatrix(), t.localPosition(), t.localRotation(), t.localScale()};
    const Fresh p = fresh(*t.parent());
    return {p.matrix * t.localMatrix(), vec3(p.matrix * glm::vec4(t.localPosition(), 1.0f)),
            glm::normalize(p.rotation * t.localRotation()), p.scale * t.localScale()};
}

// Empty when `t` reads exactly its fresh values.
std::string staleness(const Transform& t) {
    const Fresh f = fresh(t);
    std::string why;
    if (t.localToWorld() != f.matrix) why += " matrix";
    if (t.position() != f.position) why += " position";
    if (t.rotation() != f.rotation) why += " rotation";
    if (t.lossyScale() != f.scale) why += " scale";
    return why.empty() ? why : t.gameObject().name() + ":" + why;
}

class TransformCacheTest : public ::testing::Test {
protected:
    void SetUp() override { enginetest::registerTestTypes(); }
    test::TestWorld w;

    GameObject* make(const std::string& name, GameObject* parent, const vec3& at) {
        GameObject* o = w.engine().createObject(name);
        if (parent) o->transform().setParent(&parent->transform(), false);
        o->transform().setLocalPosition(at);
        return o;
    }
    // Every live object reads its fresh values. Reading them also fills the caches, so that the
    // next change has something to make stale.
    void expectAllFresh(const std::string& after) {
        for (GameObject* o : w.engine().objects()) {
            if (!o) continue;
            EXPECT_EQ(staleness(o->transform()), "") << "after " << after;
        }
    }
};

TEST_F(TransformCacheTest, EveryChangeReachesEverythingBelowIt) {
    // A - B - C - D, and E beside them.
    GameObject* a = make("A", nullptr, {1, 2, 3});
    GameObject* b = make("B", a, {0, 0, 10});
    GameObject* c = make("C", b, {0, 1, 0});
    GameObject* d = make("D", c, {2, 0, 0});
    GameObject* e = make("E", nullptr, {-30, 0, 5});
    Transform &A = a->transform(), &B = b->transform(), &C = c->transform(), &D = d->transform(),
              &E = e->transform();

    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"the root moved",
         [&] {
             A.setLocalPosition({5, 0, -2});
         }},
        {"the root turned",
         [&] {
             A.setLocalRotation(eng::eulerToQuat({0, 90, 0}));
         }},
        {"a parent scaled",
         [&] {
             B.setLocalScale({2, 0.5f, 3});
         }},
        {"a middle one turned by Euler angles",
         [&] {
             B.setLocalEulerAngles({10, 20, 30});
         }},
        {"a world position set below a turned, scaled parent",
         [&] {
             C.setPosition({4, 4, 4});
         }},
        {"a world rotation set",
         [&] {
             C.setRotation(eng::eulerToQuat({0, -45, 0}));
         }},
        {"world Euler angles set",
         [&] {
             D.setEulerAngles({5, 6, 7});
         }},
        {"translated in its own space",
         [&] {
             B.translate({1, 0, 0});
         }},
        {"translated in world space",
         [&] {
             B.translate({0, 2, 0}, eng::Space::World);
         }},
        {"rotated in its own space",
         [&] {
             A.rotate({0, 1, 0}, 30);
         }},
        {"rotated in world space",
         [&] {
             C.rotate({1, 0, 0}, 15, eng::Space::World);
         }},
        {"looked at a point",
         [&] {
             B.lookAt({0, 0, 0});
         }},
        {"re-parented, keeping its world pose", [&] { C.setParent(&E, true); }},
        {"its new parent moved",
         [&] {
             E.setPosition({0, 10, 0});
         }},
        {"its old parent moved",
         [&] {
             B.setPosition({-7, 0, 0});
         }},
        {"re-parented, keeping its local pose", [&] { C.setParent(&A, false); }},
        {"made a root", [&] { C.setParent(nullptr); }},
        {"switched off and its parent moved",
         [&] {
             C.setParent(&B, false);
             c->setActive(false);
             B.setLocalPosition({3, 3, 3});
         }},
        {"switched on again", [&] { c->setActive(true); }},
        {"the same value written again", [&] { A.setLocalPosition(A.localPosition()); }},
    };
    expectAllFresh("building");
    for (auto& [what, change] : changes) {
        change();
        expectAllFresh(what);
    }

    // A copy starts where it was put, its children with it, and moves on its own.
    GameObject* copy = w.engine().instantiate(*a, {50, 0, 0}, eng::eulerToQuat({0, 180, 0}));
    expectAllFresh("a copy was made");
    copy->transform().setLocalScale({3, 3, 3});
    expectAllFresh("the copy scaled");
    A.setLocalPosition({0, 0, 0});
    expectAllFresh("the original moved after the copy");

    // A child destroyed while its parent moves, and a destroyed parent's former children.
    w.engine().destroy(c);
    B.setLocalPosition({9, 9, 9});
    w.step();
    expectAllFresh("a child was destroyed");
}

TEST_F(TransformCacheTest, SceneFilesAndCopiesOfThemReadFresh) {
    ASSERT_TRUE(w.loadJson("T", R"({"objects": [
        {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
            {"name": "Mid", "position": [0, 0, 5], "rotation": [30, 0, 0], "children": [
                {"name": "Leaf", "position": [1, 1, 1], "scale": [0.5, 0.5, 0.5]}]}]}]})"));
    expectAllFresh("loading");
    const vec3 leaf = w.find("Root/Mid/Leaf").transform().position();
    w.find("Root").transform().setLocalPosition({0, 0, 0});
    expectAllFresh("the loaded root moved");
    EXPECT_NE(w.find("Root/Mid/Leaf").transform().position(), leaf);
    GameObject* copy = w.engine().instantiate(w.find("Root"), {-5, 0, 0}, quat(1, 0, 0, 0));
    copy->findChild("Mid")->transform().setLocalRotation(quat(1, 0, 0, 0));
    expectAllFresh("a copy of the loaded tree");
}

TEST_F(TransformCacheTest, FollowedTransformsAreReportedOnceEachWhenTheyOrTheirParentsMove) {
    GameObject* a = make("A", nullptr, {0, 0, 0});
    GameObject* b = make("B", a, {0, 0, 1});
    GameObject* c = make("C", b, {0, 1, 0});
    GameObject* other = make("Other", nullptr, {5, 0, 0});
    eng::MovedTransforms moved;
    auto take = [&] {
        std::multiset<std::string> names;
        moved.take([&](Transform& t) {
            names.insert(t.gameObject().name());
            // Handed over up to date.
            EXPECT_EQ(staleness(t), "");
        });
        return names;
    };
    using Names = std::multiset<std::string>;
    // Followed while out of date: on the list at once, each once, with the follower's pointer.
    int tagB = 0, tagC = 0, tagC2 = 0;
    b->transform().follow(moved, &tagB);
    c->transform().follow(moved, &tagC);
    c->transform().follow(moved, &tagC2);  // following again changes the pointer only
    other->transform().follow(moved, nullptr);
    EXPECT_EQ(b->transform().followData(), &tagB);
    EXPECT_EQ(c->transform().followData(), &tagC2);
    EXPECT_EQ(take(), (Names{"B", "C", "Other"}));
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(take(), Names{});

    // A root's move reaches the followed ones below it, each once however often it moves.
    a->transform().setLocalPosition({1, 0, 0});
    a->transform().setLocalPosition({2, 0, 0});
    c->transform().position();  // read in between: the next change puts it on again, still once
    a->transform().setLocalRotation(eng::eulerToQuat({0, 90, 0}));
    EXPECT_EQ(take(), (Names{"B", "C"}));
    // Writing what is there already moves nothing.
    a->transform().setLocalRotation(a->transform().localRotation());
    EXPECT_EQ(take(), Names{});
    // Re-parenting moves it even when its local pose stays.
    c->transform().setParent(&other->transform(), false);
    EXPECT_EQ(take(), Names{"C"});
    // A layer change is reported too (physics mirrors it); no change is not.
    other->setLayer(4);
    other->setLayer(4);
    EXPECT_EQ(take(), (Names{"Other"}));

    // Unfollowed while on the list, it is off it; a destroyed one leaves it too.
    other->transform().setLocalPosition({6, 0, 0});
    c->transform().unfollow();
    EXPECT_EQ(c->transform().followData(), nullptr);
    EXPECT_EQ(take(), Names{"Other"});
    other->transform().setLocalPosition({7, 0, 0});
    EXPECT_EQ(take(), Names{"Other"});
    b->transform().setLocalPosition({0, 0, 3});
    w.engine().destroy(b);
    w.step();
    EXPECT_EQ(take(), Names{});
    other->transform().unfollow();
}

}  // namespace
