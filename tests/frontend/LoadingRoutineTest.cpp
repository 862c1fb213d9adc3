// The shared loading routine: a background load with activation held, allowed on the frame the
// load reads 0.9, and a spinner turned 10 degrees a frame about its own negative forward axis.
#include <gtest/gtest.h>

#include "frontend/LoadingRoutine.h"
#include "frontend/register_frontend.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "state/register_state.h"
#include "support/TestWorld.h"

namespace {

// Owns the routine, as a screen controller does.
class LoadOwner : public eng::Component {};

constexpr const char* kStart = R"({"objects": [
  {"name": "Owner", "components": [{"type": "LoadOwner"}]},
  {"name": "Spinner", "rotation": [0, 90, 0]}]})";

class LoadingRoutineTest : public ::testing::Test {
protected:
    LoadingRoutineTest() {
        audio::registerTypes();
        ui::registerTypes();
        game::registerState();
        game::registerFrontend();
        eng::TypeRegistry::instance().add<LoadOwner>("LoadOwner");
        EXPECT_TRUE(w.loadJson("Start", kStart));
        // The spinner outlives the scene so that its turns can be counted after the change.
        eng::dontDestroyOnLoad(&w.find("Spinner"));
        start0 = spinner().transform().rotation();
    }
    eng::GameObject& spinner() { return w.find("Spinner"); }
    LoadOwner& owner() { return w.get<LoadOwner>("Owner"); }
    // The spinner's rotation after `turns` turns of the routine.
    eng::quat turned(int turns) const {
        return start0 *
               glm::angleAxis(glm::radians(game::kSpinnerDegreesPerFrame * static_cast<float>(turns)),
                              eng::vec3(0, 0, -1));
    }
    bool spinnerAt(int turns) {
        return std::abs(glm::dot(spinner().transform().rotation(), turned(turns))) > 0.99999f;
    }
    const std::string& scene() { return w.engine().activeScene().name; }

    test::TestWorld w;
    eng::quat start0;
};

TEST_F(LoadingRoutineTest, ActivationWaitsForTheHeldLoadToReadPointNine) {
    owner().startRoutine(game::loadingcircles("FrontEndFixture", &spinner()));
    // The first step turns the spinner at once, before any frame has passed.
    EXPECT_TRUE(spinnerAt(1));
    // Frame 1: the scene data is ready and the load holds at 0.9; the routine allows activation
    // only now, so the scene cannot have changed in this frame.
    w.step();
    EXPECT_EQ(scene(), "Start");
    EXPECT_TRUE(spinnerAt(2));
    // Frame 2: the new scene replaces the old one, and the routine goes with its owner.
    w.step();
    EXPECT_EQ(scene(), "FrontEndFixture");
    w.step(5);
    EXPECT_TRUE(spinnerAt(2));
    // Turned about its own forward axis: that axis stays where it was.
    EXPECT_NEAR(glm::length(spinner().transform().forward() - start0 * eng::vec3(0, 0, 1)), 0.0f, 1e-5f);
}

TEST_F(LoadingRoutineTest, TheSpinnerTurnsClockwiseSeenFromBehind) {
    owner().startRoutine(game::loadingcircles("FrontEndFixture", &spinner()));
    // About -Z: the local up axis moves toward local +X by 10 degrees.
    const eng::vec3 up = glm::inverse(start0) * spinner().transform().up();
    EXPECT_NEAR(up.x, std::sin(glm::radians(10.0f)), 1e-5f);
    EXPECT_NEAR(up.y, std::cos(glm::radians(10.0f)), 1e-5f);
}

TEST_F(LoadingRoutineTest, LoadsWhileGameTimeStandsStill) {
    eng::Time::setTimeScale(0);
    owner().startRoutine(game::loadingcircles("FrontEndFixture"));
    w.step(2);
    EXPECT_EQ(scene(), "FrontEndFixture");
}

TEST_F(LoadingRoutineTest, AnOwnerThatSurvivesTheChangeEndsOnTheDoneFlag) {
    eng::dontDestroyOnLoad(&owner().gameObject());
    const size_t before = w.engine().scheduler().routineCount();
    owner().startRoutine(game::loadingcircles("FrontEndFixture", &spinner()));
    EXPECT_EQ(w.engine().scheduler().routineCount(), before + 1);
    w.step(2);
    EXPECT_EQ(scene(), "FrontEndFixture");
    // The frame of the change: the routine reads done and ends without another turn.
    EXPECT_EQ(w.engine().scheduler().routineCount(), before);
    w.step(5);
    EXPECT_TRUE(spinnerAt(2));
}

TEST_F(LoadingRoutineTest, ASceneThatIsNotPartOfTheGameEndsTheRoutineAtOnce) {
    const size_t before = w.engine().scheduler().routineCount();
    owner().startRoutine(game::loadingcircles("NoSuchScene", &spinner()));
    EXPECT_TRUE(w.log().containsError("scene \"NoSuchScene\" is not part of the game"));
    EXPECT_EQ(w.engine().scheduler().routineCount(), before);
    EXPECT_TRUE(spinnerAt(0));
    w.step(3);
    EXPECT_EQ(scene(), "Start");
}

}  // namespace
