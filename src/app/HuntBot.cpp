#include "app/HuntBot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/Scenario.h"
#include "app/Selector.h"
#include "creatures/DamageManager.h"
#include "missions/GamePlay.h"
#include "platform/engine/Settings.h"
#include "platform/kits/Bullet.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "weapons/Hit_Body.h"

namespace app {

namespace {

// The centre of the enabled colliders of `o` and below it, leaving out those of `skip` and
// below; false when there are none.
bool colliderCentre(eng::GameObject& o, eng::GameObject* skip, eng::vec3& out) {
    phys::Aabb box;
    bool any = false;
    for (phys::Collider* c : o.getComponentsInChildren<phys::Collider>()) {
        if (!c->isActiveAndEnabled() || !c->id().valid()) continue;
        if (skip && c->transform().isChildOf(skip->transform())) continue;
        const phys::Aabb b = c->bounds();
        box.min = any ? glm::min(box.min, b.min) : b.min;
        box.max = any ? glm::max(box.max, b.max) : b.max;
        any = true;
    }
    if (any) out = box.center();
    return any;
}

// The animal's head zone, if it has one.
eng::GameObject* headOf(eng::GameObject& animal) {
    for (game::Hit_Body* h : animal.getComponentsInChildren<game::Hit_Body>())
        if (h->Suffix == game::DamageManager::kHeadSuffix && &h->gameObject() != &animal)
            return &h->gameObject();
    return nullptr;
}

// How far (in units at the target) the gun's spread may scatter a round for a head shot to pay.
constexpr float kHeadSpread = 0.3f;
// A charge nearer than this is met first even while it is out of sight.
constexpr float kHiddenChargeDistance = 25.0f;

float wrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

float flatDistance(const eng::vec3& a, const eng::vec3& b) {
    return glm::length(eng::vec3(a.x - b.x, 0, a.z - b.z));
}

const char* outcomeName(game::GamePlay::Outcome o) {
    switch (o) {
        case game::GamePlay::Outcome::Completed:
            return "Completed";
        case game::GamePlay::Outcome::TimeOver:
            return "TimeOver";
        case game::GamePlay::Outcome::Charged:
            return "Charged";
        case game::GamePlay::Outcome::Failed:
            return "Failed";
        case game::GamePlay::Outcome::None:
            break;
    }
    return "None";
}

}  // namespace

void ShotTally::bind(eng::Binder<ShotTally>& b) {
    b.field("hits", &ShotTally::hits);
    b.field("headHits", &ShotTally::headHits);
}

void ShotTally::lateUpdate() {
    std::erase_if(counted_, [](const eng::Ref<eng::Component>& r) { return !r.get(); });
    // Not findObjectsOfType: a finished bullet is already on its way out.
    for (eng::GameObject* o : eng::engine().objects()) {
        kits::Bullet* b = o ? o->getComponent<kits::Bullet>() : nullptr;
        if (!b || !b->finished() ||
            std::find(counted_.begin(), counted_.end(), eng::Ref<eng::Component>(b)) != counted_.end())
            continue;
        counted_.emplace_back(b);
        // The player's own rounds only: they leave from the first-person camera.
        const kits::FirstPersonController* fpc = kits::FirstPersonController::instance.get();
        if (!fpc || !fpc->camera || glm::length(b->shotOrigin - fpc->camera->transform().position()) > 1.0f)
            continue;
        for (const kits::Strike& s : b->strikes()) {
            eng::GameObject* o = s.object.get();
            auto* zone = o ? o->getComponent<game::Hit_Body>() : nullptr;
            if (!zone) continue;
            ++hits;
            if (zone->Suffix == game::DamageManager::kHeadSuffix) ++headHits;
        }
    }
}

void registerHuntTypes() {
    eng::TypeRegistry::instance().add<ShotTally>("ShotTally");
}

HuntBot::HuntBot(eng::Engine& engine, HuntOptions options)
    : engine_(engine), opt_(options), trace_(std::getenv("HUNT_BOT_TRACE") != nullptr) {}

kits::Gun* HuntBot::gun() const {
    auto* handle = eng::findObjectOfType<kits::GunHanddle>();
    kits::Gun* g = handle ? handle->currentGun.get() : nullptr;
    return g && g->isActiveAndEnabled() ? g : nullptr;
}

HuntResult HuntBot::play() {
    HuntResult r;
    const int cashBefore = engine_.settings().getInt("Cash");
    const double end = engine_.time().unscaledTime + opt_.timeout;
    float budget = -1;
    tally_ = engine_.createObject("HuntShotTally")->addComponent<ShotTally>();
    game::GamePlay* gp = game::GamePlay::instance.get();
    const int killsBefore = gp ? gp->killedanimals : 0;
    while ((gp = game::GamePlay::instance.get()) && gp->outcome() == game::GamePlay::Outcome::None &&
           engine_.time().unscaledTime < end &&
           (opt_.kills <= 0 || gp->killedanimals - killsBefore < opt_.kills)) {
        if (budget < 0 && gp->counting()) budget = gp->remainingTime();
        const float dt = static_cast<float>(engine_.time().unscaledDeltaTime);
        frame(dt > 0 ? dt : 1.0f / 60.0f);
        eng::Ref<kits::Gun> g = gun();
        const int before = g ? g->shotsFired() : 0;
        engine_.step();
        if (kits::Gun* after = g.get(); after && after == gun())
            r.shots += std::max(0, after->shotsFired() - before);
    }
    release();
    if (trace_)
        for (game::DamageManager* dm : engine_.findObjectsOfType<game::DamageManager>())
            if (isAlive(dm->gameObject()))
                std::cerr << "hunt: at the end, " << dm->gameObject().name() << " hp " << dm->hp
                          << (dm->attack ? " charging" : "") << " at "
                          << glm::length(dm->transform().position() - playerPosition(engine_)) << "\n";
    if (ShotTally* t = tally_.get()) {
        r.hits = t->hits;
        r.headShots = t->headHits;
        eng::destroy(&t->gameObject());
    }
    r.scene = engine_.activeScene().name;
    if (reloadHeld_) engine_.input().setButton("Reload", reloadHeld_ = false);
    if (gp) {
        r.outcome = outcomeName(gp->outcome());
        r.kills = gp->killedanimals;
        r.stoppedAtKills = opt_.kills > 0 && gp->killedanimals - killsBefore >= opt_.kills;
        r.target = gp->killTarget();
        r.level = gp->selectedLevel();
        r.budget = std::max(0.0f, budget);
        r.used = budget < 0 ? 0 : budget - gp->remainingTime();
    } else {
        r.outcome = "None";
    }
    r.pay = engine_.settings().getInt("Cash") - cashBefore;
    return r;
}

void HuntBot::release() {
    auto& in = engine_.input();
    in.setButton("Fire1", false);
    in.setButton("Run", false);
    in.setButton("Reload", false);
    in.setButton("Jump", false);
    in.setAxis("Vertical", 0);
    in.setAxis("Horizontal", 0);
    triggerDown_ = false;
}

bool HuntBot::inSight(const eng::vec3& eye, const eng::vec3& point, eng::GameObject& animal) {
    const eng::vec3 d = point - eye;
    const float dist = glm::length(d);
    if (dist < 1e-3f) return false;
    kits::Gun* g = gun();
    phys::RaycastHit hit;
    if (!phys::Physics::raycast(eye, d / dist, dist + 1.0f, g ? g->layerMask() : phys::kDefaultRaycastLayers,
                                hit))
        return false;
    eng::GameObject* o = hit.gameObject();
    return o && o->transform().isChildOf(animal.transform());
}

bool HuntBot::chooseAim(const eng::vec3& eye, Aim& out) {
    const kits::Gun* g = gun();
    struct Candidate {
        game::DamageManager* dm;
        float distance;
        int rank;  // 0: charging, 1: the target already in the sights, 2: the others
    };
    std::vector<Candidate> all;
    for (game::DamageManager* dm : engine_.findObjectsOfType<game::DamageManager>()) {
        eng::GameObject& o = dm->gameObject();
        if (!isAlive(o)) continue;
        const float d = glm::length(o.transform().position() - eye);
        const int rank = dm->attack ? 0 : &o == lastTarget_.get() ? 1 : 2;
        if (rank != 0 && d > opt_.range) continue;
        all.push_back({dm, d, rank});
    }
    std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.distance < b.distance;
    });
    for (const Candidate& c : all) {
        eng::GameObject& o = c.dm->gameObject();
        // A charge coming on near by but out of sight comes first all the same: no other shot
        // until it shows (the hunter faces it meanwhile).
        const bool nearCharge = c.rank == 0 && c.distance < kHiddenChargeDistance;
        eng::GameObject* head = headOf(o);
        eng::vec3 p;
        // The head only where it is the better shot: close by it moves across the sights too fast,
        // and far off the gun's spread would scatter most rounds around it (the body takes more
        // damage per round there, which matters with a limited reserve).
        const float spread = g ? g->spread : 0.0f;
        if (opt_.aimForHead && c.distance > 8.0f && spread * c.distance <= kHeadSpread && head &&
            colliderCentre(*head, nullptr, p) && inSight(eye, p, o)) {
            out = {c.dm, p, true};
            return true;
        }
        if (colliderCentre(o, head, p) && inSight(eye, p, o)) {
            out = {c.dm, p, false};
            return true;
        }
        if (nearCharge) return false;
    }
    return false;
}

bool HuntBot::turnToward(const eng::vec3& point, float dt, float tolerance) {
    auto* fpc = kits::FirstPersonController::instance.get();
    if (!fpc) return false;
    const float y0 = fpc->yaw(), p0 = fpc->pitch();
    fpc->lookAt(point);
    const float dy = wrapDegrees(fpc->yaw() - y0), dp = fpc->pitch() - p0;
    const float off = std::sqrt(dy * dy + dp * dp);
    const float step = opt_.turnRate * dt;
    if (off > step) {
        const float s = step / off;
        fpc->setLook(y0 + dy * s, p0 + dp * s);
        return off - step <= tolerance;
    }
    return true;
}

void HuntBot::walkToward(const eng::vec3& goal, float dt, bool run) {
    auto* fpc = kits::FirstPersonController::instance.get();
    if (!fpc) return;
    auto& in = engine_.input();
    const eng::vec3 pos = fpc->transform().position();
    repathIn_ -= dt;
    if (repathIn_ <= 0 || path_.empty()) {
        repathIn_ = 0.5f;
        path_.clear();
        if (nav::NavMesh* mesh = nav::NavigationSystem::get().mesh()) path_ = mesh->findPath(pos, goal);
        corner_ = path_.size() > 1 ? 1 : 0;
    }
    while (corner_ + 1 < path_.size() && flatDistance(pos, path_[corner_]) < 1.0f) ++corner_;
    eng::vec3 next = corner_ < path_.size() ? path_[corner_] : goal;
    const eng::vec3 eye = fpc->camera ? fpc->camera->transform().position() : pos;
    turnToward(eng::vec3(next.x, eye.y, next.z), dt, 5.0f);

    // Caught on a rock or a trunk the mesh did not know of: side-step and hop for a moment.
    if (glm::length(pos - lastPos_) > 0.5f) {
        lastPos_ = pos;
        stuckFor_ = 0;
    } else if ((stuckFor_ += dt) > 1.0f) {
        strafe_ = 0.8f;
        stuckFor_ = 0;
        repathIn_ = 0;
    }
    const bool sideStep = strafe_ > 0;
    strafe_ -= dt;
    in.setAxis("Vertical", 1);
    in.setAxis("Horizontal", sideStep ? 1.0f : 0.0f);
    in.setButton("Jump", sideStep);
    in.setButton("Run", run && !sideStep);
}

void HuntBot::frame(float dt) {
    auto& in = engine_.input();
    game::GamePlay* gp = game::GamePlay::instance.get();
    auto* fpc = kits::FirstPersonController::instance.get();
    if (reloadHeld_) in.setButton("Reload", reloadHeld_ = false);
    if (!gp || !fpc || !gp->counting() || gp->dialogShown() || gp->completionPending() ||
        !fpc->isActiveAndEnabled()) {
        release();
        return;
    }
    const eng::vec3 eye = fpc->camera ? fpc->camera->transform().position() : fpc->transform().position();
    kits::Gun* g = gun();
    Aim aim;
    if (chooseAim(eye, aim)) {
        // A charge that has come close is met walking backwards, as fast as it comes on, and so is
        // an animal that may charge and has wandered too near to be shot where it stands.
        const float near = glm::length(aim.animal->transform().position() - eye);
        const bool backOff = (aim.animal->attack && near < 15.0f) || (aim.animal->Deer && near < 10.0f);
        in.setAxis("Vertical", backOff ? -1.0f : 0.0f);
        in.setAxis("Horizontal", 0);
        in.setButton("Run", false);
        in.setButton("Jump", false);
        path_.clear();
        stuckFor_ = 0;
        if (&aim.animal->gameObject() != lastTarget_.get()) {
            lastTarget_ = &aim.animal->gameObject();
            if (trace_)
                std::cerr << "hunt: " << engine_.time().timeSinceLevelLoad << " s: aims at "
                          << aim.animal->gameObject().name() << " hp " << aim.animal->hp
                          << (aim.animal->attack ? " charging" : "") << (aim.head ? " head" : " body")
                          << " at " << glm::length(aim.point - eye) << "\n";
            onTargetFor_ = 0;
        }
        const float dist = std::max(1.0f, glm::length(aim.point - eye));
        const float zone = aim.head ? 0.35f * opt_.onTarget : opt_.onTarget;
        const bool on = turnToward(aim.point, dt, glm::degrees(std::atan(zone / dist)));
        // The reaction is paid once per target: a sight that slips off it for a frame is not a new one.
        if (on || onTargetFor_ > 0) onTargetFor_ += dt;
        // A nearly empty magazine is filled while nothing charges, not in the middle of a charge.
        if (g && !aim.animal->attack && !g->reloading() && g->ammoInMagazine < g->magazineSize / 3 &&
            g->reserveAmmo != 0 && !reloadHeld_) {
            in.setButton("Fire1", triggerDown_ = false);
            in.setButton("Reload", reloadHeld_ = true);
            return;
        }
        const bool fire = on && onTargetFor_ >= opt_.reaction && g && !g->reloading();
        // A gun that fires once per press needs the trigger let go between shots.
        triggerDown_ = fire && (g->automatic || !triggerDown_);
        in.setButton("Fire1", triggerDown_);
        return;
    }
    triggerDown_ = false;
    in.setButton("Fire1", false);
    lastTarget_ = {};
    onTargetFor_ = 0;
    // The reload control is pressed, then let go in the next frame.
    if (g && !reloadHeld_ && !g->reloading() && g->ammoInMagazine < g->magazineSize && g->reserveAmmo != 0)
        in.setButton("Reload", reloadHeld_ = true);
    // Nothing in sight: walk to the nearest animal, a charging one first.
    const eng::vec3 pos = fpc->transform().position();
    game::DamageManager* best = nullptr;
    float bestDistance = 0;
    for (game::DamageManager* dm : engine_.findObjectsOfType<game::DamageManager>()) {
        if (!isAlive(dm->gameObject())) continue;
        const float d = glm::length(dm->transform().position() - pos) - (dm->attack ? 1000.0f : 0.0f);
        if (!best || d < bestDistance) best = dm, bestDistance = d;
    }
    if (!best) {
        in.setAxis("Vertical", 0);
        in.setAxis("Horizontal", 0);
        in.setButton("Run", false);
        in.setButton("Jump", false);
        return;
    }
    // Close enough to see it from another step or two: wait for it rather than walk into it. A
    // charge coming on out of sight is awaited facing it, stepping back while it is near.
    const float d = glm::length(best->transform().position() - pos);
    if ((d < 12.0f && !best->attack) || (best->attack && d < kHiddenChargeDistance)) {
        in.setAxis("Vertical", best->attack ? -1.0f : 0.0f);
        in.setAxis("Horizontal", 0);
        in.setButton("Run", false);
        in.setButton("Jump", false);
        const eng::vec3 eye2 = fpc->camera ? fpc->camera->transform().position() : pos;
        const eng::vec3 at = best->transform().position();
        turnToward(eng::vec3(at.x, eye2.y, at.z), dt, 2.0f);
        return;
    }
    walkToward(best->transform().position(), dt, d > 30.0f);
}

void addHuntSteps(ScenarioRunner& runner) {
    runner.addStep("hunt", [&runner](const eng::Json& s, std::string& f) {
        // {"hunt": {"timeout": 900, "win": true, "report": false, "turnRate": 300, "reaction": 0.2,
        //   "range": 75, "head": true}}: plays the running mission to its end (see HuntBot.h).
        const eng::Json& o = s["hunt"];
        if (!o.is_object()) return f = "hunt needs an object of options ({} for the defaults)", false;
        HuntOptions opt;
        bool win = true, report = false;
        for (auto& [key, v] : o.items()) {
            const bool number = v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0;
            if (key == "timeout" && number && v.get<double>() <= 86400)
                opt.timeout = v.get<double>();
            else if (key == "turnRate" && number)
                opt.turnRate = v.get<float>();
            else if (key == "reaction" && number)
                opt.reaction = v.get<float>();
            else if (key == "range" && number)
                opt.range = v.get<float>();
            else if (key == "kills" && v.is_number_integer() && v.get<int>() >= 0)
                opt.kills = v.get<int>();
            else if (key == "head" && v.is_boolean())
                opt.aimForHead = v.get<bool>();
            else if (key == "win" && v.is_boolean())
                win = v.get<bool>();
            else if (key == "report" && v.is_boolean())
                report = v.get<bool>();
            else
                return f = "hunt: \"" + key + "\" is not an option or has a bad value (" + v.dump() + ")",
                       false;
        }
        if (!game::GamePlay::instance.get()) return f = "hunt: there is no mission to play", false;
        const HuntResult r = HuntBot(runner.engine(), opt).play();
        if (report) {
            const eng::Json line = {
                {"scene", r.scene},   {"level", r.level}, {"outcome", r.outcome}, {"kills", r.kills},
                {"target", r.target}, {"shots", r.shots}, {"hits", r.hits},       {"headShots", r.headShots},
                {"budget", r.budget}, {"used", r.used},   {"pay", r.pay}};
            std::cout << "hunt: " << line.dump() << std::endl;
        }
        const std::string score = std::to_string(r.kills) + " of " + std::to_string(r.target) + " kills";
        if (r.stoppedAtKills && r.outcome == "None") return true;
        if (r.outcome == "None")
            return f = "the mission had no outcome after " + std::to_string(opt.timeout) + " s (" + score +
                       ")",
                   false;
        if (win && r.outcome != "Completed")
            return f = "the mission ended in " + r.outcome + " with " + score, false;
        return true;
    });
}

}  // namespace app
