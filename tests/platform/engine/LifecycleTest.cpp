// Object model semantics the game relies on: hook order, inactive-at-load objects, routines,
// delayed calls, messages, handles, destroy, copies and surviving objects.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "support/TestWorld.h"

using namespace enginetest;
using eng::GameObject;

namespace {

// The call log behind calls() is shared between tests, so it is emptied before each one, while the
// world is a new member for each test. Component types must be registered before a scene names
// them in its JSON.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        calls().clear();
    }
    // Loads a scene from JSON text and returns the calls made while loading.
    void load(const std::string& json) { ASSERT_TRUE(w.loadJson("T", json)); }
    // Copies the log and empties it, so each expectation covers only what happened since the
    // previous take.
    std::vector<std::string> take() {
        auto c = calls();
        calls().clear();
        return c;
    }
    test::TestWorld w;
};

using Calls = std::vector<std::string>;

// Loading wakes and enables one object completely before the next, in file order. Start waits for
// the first frame, where every start runs before any update, and every update before any
// lateUpdate.
TEST_F(EngineTest, HooksRunInOrderAndStartPrecedesFirstUpdate) {
    load(R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
        {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]})");
    EXPECT_EQ(take(), (Calls{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
    w.step();
    EXPECT_EQ(take(), (Calls{"a.start", "b.start", "a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));
    w.find("A").setActive(false);
    EXPECT_EQ(take(), (Calls{"a.onDisable"}));
    w.find("A").setActive(true);  // on again: onEnable only, no second awake or start
    w.step();
    // A re-enabled component rejoins at the end of the update list.
    EXPECT_EQ(take(), (Calls{"a.onEnable", "b.update", "a.update", "b.lateUpdate", "a.lateUpdate"}));
    w.engine().destroy(&w.find("B"));
    w.step();
    // Marked for removal, it stops updating at once and goes at the end of the frame.
    EXPECT_EQ(take(), (Calls{"a.update", "a.lateUpdate", "b.onDisable", "b.onDestroy"}));
}

TEST_F(EngineTest, InactiveAtLoadIsWokenWhenFirstSwitchedOn) {
    load(R"({"objects": [
        {"name": "Panel", "active": false, "children": [
            {"name": "Inner", "components": [{"type": "Recorder", "label": "inner"}]}]}]})");
    w.step(3);
    EXPECT_TRUE(take().empty());
    // Inner's own switch was never turned off; it is inactive only through its parent. Waking
    // happens inside the setActive call on Panel, while start still waits for the next frame.
    EXPECT_FALSE(w.find("Panel/Inner").activeInHierarchy());
    w.find("Panel").setActive(true);
    EXPECT_EQ(take(), (Calls{"inner.awake", "inner.onEnable"}));
    w.step();
    EXPECT_EQ(take(), (Calls{"inner.start", "inner.update", "inner.lateUpdate"}));
}

// Unlike an inactive object, a disabled component on an active object gets its awake during
// loading. Only onEnable and start are held back until it is enabled.
TEST_F(EngineTest, DisabledComponentIsAwokenButStartsWhenFirstEnabled) {
    load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "a", "enabled": false}]}]})");
    EXPECT_EQ(take(), (Calls{"a.awake"}));
    w.step(2);
    EXPECT_TRUE(take().empty());
    w.get<Recorder>("A").setEnabled(true);
    w.step();
    EXPECT_EQ(take(), (Calls{"a.onEnable", "a.start", "a.update", "a.lateUpdate"}));
}

TEST_F(EngineTest, ComponentsWithoutUpdateStayOffTheUpdateList) {
    load(R"({"objects": [{"name": "A", "components": [{"type": "Quiet"}]}]})");
    // The hooks mask belongs to the type, not to the instance. Recorder is the counterpart that
    // shows the bit is really set for a type with an update, so the zero for Quiet means
    // something.
    EXPECT_EQ(eng::TypeRegistry::instance().require<Quiet>().hooks & eng::HookUpdate, 0u);
    EXPECT_NE(eng::TypeRegistry::instance().require<Recorder>().hooks & eng::HookUpdate, 0u);
}

// Its routines write to seen, so the tests can tell from the entries how far each one got. One
// routine waits for time and then for a frame, the other waits a frame at a time without end.
class Looper : public eng::Component {
public:
    std::vector<int> seen;
    eng::Routine run() {
        seen.push_back(0);
        co_await eng::Seconds(0.5f);
        seen.push_back(1);
        co_await eng::NextFrame{};
        seen.push_back(2);
    }
    eng::Routine frames() {
        for (;;) {
            seen.push_back(static_cast<int>(eng::Time::frameCount()));
            co_await eng::NextFrame{};
        }
    }
};

TEST_F(EngineTest, RoutineRunsAtOnceToItsFirstWaitThenResumesOnScaledTime) {
    eng::TypeRegistry::instance().add<Looper>("Looper");
    GameObject* o = w.engine().createObject("L");
    auto* l = o->addComponent<Looper>();
    l->startRoutine(l->run());
    EXPECT_EQ(l->seen, (std::vector<int>{0}));  // before any frame
    // 29 frames of 1/60 s make about 0.483 s, just short of the half second, so nothing new may
    // appear yet.
    w.step(29);
    EXPECT_EQ(l->seen.size(), 1u);
    w.step();  // 30 frames of 1/60 s: half a second
    EXPECT_EQ(l->seen, (std::vector<int>{0, 1}));
    w.step();
    EXPECT_EQ(l->seen, (std::vector<int>{0, 1, 2}));
}

TEST_F(EngineTest, TimeScaleZeroHoldsSecondsButNotFrames) {
    // The registry is a single instance for the process and another test adds Looper too, so
    // adding the same type again has to be accepted.
    eng::TypeRegistry::instance().add<Looper>("Looper");
    GameObject* o = w.engine().createObject("L");
    auto* timed = o->addComponent<Looper>();
    auto* framed = o->addComponent<Looper>();
    timed->startRoutine(timed->run());
    framed->startRoutine(framed->frames());
    eng::Time::setTimeScale(0);
    w.step(100);
    EXPECT_EQ(timed->seen.size(), 1u);
    // One entry comes from the start of the routine, before any frame, and 100 from the steps. The
    // timed routine still has only its first entry because scaled time did not move.
    EXPECT_EQ(framed->seen.size(), 101u);
    eng::Time::setTimeScale(1);
    // None of the half second was used up while time stood still, so the full 30 frames are needed
    // now.
    w.step(30);
    EXPECT_EQ(timed->seen.size(), 2u);
}

TEST_F(EngineTest, RoutinesStopWhenTheObjectIsSwitchedOffAndDoNotRestart) {
    load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "a"}]}]})");
    auto& r = w.get<Recorder>("A");
    w.step();
    // Drops the load and first frame calls, so the counts below cover only what follows the start
    // of the routine.
    take();
    eng::RoutineId id = r.startRoutine("Tick", 1.0f);
    EXPECT_TRUE(w.engine().scheduler().running(id));
    w.find("A").setActive(false);
    EXPECT_FALSE(w.engine().scheduler().running(id));
    w.find("A").setActive(true);
    // Ample frames for a routine that had survived or been restarted to show itself. A restart
    // would log tick0 a second time, and a survivor would reach tick1.
    w.seconds(2);
    auto c = take();
    EXPECT_EQ(std::count(c.begin(), c.end(), "a.tick1"), 0);
    EXPECT_EQ(std::count(c.begin(), c.end(), "a.tick0"), 1);
}

// Counts how many routine frames holding one were destroyed.
struct FrameGuard {
    static inline int destroyed = 0;
    ~FrameGuard() { ++destroyed; }
};

// One routine counts how often it runs, the other stops a routine chosen by the test. Together
// they cover a stop that happens while the scheduler is working through the routines waiting for
// the same frame.
class Stopper : public eng::Component {
public:
    int resumes = 0;
    eng::RoutineId victim;
    eng::Routine spin() {
        // The guard lives in the coroutine's frame. As the loop never ends, its destructor can run
        // only when the scheduler destroys that frame, which makes the counter a count of freed
        // frames.
        FrameGuard g;
        for (;;) {
            ++resumes;
            co_await eng::NextFrame{};
        }
    }
    eng::Routine stopOther() {
        // The wait comes before victim is read, so the test may start this routine first and fill
        // in victim afterwards.
        co_await eng::NextFrame{};
        engine().scheduler().stop(victim);  // the victim waits in the same one-frame list
    }
    eng::Engine& engine() { return gameObject().engine(); }
};

TEST_F(EngineTest, StoppedRoutinesWaitingAFrameAreFreedOnceAndNeverResumed) {
    eng::TypeRegistry::instance().add<Stopper>("Stopper");
    FrameGuard::destroyed = 0;
    auto* a = w.engine().createObject("A")->addComponent<Stopper>();
    auto* b = w.engine().createObject("B")->addComponent<Stopper>();
    // The starting order matters: this routine must enter the waiting list ahead of the one it
    // stops, or b would be resumed once more before the stop.
    a->startRoutine(a->stopOther());
    a->victim = b->startRoutine(b->spin());
    // Starting runs the routine at once up to its first wait, which is the one resume counted
    // here.
    EXPECT_EQ(b->resumes, 1);
    w.step();  // a runs first in the list and stops b before b's turn
    EXPECT_EQ(b->resumes, 1);
    EXPECT_FALSE(w.engine().scheduler().running(a->victim));
    EXPECT_EQ(FrameGuard::destroyed, 1);
    // Stopped from outside between frames, and by switching its object off.
    eng::RoutineId again = b->startRoutine(b->spin());
    // The stopped routine may still be named in the waiting list. Two steps let the scheduler pass
    // over it, and the total of exactly 2 shows that the frame was freed once and not again on the
    // way.
    w.engine().scheduler().stop(again);
    w.step(2);
    EXPECT_EQ(FrameGuard::destroyed, 2);
    b->startRoutine(b->spin());
    b->gameObject().setActive(false);
    w.step(2);
    EXPECT_EQ(FrameGuard::destroyed, 3);
    b->gameObject().setActive(true);
    b->startRoutine(b->spin());  // still running when the engine goes: freed with it
}

// Switching an object off ends its routines but not its delayed calls. A is inactive when its call
// comes due and still receives it, whereas B is gone at the end of the next frame, long before its
// half second is over.
TEST_F(EngineTest, DelayedCallsRunAfterSwitchOffAndAreDroppedWithTheComponent) {
    load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
                         {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]})");
    w.get<Recorder>("A").invoke("Poke", 0.5f);
    w.get<Recorder>("B").invoke("Poke", 0.5f);
    w.find("A").setActive(false);
    w.engine().destroy(&w.find("B"));
    w.step();
    // Throws away the disable and destroy calls, so that only the delayed call can appear
    // afterwards.
    take();
    w.seconds(1);
    EXPECT_EQ(take(), (Calls{"a.Poke"}));
}

TEST_F(EngineTest, DelayedCallIsHeldWhileTimeStands) {
    load(R"({"objects": [{"name": "A", "components": [{"type": "Quiet"}]}]})");
    auto& q = w.get<Quiet>("A");
    q.invoke("Ping", 1.0f);
    eng::Time::setTimeScale(0);
    // Frames go by but the scaled clock does not, so the delay is still a full second when time
    // runs again.
    w.seconds(5);
    EXPECT_EQ(q.pings, 0);
    eng::Time::setTimeScale(1);
    w.seconds(1);
    EXPECT_EQ(q.pings, 1);
}

// A broadcast goes down the tree with the parent first, and an upward message starts at the object
// itself and climbs to the root. Within one object the components answer in the order they were
// added. A plain message stays on its own object, so Leaf and Root hear nothing of the last Ping.
TEST_F(EngineTest, MessagesReachEveryComponentOfTheReachedObjects) {
    load(R"({"objects": [
        {"name": "Root", "components": [{"type": "Recorder", "label": "root"}, {"type": "Quiet"}],
         "children": [{"name": "Mid", "components": [{"type": "Recorder", "label": "mid"}],
                       "children": [{"name": "Leaf", "components": [{"type": "Recorder", "label": "leaf"},
                                                                   {"type": "Recorder", "label": "leaf2"}]}]}]}]})");
    take();
    w.find("Root").broadcastMessage("Ping");
    EXPECT_EQ(take(), (Calls{"root.Ping", "mid.Ping", "leaf.Ping", "leaf2.Ping"}));
    EXPECT_EQ(w.get<Quiet>("Root").pings, 1);
    w.find("Root/Mid/Leaf").sendMessageUpwards("Ping");
    EXPECT_EQ(take(), (Calls{"leaf.Ping", "leaf2.Ping", "mid.Ping", "root.Ping"}));
    w.find("Root/Mid").sendMessage("Ping");
    EXPECT_EQ(take(), (Calls{"mid.Ping"}));
    // No receiver is fine, and an argument reaches a one-argument operation.
    w.find("Root").sendMessage("NobodyHasThis", 3);
    w.find("Root/Mid").sendMessage("Add", 5);
    EXPECT_EQ(w.get<Recorder>("Root/Mid").counter, 5);
    EXPECT_TRUE(take().empty());
}

// Routine ids follow the same rule as other slot handles: the index may come back, the generation
// tells the two apart. Code may therefore keep an id after its routine has ended and still ask
// about it or stop it.
TEST_F(EngineTest, AStoppedRoutinesIdNeverReachesTheRoutineThatTakesItsSlot) {
    eng::TypeRegistry::instance().add<Stopper>("Stopper");
    auto* b = w.engine().createObject("B")->addComponent<Stopper>();
    eng::Scheduler& sched = w.engine().scheduler();
    const eng::RoutineId old = b->startRoutine(b->spin());
    sched.stop(old);
    const eng::RoutineId fresh = b->startRoutine(b->spin());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh.index, old.index);  // the freed slot is reused...
    EXPECT_NE(fresh, old);              // ...under a new generation
    EXPECT_FALSE(sched.running(old));
    sched.stop(old);  // refused: the new routine keeps running
    EXPECT_TRUE(sched.running(fresh));
    // The two starts have each counted one resume, so this is 2 and the step must make it 3. A
    // stopped routine that still ran would make it 4.
    const int before = b->resumes;
    w.step();
    EXPECT_EQ(b->resumes, before + 1);
    EXPECT_FALSE(eng::RoutineId{});
}

// Destroying only marks the object, and the removal comes at the end of the frame. A reference to
// one of its components empties along with the object.
TEST_F(EngineTest, RefReadsEmptyOnceTheTargetIsDestroyed) {
    GameObject* o = w.engine().createObject("X");
    auto* q = o->addComponent<Quiet>();
    eng::Ref<GameObject> ro(o);
    eng::Ref<Quiet> rq(q);
    w.engine().destroy(o);
    EXPECT_TRUE(ro);  // still there until the end of the frame
    w.step();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rq);
    EXPECT_EQ(rq.get(), nullptr);
    // A new object in the freed slot is not mistaken for the old one.
    GameObject* fresh = w.engine().createObject("Y");
    EXPECT_FALSE(ro);
    EXPECT_EQ(eng::Ref<GameObject>(fresh).get(), fresh);
}

TEST_F(EngineTest, DestroyAfterADelayUsesScaledTime) {
    GameObject* o = w.engine().createObject("X");
    eng::Ref<GameObject> r(o);
    w.engine().destroy(o, 1.0f);
    // The checks fall at about 0.9 s and 1.1 s, either side of the one second delay, so the result
    // does not hang on the exact frame in which it expires.
    w.seconds(0.9);
    EXPECT_TRUE(r);
    w.seconds(0.2);
    EXPECT_FALSE(r);
}

// References that point inside the copied tree are moved to the matching object or component of
// the copy; those that point outside, such as Child's link to Outside, keep their target. The same
// holds for event listeners, both for their target and for an object passed as argument.
TEST_F(EngineTest, InstantiateCopiesFieldsAndRemapsInternalReferences) {
    load(R"({"objects": [
        {"id": "outside", "name": "Outside"},
        {"id": "t", "name": "Template", "components": [{"type": "Recorder", "label": "t", "counter": 7,
                "other": "#child", "peer": "#child:Recorder",
                "onPoke": [{"target": "#child", "type": "Recorder", "method": "Ping"},
                           {"target": "#t", "type": "Recorder", "method": "Aim", "arg": {"ref": "#child"}}]}],
         "children": [{"id": "child", "name": "Child", "components": [{"type": "Recorder", "label": "c",
                "other": "#outside"}]}]}]})");
    auto& tmpl = w.get<Recorder>("Template");
    tmpl.counter = 9;  // current values are copied, not the file's
    GameObject* copy = w.engine().instantiate(w.find("Template"), {1, 2, 3}, eng::quat(1, 0, 0, 0));
    auto* cr = copy->getComponent<Recorder>();
    GameObject* copyChild = copy->findChild("Child");
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(cr->counter, 9);
    EXPECT_EQ(cr->other.get(), copyChild);
    EXPECT_EQ(cr->peer.get(), copyChild->getComponent<Recorder>());
    EXPECT_EQ(copyChild->getComponent<Recorder>()->other.get(), &w.find("Outside"));
    EXPECT_EQ(copy->transform().position(), eng::vec3(1, 2, 3));
    take();
    // Cleared first because the copy already pointed at its child. Only the Aim listener can set
    // it again, so the later check proves that the listener ran with the remapped argument.
    cr->other = nullptr;
    cr->onPoke.invoke();
    EXPECT_EQ(take(), (Calls{"c.Ping"}));  // the copy's own child, not the template's
    EXPECT_EQ(cr->other.get(), copyChild);  // the object argument was remapped as well
    // The template must come through unchanged, still pointing at its own child.
    EXPECT_EQ(tmpl.other.get(), &w.find("Template/Child"));
}

TEST_F(EngineTest, SurvivingObjectsOutliveSceneLoads) {
    load(R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder", "label": "k"}]},
                         {"name": "Local", "components": [{"type": "Recorder", "label": "l"}]}]})");
    // Has to be called before the next load, since that load is what removes the unmarked objects.
    // Keeper appears nowhere in the calls that follow: it is neither disabled nor woken again, and
    // Local is fully torn down before New awakes.
    w.engine().dontDestroyOnLoad(&w.find("Keeper"));
    take();
    load(R"({"objects": [{"name": "New", "components": [{"type": "Recorder", "label": "n"}]}]})");
    EXPECT_EQ(take(), (Calls{"l.onDisable", "l.onDestroy", "n.awake", "n.onEnable"}));
    EXPECT_NE(w.engine().findByPath("Keeper"), nullptr);
    EXPECT_EQ(w.engine().findByPath("Local"), nullptr);
}

TEST_F(EngineTest, FindersSeeActiveObjectsOnly) {
    load(R"({"objects": [{"name": "Off", "active": false, "tag": "Player", "components": [{"type": "Quiet"}]},
                         {"name": "On", "tag": "Player", "components": [{"type": "Quiet"}]}]})");
    // Off comes first in the file and has the same tag and component, so a search that ignored the
    // active switch would return it here.
    EXPECT_EQ(w.engine().findObjectOfType<Quiet>(), &w.get<Quiet>("On"));
    EXPECT_EQ(w.engine().findObjectsOfType<Quiet>().size(), 1u);
    ASSERT_EQ(w.engine().findGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(w.engine().findByPath("Off"), &w.find("Off"));  // path lookup sees inactive ones
}

TEST_F(EngineTest, TransformEulerIsZThenXThenY) {
    // Yaw 90 turns forward (+Z) to +X; pitch 90 then tips it down to -Y.
    eng::quat yaw = eng::eulerToQuat({0, 90, 0});
    eng::vec3 f = yaw * eng::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    eng::quat q = eng::eulerToQuat({30, 40, 50});
    // A quaternion product applies its rightmost factor first, so this turns about Z, then X, then
    // Y.
    eng::quat manual = glm::angleAxis(glm::radians(40.f), eng::vec3(0, 1, 0)) *
                       glm::angleAxis(glm::radians(30.f), eng::vec3(1, 0, 0)) *
                       glm::angleAxis(glm::radians(50.f), eng::vec3(0, 0, 1));
    // A quaternion and its negative describe the same rotation, so a dot product of -1 is as good
    // as 1.
    EXPECT_NEAR(std::abs(glm::dot(q, manual)), 1, 1e-5);
    // The way back works for these angles because the pitch of 30 is well away from 90, where yaw
    // and roll turn about the same axis and cannot be told apart.
    eng::vec3 back = eng::quatToEuler(q);
    EXPECT_NEAR(back.x, 30, 1e-3);
    EXPECT_NEAR(back.y, 40, 1e-3);
    EXPECT_NEAR(back.z, 50, 1e-3);
}

TEST_F(EngineTest, WorldValuesGoThroughParents) {
    GameObject* p = w.engine().createObject("P");
    GameObject* c = w.engine().createObject("C");
    p->transform().setPosition({10, 0, 0});
    p->transform().setEulerAngles({0, 90, 0});
    p->transform().setLocalScale({2, 2, 2});
    c->transform().setParent(&p->transform(), false);
    c->transform().setLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0) and
    // moved by the parent's position to (12, 0, 0).
    EXPECT_NEAR(glm::distance(c->transform().position(), eng::vec3(12, 0, 0)), 0, 1e-4);
    // Setting a world position has to undo the parent's move, turn and scale: the offset (-10, 0,
    // 0) turns back to (0, 0, -10) and halves to a local (0, 0, -5).
    c->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::distance(c->transform().position(), eng::vec3(0, 0, 0)), 0, 1e-4);
    // C is already below P, so the request is refused with false. A loop of parents would leave
    // any walk up to the root without an end.
    EXPECT_FALSE(p->transform().setParent(&c->transform()));  // no cycles
}

}  // namespace
