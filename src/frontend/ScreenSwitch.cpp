/*
 * Runs a guarded panel change behind the shared fader. A tap makes the immediate changes, queues
 * cover, routine and uncover on the fader, and sets the guard. The routine later waits, frees the
 * guard and makes the remaining changes. The cue lookup at the end lets scene data name a
 * SoundCall clip.
 */
#include "frontend/ScreenSwitch.h"

#include "platform/fader/Fader.h"

namespace game {

void PanelChange::bind(eng::RecordBinder<PanelChange>& b) {
    b.field("object", &PanelChange::object);
    b.field("active", &PanelChange::active);
}

bool ScreenSwitch::tap(eng::Component& owner, bool& clicked) const {
    if (clicked) return false;
    apply(atTap);
    if (cue) SoundCall::play(cue);
    fader::Fader& f = fader::Fader::instance();
    f.fadeIn(kCoverSeconds);
    // The switch may be a local of the caller, as in PanelSwitcher::Switch, and gone before the
    // fader starts the routine. The lambda therefore copies afterWait and holds only the guard by
    // reference.
    if (!routine.empty())
        f.runRoutine(owner, routine);
    else
        f.runRoutine(owner, [&clicked, changes = afterWait] { return change(clicked, changes); });
    f.fadeOut(kUncoverSeconds);
    clicked = true;
    return true;
}

// The changes are taken by value so that the coroutine owns them across the wait.
eng::Routine ScreenSwitch::change(bool& clicked, std::vector<PanelChange> afterWait) {
    co_await eng::Seconds(kWaitSeconds);
    clicked = false;
    apply(afterWait);
}

void ScreenSwitch::apply(const std::vector<PanelChange>& changes) {
    for (const PanelChange& c : changes)
        if (eng::GameObject* o = c.object.get()) o->setActive(c.active);
}

SoundCue soundCueNamed(std::string_view name) {
    static const std::pair<std::string_view, SoundCue> kCues[] = {
        {"SlideSound", &SoundCall::SlideSound},     {"BackSound", &SoundCall::BackSound},
        {"StartSound", &SoundCall::StartSound},     {"WinSound", &SoundCall::WinSound},
        {"LoseSound", &SoundCall::LoseSound},       {"ErrorSound", &SoundCall::ErrorSound},
        {"UnlockSound", &SoundCall::UnlockSound},   {"PauseSound", &SoundCall::PauseSound},
        {"PickSound", &SoundCall::PickSound},       {"ReloadSound", &SoundCall::ReloadSound},
        {"GrenadeSound", &SoundCall::GrenadeSound}, {"HitSound", &SoundCall::HitSound},
        {"GoodJobTeam", &SoundCall::GoodJobTeam},
    };
    for (auto& [n, cue] : kCues)
        if (n == name) return cue;
    return nullptr;
}

}  // namespace game
