// Part-based models posed from their animation state: limbs swing while a state moves, legs stay
// put while the head grazes, the model's legs buckle as it falls onto its side when it dies, switches ease over the blend, and the
// pose description is checked like the other animation files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <glm/gtc/matrix_access.hpp>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/ModelPose.h"
#include "platform/anim/PoseSet.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderWorld.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using render::MeshRenderer;

glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

float maxDifference(const glm::mat4& a, const glm::mat4& b) {
    float d = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) d = std::max(d, std::fabs(a[c][r] - b[c][r]));
    return d;
}

// Degrees a limb pose has turned the part's own down direction forward or back (about X).
float swingDegrees(const glm::mat4& pose) {
    const glm::vec3 down = glm::vec3(pose * glm::vec4(0, -1, 0, 0));
    return glm::degrees(std::atan2(down.z, -down.y));
}

class PoseScene : public ::testing::Test {
protected:
    void SetUp() override {
        render::registerTypes();
        anim::registerTypes();
    }

    // One object per name: a model drawn and driven by the given animation component.
    void load(const std::string& objects) {
        ASSERT_TRUE(w.loadJson("PoseTest", R"({"objects": [)" + objects + "]}"));
    }
    static std::string animal(const std::string& name, const std::string& model,
                              const std::string& controller) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "MeshRenderer", "model": ")" + model +
               R"("}, {"type": "Animator", "controller": ")" + controller + R"("}]})";
    }

    MeshRenderer& renderer(const std::string& name) { return w.get<MeshRenderer>(name); }
    anim::Animator& animator(const std::string& name) {
        return *w.get<anim::AnimatorComponent>(name).animator();
    }
    size_t part(const std::string& name, const std::string& partName) {
        const int i = renderer(name).model->findPart(partName);
        EXPECT_GE(i, 0) << partName;
        return static_cast<size_t>(std::max(i, 0));
    }
    glm::mat4 partPose(const std::string& name, const std::string& partName) {
        return renderer(name).partPose(part(name, partName));
    }
    // The model's up axis in the renderer's space.
    glm::vec3 up(const std::string& name) {
        return glm::normalize(glm::vec3(renderer(name).rootPose() * glm::vec4(0, 1, 0, 0)));
    }

    test::TestWorld w;
};

TEST_F(PoseScene, WalkingLegsSwingAboutTheHipInDiagonalPairs) {
    load(animal("Deer", "Deer", "deer"));
    animator("Deer").setBool("walk", true);
    w.seconds(0.5);  // past the cross-fade into Walk
    ASSERT_EQ(animator("Deer").currentStateName(), "Walk");
    ASSERT_FALSE(animator("Deer").inTransition());

    const glm::mat4 frontL = partPose("Deer", "leg_front_l");
    const glm::mat4 frontR = partPose("Deer", "leg_front_r");
    EXPECT_GT(std::fabs(swingDegrees(frontL)), 1.0f);
    // The two legs of a pair swing against each other; diagonal legs together.
    EXPECT_NEAR(swingDegrees(frontL), -swingDegrees(frontR), 0.01f);
    EXPECT_NEAR(swingDegrees(frontL), swingDegrees(partPose("Deer", "leg_back_r")), 0.01f)
        << "diagonal legs move together";
    EXPECT_GT(maxDifference(frontL, frontR), 0.01f);
    // The hoof goes with its leg; the body does not swing.
    EXPECT_LT(maxDifference(frontL, partPose("Deer", "hoof_front_l")), 1e-4f);
    EXPECT_LT(maxDifference(partPose("Deer", "body"), glm::mat4(1.0f)), 1e-6f);

    // Turning about the hip: the top of the leg stays where it is, the hoof moves.
    const assets::ModelPart& leg = renderer("Deer").model->parts[part("Deer", "leg_front_l")];
    const assets::Bounds& b = leg.mesh->bounds;
    const glm::vec3 hip = apply(leg.local, glm::vec3(b.center().x, b.min.y, b.center().z));
    const glm::vec3 foot = apply(leg.local, glm::vec3(b.center().x, b.max.y, b.center().z));
    const glm::vec3 top = hip.y > foot.y ? hip : foot, bottom = hip.y > foot.y ? foot : hip;
    EXPECT_LT(glm::length(apply(frontL, top) - top), 0.01f);
    EXPECT_GT(glm::length(apply(frontL, bottom) - bottom), 0.01f);

    // The swing goes on over time, both ways, within the walk's amplitude.
    float lo = 0, hi = 0;
    glm::mat4 last = frontL;
    int changed = 0;
    for (int i = 0; i < 72; ++i) {  // one walk clip (1.2 s)
        w.step();
        const glm::mat4 now = partPose("Deer", "leg_front_l");
        if (maxDifference(now, last) > 1e-5f) ++changed;
        last = now;
        lo = std::min(lo, swingDegrees(now));
        hi = std::max(hi, swingDegrees(now));
    }
    EXPECT_GE(changed, 70);
    EXPECT_LT(lo, -15.0f);
    EXPECT_GT(hi, 15.0f);
    EXPECT_LE(hi, 22.01f);
}

TEST_F(PoseScene, IdleLegsStayPutAndWalkingEasesBackToRest) {
    load(animal("Deer", "Deer", "deer"));
    const size_t leg = part("Deer", "leg_front_l");
    const glm::mat4 rest = renderer("Deer").posedPartMatrix(leg);
    const size_t head = part("Deer", "head"), ear = part("Deer", "ear_l");
    const float headRest = renderer("Deer").posedPartMatrix(head)[3].y;
    float lowest = headRest;
    float earTurn = 0;
    for (int i = 0; i < 150; ++i) {  // one idle clip (2.4 s) and a bit
        w.step();
        ASSERT_EQ(renderer("Deer").posedPartMatrix(leg), rest) << "frame " << i;
        lowest = std::min(lowest, renderer("Deer").posedPartMatrix(head)[3].y);
        // The ear's own twitch: what its pose does beyond the head's.
        const glm::mat4 own = glm::inverse(renderer("Deer").partPose(head)) * renderer("Deer").partPose(ear);
        earTurn = std::max(earTurn, maxDifference(own, glm::mat4(1.0f)));
    }
    // Standing still, the doe lowers her head to graze and her ears twitch; the legs stay put.
    EXPECT_LT(lowest, headRest - 0.3f);
    EXPECT_GT(earTurn, 0.05f);

    animator("Deer").setBool("walk", true);
    // Into the walk: the swing grows over the blend instead of jumping to full size.
    float previous = 0, biggestStep = 0;
    for (int i = 0; i < 60; ++i) {
        w.step();
        const float now = swingDegrees(partPose("Deer", "leg_front_l"));
        biggestStep = std::max(biggestStep, std::fabs(now - previous));
        previous = now;
    }
    EXPECT_LT(biggestStep, 4.0f) << "a walk at 22 degrees moves about 2 degrees a frame";
    // Walk until the leg is well off rest, then stop: no snap, and rest once the blend is over.
    while (std::fabs(swingDegrees(partPose("Deer", "leg_front_l"))) < 15.0f) w.step();
    const float before = swingDegrees(partPose("Deer", "leg_front_l"));
    animator("Deer").setBool("walk", false);
    animator("Deer").setBool("idle", true);
    w.step();
    ASSERT_TRUE(animator("Deer").inTransition());
    EXPECT_NEAR(swingDegrees(partPose("Deer", "leg_front_l")), before, 4.0f);
    w.seconds(0.3);  // the deer's Walk -> Idle blend is 0.25 s
    EXPECT_EQ(renderer("Deer").posedPartMatrix(leg), rest);
}

TEST_F(PoseScene, DeathFallsOntoTheSideOverTheClipAndStaysDown) {
    load(animal("Deer", "Deer", "deer"));
    animator("Deer").setBool("walk", true);
    w.seconds(0.7);
    animator("Deer").setTrigger("dead");
    const float length = *animator("Deer").stateLength("Dead");
    w.seconds(length * 0.5);
    ASSERT_EQ(animator("Deer").currentStateName(), "Dead");
    const float halfway = glm::degrees(std::acos(std::clamp(up("Deer").y, -1.0f, 1.0f)));
    EXPECT_GT(halfway, 5.0f);
    EXPECT_LT(halfway, 70.0f) << "the fall takes the clip's length";

    w.seconds(length * 0.6);
    const glm::mat4 folded = partPose("Deer", "leg_front_l");
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(std::fabs(up("Deer").y), 0.05f) << "up is horizontal, check " << i;
        // Lying on the ground, not in it: every part's centre stays at or above the feet's level.
        for (size_t p = 0; p < renderer("Deer").model->parts.size(); ++p)
            EXPECT_GT(renderer("Deer").posedPartMatrix(p)[3].y, -0.02f)
                << renderer("Deer").model->parts[p].name;
        // The legs gave way as it went down, and stay folded: no swing, no twitch.
        EXPECT_GT(std::fabs(swingDegrees(partPose("Deer", "leg_front_l"))), 20.0f);
        EXPECT_LT(maxDifference(partPose("Deer", "leg_front_l"), folded), 1e-4f);
        w.seconds(2.0);
    }

    // What is drawn is the fallen model; what the game measures keeps the rest pose.
    const MeshRenderer& r = renderer("Deer");
    const assets::Bounds bounds = r.worldBounds();
    EXPECT_NEAR(bounds.max.y - bounds.min.y, r.model->bounds.size().y, 1e-3f);
}

TEST_F(PoseScene, CollectDrawsThePosedParts) {
    load(animal("Deer", "Deer", "deer") + R"(, {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -6],
        "components": [{"type": "Camera"}]})");
    w.find("Deer").transform().setPosition(eng::vec3(3, 0, 2));
    animator("Deer").setBool("walk", true);
    w.seconds(0.5);
    const MeshRenderer& r = renderer("Deer");
    ASSERT_TRUE(r.posed());
    const size_t leg = part("Deer", "leg_front_l");
    const assets::ModelPart* legPart = &r.model->parts[leg];
    bool seen = false;
    for (const render::DrawItem& d : render::world().collect(*render::Camera::main())) {
        if (d.renderer != &r || d.mesh != legPart->mesh) continue;
        if (maxDifference(d.world, r.transform().localToWorld() * r.posedPartMatrix(leg)) < 1e-5f)
            seen = true;
    }
    EXPECT_TRUE(seen);
    EXPECT_GT(maxDifference(r.posedPartMatrix(leg), legPart->local), 0.01f);
}

TEST_F(PoseScene, EnemyClipsRunAndDie) {
    load(R"({"name": "Enemy", "components": [{"type": "Animation", "clips": "enemy", "clip": "Idle"}],
             "children": [{"name": "Model", "components": [{"type": "MeshRenderer", "model": "Soldier"}]}]})");
    auto& clips = w.get<anim::AnimationComponent>("Enemy");
    MeshRenderer& body = w.get<MeshRenderer>("Enemy/Model");
    const size_t legL = static_cast<size_t>(body.model->findPart("leg_l"));
    const size_t legR = static_cast<size_t>(body.model->findPart("leg_r"));
    const size_t armL = static_cast<size_t>(body.model->findPart("arm_l"));
    ASSERT_TRUE(clips.play("Idle"));
    w.seconds(0.5);
    EXPECT_FALSE(body.posed());

    ASSERT_TRUE(clips.crossFade("Run", 0.2f));
    w.seconds(0.5);
    EXPECT_GT(std::fabs(swingDegrees(body.partPose(legL))), 0.5f);
    EXPECT_NEAR(swingDegrees(body.partPose(legL)), -swingDegrees(body.partPose(legR)), 0.01f);
    // The arm swings against the leg on its side.
    EXPECT_LT(swingDegrees(body.partPose(armL)) * swingDegrees(body.partPose(legL)), 0.0f);

    ASSERT_TRUE(clips.play("Die"));
    w.seconds(*clips.clipLength("Die") + 1.0);
    EXPECT_LT(std::fabs((body.rootPose() * glm::vec4(0, 1, 0, 0)).y), 0.05f);
}

TEST_F(PoseScene, ModelsThatPosesJsonDoesNotListStayAsTheyAre) {
    load(animal("Rifle", "AssaultRifle", "deer"));
    animator("Rifle").setBool("walk", true);
    w.seconds(1.0);
    EXPECT_FALSE(renderer("Rifle").posed());
}

// ---- the shipped description -------------------------------------------------------------------

TEST(PoseAssets, EveryListedModelHasItsLimbs) {
    auto set = anim::PoseSet::load((test::assetsDir() / "anim" / "poses.json").string());
    ASSERT_TRUE(set) << set.error;
    assets::AssetLibrary library(test::assetsDir());
    const std::vector<std::string_view> states = {"Idle", "Walk", "Run", "Attack", "Dead"};
    struct Expect {
        const char* model;
        size_t limbs;
        size_t partsPerLimb;
    };
    // Four legs (two for people, who add two arms) with `partsPerLimb` parts each; animals add a
    // neck, ears (the elephant's flaps) and a tail, and the elephant its trunk.
    for (const Expect& e : {Expect{"Deer", 8, 2}, Expect{"Stag", 8, 2}, Expect{"Wolf", 8, 1},
                            Expect{"Bear", 8, 2}, Expect{"Lion", 8, 1}, Expect{"Rhinoceros", 8, 2},
                            Expect{"Elephant", 9, 2}, Expect{"Hostage", 2, 2}, Expect{"Soldier", 4, 2}}) {
        SCOPED_TRACE(e.model);
        const anim::ModelPoseDesc* desc = set.value->findModel(e.model);
        ASSERT_NE(desc, nullptr);
        std::string err;
        assets::ModelRef model = library.model(e.model, err);
        ASSERT_TRUE(model) << err;
        const anim::PoseRig rig = anim::buildRig(*set.value, *desc, *model, states);
        ASSERT_EQ(rig.limbs.size(), e.limbs);
        ASSERT_TRUE(rig.hinges);
        ASSERT_EQ(rig.hinges->hinges.size(), e.limbs);
        ASSERT_EQ(rig.hinges->hingeOfPart.size(), model->parts.size());
        for (size_t h = 0; h < e.limbs; ++h) {
            std::string parts;
            for (size_t p = 0; p < model->parts.size(); ++p)
                if (rig.hinges->hingeOfPart[p] == static_cast<int16_t>(h))
                    parts += model->parts[p].name + " ";
            const std::string& group = set.value->limbGroups()[rig.limbs[h].group].name;
            if (group == "legs" || group == "arms") {
                EXPECT_EQ(std::count(parts.begin(), parts.end(), ' '), static_cast<long>(e.partsPerLimb))
                    << parts;
            }
            // Ears hang on the head, so they nod with the neck as well as twitching on their own.
            if (group == "ears" || group == "earflaps" || group == "trunk") {
                const int up = rig.hinges->hinges[h].parent;
                ASSERT_GE(up, 0) << parts;
                EXPECT_EQ(set.value->limbGroups()[rig.limbs[up].group].name, "neck") << parts;
            }
            EXPECT_GT(rig.hinges->hinges[h].pivot.y, 0.3f) << "pivot at the hip or shoulder: " << parts;
        }
        ASSERT_EQ(rig.gaits.size(), states.size());
        EXPECT_EQ(rig.gaits[0].swing, 0.0f);
        EXPECT_GT(rig.gaits[1].swing, 0.0f);
        EXPECT_GT(rig.gaits[2].swing, rig.gaits[1].swing);
        EXPECT_NEAR(std::fabs(rig.gaits[4].fall), 90.0f, 1e-3f);
    }
}

TEST(PoseFile, AModelChangesOnlyTheFieldsItNames) {
    auto set = anim::PoseSet::parse(R"({"type": "poses",
        "limbs": [{"name": "legs", "parts": ["leg_"], "phases": {"l": 0, "r": 0.5}}],
        "states": {"Walk": {"swing": 20, "bounce": 0.02, "strides": 2}},
        "models": {"A": {}, "B": {"states": {"Walk": {"swing": 10}, "Trot": {"swing": 30}}}}})",
                                    "poses.json");
    ASSERT_TRUE(set) << set.error;
    const anim::Gait* a = anim::PoseSet::gait(*set.value->findModel("A"), "Walk");
    const anim::Gait* b = anim::PoseSet::gait(*set.value->findModel("B"), "Walk");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->swing, 20.0f);
    EXPECT_EQ(b->swing, 10.0f);
    EXPECT_EQ(b->strides, 2);
    EXPECT_FLOAT_EQ(b->bounce, 0.02f);
    EXPECT_EQ(anim::PoseSet::gait(*set.value->findModel("A"), "Trot"), nullptr);
    EXPECT_EQ(anim::PoseSet::gait(*set.value->findModel("B"), "Trot")->swing, 30.0f);
    EXPECT_EQ(set.value->findModel("C"), nullptr);
}

TEST(PoseFile, ABadDescriptionIsOneLineNamingThePlace) {
    const std::string limbs =
        R"("limbs": [{"name": "legs", "parts": ["leg_"], "phases": {"l": 0, "r": 0.5}}])";
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {limbs + R"(, "models": {"Deer": {"states": {"Walk": {"swing": "far"}}}})",
         "models.Deer.states.Walk.swing: must be a number"},
        {limbs + R"(, "models": {"Deer": {"limbs": ["arms"]}})",
         "models.Deer.limbs[0]: \"arms\" is not a declared limb group"},
        {limbs + R"(, "states": {"Run": {"strides": 0}}, "models": {})",
         "states.Run.strides: must be a whole number from 1 to 16"},
        {limbs + R"(, "states": {"Run": {"swing": 120}}, "models": {})",
         "states.Run.swing: must be between 0 and 90"},
        {limbs + R"(, "states": {"Run": {"swimg": 20}}, "models": {})", "states.Run.swimg: unknown key"},
        {R"("limbs": [{"name": "legs", "parts": ["leg_"], "phases": {"l": 1.5}}], "models": {})",
         "limbs[0].phases.l: must be between 0 and 1"},
        {R"("limbs": [{"name": "legs", "parts": [], "phases": {"l": 0}}], "models": {})",
         "limbs[0].parts: must name at least one"},
        {R"("limbs": [{"name": "legs", "parts": ["leg_"], "phases": {"l": 0}, "axis": [0, 0, 0]}], "models": {})",
         "limbs[0].axis: must not be zero"},
        {limbs + R"(, "models": {"Deer": []})", "models.Deer: must be an object"},
        {limbs, "models: is missing"},
    };
    for (const Case& c : cases) {
        auto r = anim::PoseSet::parse(R"({"type": "poses", )" + c.body + "}", "poses.json");
        EXPECT_FALSE(r) << c.body;
        EXPECT_EQ(r.error, "poses.json: " + c.expected);
    }
}

TEST(PoseFile, ABadFileIsRejectedWithOneErrorLine) {
    const fs::path file = fs::temp_directory_path() / "hunt_pose_test_poses.json";
    std::ofstream(file, std::ios::trunc)
        << R"({"type": "poses", "limbs": [], "models": {"Deer": {"limbs": 3}}})";
    eng::LogCapture log;
    auto r = anim::PoseSet::load(file.string());
    EXPECT_FALSE(r);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsError(file.string() + ": models.Deer.limbs: must be an array"));
    fs::remove(file);
}

}  // namespace
