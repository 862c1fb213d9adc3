#pragma once
// The guarded screen switch of the front end: panels of one scene change behind the shared
// screen fader, and a second tap while a switch is under way is dropped without a sound.
//
// One switch is one row of data. A screen controller keeps a `bool clicked` guard (one guard may
// serve several rows, so that each blocks the others) and describes each row once:
//
//   game::ScreenSwitch MainMenus::fadeRow() {
//       return {.cue = nullptr,                       // no cue
//               .routine = "levelscreen",             // its switch routine, bound by name
//               .afterWait = {{LevelSelection, true}, {&gameObject(), false}, {MMCam, false}, {LSCam,
//               true}}};
//   }
//   void MainMenus::Fade() { fadeRow().tap(*this, clicked); }                    // the tap handler
//   eng::Routine MainMenus::levelscreen() { return game::ScreenSwitch::change(clicked, fadeRow().afterWait);
//   }
//   // bind(): b.method("Fade", &MainMenus::Fade); b.method("levelscreen", &MainMenus::levelscreen);
//
// Timeline of one switch, in game seconds from the tap: the fader covers the screen from 0 to 1,
// the switch routine starts at 1 and waits 1, at 2 it releases the guard and makes the changes
// (the screen is covered), and the fader uncovers the screen from 2 to 3.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "state/SoundCall.h"

namespace game {

// An object switched on or off by a switch.
struct PanelChange {
    eng::Ref<eng::GameObject> object;
    bool active = true;

    static void bind(eng::RecordBinder<PanelChange>& b);
};

// One of the shared sound-cue player's single clips, e.g. &SoundCall::BackSound.
using SoundCue = audio::ClipRef SoundCall::*;

struct ScreenSwitch {
    static constexpr float kCoverSeconds = 1.0f;
    static constexpr float kWaitSeconds = 1.0f;
    static constexpr float kUncoverSeconds = 1.0f;

    std::vector<PanelChange> atTap;  // the immediate extra step, done at the tap, in order
    SoundCue cue = nullptr;          // played at the tap; none when null
    // The owner's switch routine, bound by name. Empty: the fader runs change() with afterWait
    // directly (for controllers whose rows are scene data).
    std::string routine;
    std::vector<PanelChange> afterWait;  // after the wait, in order: target on, own object off, extras

    // The tap handler. While `clicked` holds it does nothing and returns false. Otherwise: the
    // extra step, the cue, one chained request to the fader (cover, the switch routine on
    // `owner`, uncover), and `clicked` = true.
    bool tap(eng::Component& owner, bool& clicked) const;

    // The switch routine's body: waits, releases the guard, then makes the changes in order.
    // `clicked` must outlive the routine: it is a field of the component the routine runs on.
    static eng::Routine change(bool& clicked, std::vector<PanelChange> afterWait);

    // Makes the changes in order; empty references are skipped.
    static void apply(const std::vector<PanelChange>& changes);
};

// The single clips of SoundCall by field name ("BackSound"); null for any other name.
SoundCue soundCueNamed(std::string_view name);

}  // namespace game
