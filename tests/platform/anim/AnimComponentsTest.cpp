// The animator and clip animation as scene components: named in scene files, advanced by the
// frame loop on scaled time, and the inverse-kinematics step after each animator update.
#include <gtest/gtest.h>

#include "platform/anim/AnimComponents.h"
#include "support/TestWorld.h"

namespace {

class IkWatcher : public eng::Component {
public:
    int passes = 0;
    void onAnimatorIK(int) override { ++passes; }
};

class AnimComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        anim::registerTypes();
        eng::TypeRegistry::instance().add<IkWatcher>("IkWatcher");
    }
    test::TestWorld w;
};

TEST_F(AnimComponentsTest, SceneNamesTheirDescriptionsAndFramesAdvanceThem) {
    ASSERT_TRUE(w.loadJson("A", R"({"objects": [
        {"name": "Deer", "components": [{"type": "Animator", "controller": "deer"}]},
        {"name": "Knife", "components": [{"type": "Animation", "clips": "knife"}]}]})"));
    auto& animator = w.get<anim::AnimatorComponent>("Deer");
    auto& knife = w.get<anim::AnimationComponent>("Knife");
    ASSERT_NE(animator.animator(), nullptr);
    ASSERT_FALSE(animator.parameters().empty());
    const std::string clip = std::string(knife.animation()->clipSet()->clips().front().name);
    ASSERT_TRUE(knife.play(clip));
    const float length = *knife.clipLength(clip);
    w.seconds(length * 0.5);
    EXPECT_TRUE(knife.isPlaying());
    eng::Time::setTimeScale(0);  // game time stands: the clip holds
    w.seconds(length * 2);
    EXPECT_TRUE(knife.isPlaying());
    eng::Time::setTimeScale(1);
    w.seconds(length * 0.6);
    EXPECT_FALSE(knife.isPlaying());
}

TEST_F(AnimComponentsTest, UnknownDescriptionIsOneSceneError) {
    EXPECT_FALSE(w.loadJson(
        "A", R"({"objects": [{"name": "X", "components": [{"type": "Animator", "controller": "nope"}]}]})"));
    EXPECT_TRUE(w.log().anyContaining("field \"controller\""));
}

}  // namespace
