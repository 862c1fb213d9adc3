/*
 * Drives a rocket strike from two engine callbacks: update watches the distance to the target and
 * slows time, and the collision handler restores time and stages the wreck. Both look up their
 * references through need and return at the first missing one, so the order of the steps decides
 * what has already happened by then. The handler ends by scheduling CallFunc, which hands over to
 * the scene.
 */
#include "missions/SlowMoRocket.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/PathAnimation.h"

namespace game {

void SlowMoRocket::bind(eng::Binder<SlowMoRocket>& b) {
    b.field("PlayGame", &SlowMoRocket::PlayGame);
    b.field("Target", &SlowMoRocket::Target);
    b.field("Cam", &SlowMoRocket::Cam);
    b.field("Cam2", &SlowMoRocket::Cam2);
    b.field("destroyCam", &SlowMoRocket::destroyCam);
    b.field("Blast", &SlowMoRocket::Blast);
    b.field("jeepstopcollider", &SlowMoRocket::jeepstopcollider);
    b.field("Player", &SlowMoRocket::Player);
    b.field("Meshes", &SlowMoRocket::Meshes);
    b.method("CallFunc", &SlowMoRocket::CallFunc);
}

// Callers must stop on null; the field text is what the error line shows, so list entries pass
// their index in it.
eng::GameObject* SlowMoRocket::need(const eng::Ref<eng::GameObject>& ref, const std::string& field) {
    if (eng::GameObject* o = ref.get()) return o;
    report_.setupError(*this, field + " is not set");
    return nullptr;
}

void SlowMoRocket::update() {
    eng::GameObject* target = need(Target, "Target");
    if (!target) return;
    const float d = glm::distance(transform().position(), target->transform().position());
    // Exactly 10 units still counts as far, while 9.9 goes on to the slow motion. The negated test
    // also returns if the distance is not a number.
    if (!(d < kSlowDistance)) return;
    // A stopped game (the pause, a mission's end) stays stopped: the slow motion comes back with
    // the first frame of play after it.
    if (eng::Time::timeScale() == 0.0f) return;
    eng::Time::setTimeScale(kSlowTimeScale);
    eng::GameObject* cam = need(Cam, "Cam");
    if (!cam) return;
    cam->setActive(true);
    eng::GameObject* cam2 = need(Cam2, "Cam2");
    if (!cam2) return;
    cam2->setActive(false);
}

void SlowMoRocket::onCollisionEnter(const phys::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag(kPlayerTag)) return;
    gameObject().setActive(false);  // its per-frame step stops, so the slow motion is not set again

    eng::GameObject* player = need(Player, "Player");
    if (!player) return;
    player->setActive(false);
    eng::GameObject* stop = need(jeepstopcollider, "jeepstopcollider");
    if (!stop) return;
    stop->setActive(false);

    eng::Time::setTimeScale(1.0f);

    eng::GameObject* blast = need(Blast, "Blast");
    if (!blast) return;
    blast->setActive(true);

    // Pieces are handled in order: with entry 2 empty, entries 0 and 1 already have bodies when
    // the method returns, and the path is not paused.
    for (size_t i = 0; i < Meshes.size(); ++i) {
        eng::GameObject* piece = Meshes[i].get();
        if (!piece) {
            // The null reference sends need straight to its error path, which reports, for
            // example, "Meshes[2] is not set".
            need(nullptr, "Meshes[" + std::to_string(i) + "]");
            return;
        }
        if (!piece->getComponent<phys::Rigidbody>()) piece->addComponent<phys::Rigidbody>();
    }

    eng::GameObject* target = need(Target, "Target");
    if (!target) return;
    auto* path = target->getComponent<tween::PathAnimation>();
    if (!path) {
        need(nullptr, "Target's PathAnimation");
        return;
    }
    path->DOPause();

    eng::GameObject* cam = need(destroyCam, "destroyCam");
    if (!cam) return;
    cam->setActive(true);

    // The rocket's own object is already inactive here, so PlayGame relies on the engine
    // delivering delayed calls to inactive objects.
    invoke("CallFunc", kPlayDelay);
}

void SlowMoRocket::CallFunc() {
    PlayGame.invoke();
}

}  // namespace game
