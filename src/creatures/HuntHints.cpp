/*
 * Leads the player along a one-way chain of steps, each left when the guns or the mission show
 * that it was done. start() decides whether the chain runs at all; if not, it jumps to the end,
 * where update() returns at once. Otherwise update() advances at most one step a frame and then
 * writes the text for the step it ended on. Finishing the chain stores a setting that start()
 * checks in later missions.
 */
#include "creatures/HuntHints.h"

#include <cmath>
#include <limits>

#include "creatures/DamageManager.h"
#include "missions/GamePlay.h"
#include "platform/engine/Settings.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "state/Keys.h"

namespace game {

void HuntHints::bind(eng::Binder<HuntHints>& b) {
    b.field("line", &HuntHints::line);
    b.field("findSeconds", &HuntHints::findSeconds);
}

namespace {
// Gives null when no gun is held or the held one is inactive; callers have to test it.
const kits::Gun* gunInHands() {
    if (const kits::GunHanddle* h = eng::findObjectOfType<kits::GunHanddle>())
        if (const kits::Gun* g = h->currentGun.get(); g && g->isActiveAndEnabled()) return g;
    return nullptr;
}
// Sums over all guns in the holder, so changing weapons does not lose shots.
int shots() {
    int n = 0;
    if (const kits::GunHanddle* h = eng::findObjectOfType<kits::GunHanddle>())
        for (const auto& g : h->guns)
            if (const kits::Gun* gun = g.get()) n += gun->shotsFired();
    return n;
}
}  // namespace

void HuntHints::start() {
    const eng::Settings& s = gameObject().engine().settings();
    const GamePlay* g = GamePlay::instance.get();
    // A missing ShowHints counts as wanted; only a stored 0 turns the hints off.
    const bool wanted = !s.has(keys::ShowHints) || s.getInt(keys::ShowHints) != 0;
    enabled_ = wanted && s.getInt(keys::HintsDone) == 0 && g && g->selectedLevel() == 0;
    // Skips the chain without storing HintsDone, so the hints can still appear in a later mission
    // that qualifies.
    if (!enabled_) step_ = Step::Done;
    show(false);
}

std::string HuntHints::text() const {
    switch (step_) {
        case Step::Aim:
            return "Hold the right mouse button: aim";
        case Step::Fire:
            return "Left mouse button: fire";
        case Step::Reload:
            return "Press R to reload";
        case Step::Find:
            return whereAnimals();
        case Step::Done:
            break;
    }
    return {};
}

// Scans the living animals for the one closest to the camera and describes its direction relative
// to the view. Without a camera or a living animal it falls back to a general sentence.
std::string HuntHints::whereAnimals() const {
    const render::Camera* cam = render::Camera::main();
    if (!cam) return "Find the animals and hunt them";
    const eng::vec3 eye = cam->transform().position();
    const DamageManager* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (DamageManager* d : eng::findObjectsOfType<DamageManager>()) {
        if (d->isDead()) continue;
        const float dist = glm::length(d->transform().position() - eye);
        if (dist < best) best = dist, nearest = d;
    }
    if (!nearest) return "Find the animals and hunt them";
    const eng::vec3 to = nearest->transform().position() - eye;
    const eng::vec3 f = cam->transform().forward();
    // Signed angle about the up axis from the view to the animal, on the ground plane.
    const float angle = glm::degrees(std::atan2(f.x * to.z - f.z * to.x, f.x * to.x + f.z * to.z));
    const std::string name = nearest->animalName.empty() ? "animal" : nearest->animalName;
    // Looking along +z, an animal toward +x gives -90 and reads "to your right". Less than 25
    // degrees either way is ahead, more than 135 is behind.
    std::string where = std::abs(angle) < 25    ? "ahead"
                        : std::abs(angle) > 135 ? "behind you"
                        : angle < 0             ? "to your right"
                                                : "to your left";
    std::string lower = name;
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "A " + lower + " is " + where + ", " + std::to_string(static_cast<int>(best)) + " m";
}

void HuntHints::show(bool on) {
    if (ui::Text* t = line.get())
        if (t->gameObject().activeSelf() != on) t->gameObject().setActive(on);
}

void HuntHints::update() {
    if (step_ == Step::Done) return;
    const GamePlay* g = GamePlay::instance.get();
    // Hides the line and pauses the chain: hold time and display time keep their values until play
    // resumes.
    if (!g || g->dialogShown() || !g->counting()) return show(false);
    // -1 means no baseline yet. It is taken once, on the first frame that counts, so a shot fired
    // during the aim step already satisfies the fire step.
    if (shotsAtStart_ < 0) shotsAtStart_ = shots();
    const float dt = eng::Time::deltaTime();
    const kits::Gun* gun = gunInHands();
    switch (step_) {
        case Step::Aim:
            // The hold must be unbroken: letting go, or losing the gun, sets it back to 0.
            aimHeld_ = gun && gun->aiming() ? aimHeld_ + dt : 0.0f;
            if (aimHeld_ >= 0.3f) step_ = Step::Fire;
            break;
        case Step::Fire:
            if (shots() > shotsAtStart_) step_ = Step::Reload;
            break;
        case Step::Reload:
            if (gun && gun->reloading()) step_ = Step::Find;
            break;
        case Step::Find:
            findShown_ += dt;
            // A kill made during an earlier step also ends this one at its first test.
            if (findShown_ >= findSeconds || g->killedanimals > 0) {
                step_ = Step::Done;
                gameObject().engine().settings().setInt(keys::HintsDone, 1);
            }
            break;
        case Step::Done:
            break;
    }
    if (ui::Text* t = line.get()) t->setText(text());
    show(step_ != Step::Done);
}

}  // namespace game
