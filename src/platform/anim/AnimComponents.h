#pragma once
// The animation layer as scene components: `Animator` runs a described controller, `Animation`
// plays a described clip set. Both advance on scaled time in the engine's late-systems step and
// then pose the part-based model they drive (on their object or below it) for the renderer,
// as assets/anim/poses.json describes (see ModelPose.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/anim/ClipSet.h"
#include "platform/anim/ModelPose.h"
#include "platform/engine/Engine.h"

namespace anim {

class AnimatorComponent : public eng::Component {
public:
    std::shared_ptr<const AnimatorController> controller;  // assets/anim/<name>.controller.json

    static void bind(eng::Binder<AnimatorComponent>& b);
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Null until the component is awake with a controller.
    Animator* animator() { return animator_.get(); }
    const Animator* animator() const { return animator_.get(); }

    // Shortcuts the game uses; each does nothing without a controller.
    bool setBool(std::string_view name, bool v) { return animator_ && animator_->setBool(name, v); }
    bool setTrigger(std::string_view name) { return animator_ && animator_->setTrigger(name); }
    bool setFloat(std::string_view name, float v) { return animator_ && animator_->setFloat(name, v); }
    bool play(std::string_view state) { return animator_ && animator_->play(state); }
    std::span<const Parameter> parameters() const;
    std::string_view currentState() const { return animator_ ? animator_->currentStateName() : ""; }
    std::optional<float> stateLength(std::string_view state) const {
        return animator_ ? animator_->stateLength(state) : std::nullopt;
    }

private:
    friend class AnimationSystem;
    std::unique_ptr<Animator> animator_;
    ModelPoser poser_;
};

class AnimationComponent : public eng::Component {
public:
    std::shared_ptr<const ClipSet> clips;  // assets/anim/<name>.clips.json
    std::string clip;                      // the default clip; empty keeps the set's own

    static void bind(eng::Binder<AnimationComponent>& b);
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    ClipAnimation* animation() { return anim_.get(); }
    bool play() { return anim_ && anim_->play(); }
    bool play(std::string_view name) { return anim_ && anim_->play(name); }
    bool crossFade(std::string_view name, float fade = 0.3f) { return anim_ && anim_->crossFade(name, fade); }
    bool playQueued(std::string_view name) { return anim_ && anim_->playQueued(name); }
    void stop() {
        if (anim_) anim_->stop();
    }
    bool isPlaying() const { return anim_ && anim_->isPlaying(); }
    bool isPlaying(std::string_view name) const { return anim_ && anim_->isPlaying(name); }
    bool setDefaultClip(std::string_view name) { return anim_ && anim_->setDefaultClip(name); }
    std::string_view defaultClip() const { return anim_ ? anim_->defaultClip() : ""; }
    std::optional<float> clipLength(std::string_view name) const {
        return anim_ ? anim_->clipLength(name) : std::nullopt;
    }

private:
    friend class AnimationSystem;
    std::unique_ptr<ClipAnimation> anim_;
    ModelPoser poser_;
};

// Advances every live Animator and Animation once per frame and poses their models, then runs
// the inverse-kinematics step of the components on each animator's object.
class AnimationSystem : public eng::Subsystem {
public:
    void lateFrame(eng::Engine& engine, float dt) override;
    void add(AnimatorComponent* a) { animators_.push_back(a); }
    void remove(AnimatorComponent* a) { std::erase(animators_, a); }
    void add(AnimationComponent* a) { clips_.push_back(a); }
    void remove(AnimationComponent* a) { std::erase(clips_, a); }

private:
    std::vector<AnimatorComponent*> animators_;
    std::vector<AnimationComponent*> clips_;
};

void registerTypes();

}  // namespace anim

template <>
struct eng::AssetTraits<anim::AnimatorController> {
    static constexpr const char* kind = "animator controller";
    static std::shared_ptr<anim::AnimatorController> load(const std::string& name, std::string& err);
    static std::string nameOf(const anim::AnimatorController& c);
};

template <>
struct eng::AssetTraits<anim::ClipSet> {
    static constexpr const char* kind = "clip set";
    static std::shared_ptr<anim::ClipSet> load(const std::string& name, std::string& err);
    static std::string nameOf(const anim::ClipSet& c);
};
