/*
 * Connects the animation players to scene objects and drives them once per frame. Descriptions
 * come in through the AssetTraits loaders, which share one cache per type; awake() then builds the
 * player, and onEnable() and onDisable() add the component to the AnimationSystem and take it out
 * again. lateFrame() advances and poses the clip players first, then the animators, and finally
 * runs the IK callbacks. A component without a description still registers, but is skipped each
 * frame.
 */
#include "platform/anim/AnimComponents.h"

#include <unordered_map>

#include "platform/engine/Log.h"

namespace anim {

namespace {
// Descriptions are loaded once per name and shared by every component that names them.
template <class T>
struct Cache {
    // Holds strong references, so a loaded description stays in memory even when no component uses
    // it.
    std::unordered_map<std::string, std::shared_ptr<const T>> byName;
    std::string nameOf(const T& t) const {
        // Matches by address, not content: an equal description that did not come through this
        // cache has no name and gives an empty string.
        for (auto& [n, p] : byName)
            if (p.get() == &t) return n;
        return {};
    }
};
template <class T>
Cache<T>& cache() {
    static Cache<T> c;
    return c;
}

template <class T>
std::shared_ptr<T> loadShared(const std::string& name, const char* suffix, std::string& err) {
    auto& c = cache<T>();
    // The cache stores const objects, but the loaders return a non-const pointer, hence the cast.
    // A change made through it would show in every component that shares the description.
    if (auto it = c.byName.find(name); it != c.byName.end()) return std::const_pointer_cast<T>(it->second);
    // A name must denote a file directly in the anim folder: "dog" with ".clips.json" becomes
    // anim/dog.clips.json, while "pets/dog" is refused.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
        err = "bad name \"" + name + "\"";
        return nullptr;
    }
    const auto path = eng::engine().options().assetsDir / "anim" / (name + suffix);
    LoadResult<T> r = T::load(path.string());
    if (!r) {
        err = r.error.empty() ? "cannot load \"" + path.string() + "\"" : r.error;
        return nullptr;
    }
    // Only successful loads are stored, so a name that failed is read from disk again at the next
    // request.
    c.byName[name] = r.value;
    return std::const_pointer_cast<T>(r.value);
}

}  // namespace

void AnimatorComponent::bind(eng::Binder<AnimatorComponent>& b) {
    b.field("controller", &AnimatorComponent::controller);
}

void AnimatorComponent::awake() {
    // The Animator is built only here; a controller assigned later does not create one.
    if (controller) animator_ = std::make_unique<Animator>(controller);
}

void AnimatorComponent::onEnable() {
    // The system keeps raw pointers, so each add needs the matching remove in onDisable() before
    // the component goes away.
    eng::engine().system<AnimationSystem>().add(this);
}
void AnimatorComponent::onDisable() {
    eng::engine().system<AnimationSystem>().remove(this);
}

std::span<const Parameter> AnimatorComponent::parameters() const {
    return animator_ ? animator_->parameters() : std::span<const Parameter>();
}

void AnimationComponent::bind(eng::Binder<AnimationComponent>& b) {
    b.field("clips", &AnimationComponent::clips);
    b.field("clip", &AnimationComponent::clip);
}

void AnimationComponent::awake() {
    if (!clips) return;
    anim_ = std::make_unique<ClipAnimation>(clips);
    // A wrong clip name is logged, but the player is kept and can still be told to play other
    // clips.
    if (!clip.empty() && !anim_->setDefaultClip(clip))
        eng::Log::error("\"" + gameObject().name() + "\": the clip set has no clip \"" + clip + "\"");
}

void AnimationComponent::onEnable() {
    eng::engine().system<AnimationSystem>().add(this);
    // Runs at each enable, not just the first, so switching the object off and on calls play()
    // again.
    if (anim_ && clips->playAutomatically()) anim_->play();
}

void AnimationComponent::onDisable() {
    eng::engine().system<AnimationSystem>().remove(this);
}

void AnimationSystem::lateFrame(eng::Engine&, float dt) {
    // Advancing runs no component code, so the lists stay as they are; the IK step may switch
    // objects on or off, so it walks handles collected first.
    // Posing writes only renderers' pose matrices, which no component reads.
    for (AnimationComponent* a : clips_) {
        ClipAnimation* an = a->animation();
        if (!an) continue;
        an->update(dt);
        // Posing comes after update() so that the model shows this frame's time rather than the
        // last one's.
        a->poser_.pose(a->gameObject(), *an, a->clips);
    }
    std::vector<eng::Ref<AnimatorComponent>> withIk;
    for (AnimatorComponent* a : animators_) {
        Animator* an = a->animator();
        if (!an) continue;
        an->update(dt);
        a->poser_.pose(a->gameObject(), *an, a->controller);
        // Collected rather than called at once, so IK callbacks start only after every animator
        // has been advanced and posed.
        if (an->controller()->ikPass()) withIk.emplace_back(a);
    }
    for (auto& r : withIk) {
        AnimatorComponent* a = r.get();
        // An earlier callback in this loop may have removed or disabled this animator, so its
        // state is checked again just before use.
        if (!a || !a->isActiveAndEnabled()) continue;
        // The goals set by these callbacks stay readable until the animator's next update() clears
        // them.
        for (auto& c : a->gameObject().components())
            if (c->isActiveAndEnabled()) c->onAnimatorIK(0);
    }
}

void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<AnimatorComponent>("Animator");
    r.add<AnimationComponent>("Animation");
}

}  // namespace anim

std::shared_ptr<anim::AnimatorController> eng::AssetTraits<anim::AnimatorController>::load(
    const std::string& name, std::string& err) {
    return anim::loadShared<anim::AnimatorController>(name, ".controller.json", err);
}
std::string eng::AssetTraits<anim::AnimatorController>::nameOf(const anim::AnimatorController& c) {
    return anim::cache<anim::AnimatorController>().nameOf(c);
}
std::shared_ptr<anim::ClipSet> eng::AssetTraits<anim::ClipSet>::load(const std::string& name,
                                                                     std::string& err) {
    return anim::loadShared<anim::ClipSet>(name, ".clips.json", err);
}
std::string eng::AssetTraits<anim::ClipSet>::nameOf(const anim::ClipSet& c) {
    return anim::cache<anim::ClipSet>().nameOf(c);
}
