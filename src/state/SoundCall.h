#pragma once
// The shared sound-cue player: the newest one to start is `instance`, survives scene loads, and
// plays every user-interface and game cue once through its own audio source, overlapping.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

namespace game {

class SoundCall : public eng::Component {
public:
    static inline eng::RunInstance<SoundCall> instance;

    audio::ClipRef SlideSound;    // gun shown; owned skin applied
    audio::ClipRef BackSound;     // back and panel-switch controls
    audio::ClipRef StartSound;    // start of play
    audio::ClipRef WinSound;      // mission completed
    audio::ClipRef LoseSound;     // time over; mission failed
    audio::ClipRef ErrorSound;    // purchase refused; tapped skin not owned
    audio::ClipRef UnlockSound;   // gun or skin bought
    audio::ClipRef PauseSound;    // mission paused
    audio::ClipRef PickSound;     // mission trigger entered
    audio::ClipRef ReloadSound;   // not played by any operation
    audio::ClipRef GrenadeSound;  // not played by any operation
    audio::ClipRef HitSound;      // not played by any operation
    audio::ClipRef GoodJobTeam;   // the kill target was reached
    std::vector<audio::ClipRef> NextSound;   // first: the next-level cue
    std::vector<audio::ClipRef> ClickSound;  // first: the generic click
    std::vector<audio::ClipRef> EnemyDown;   // not played by any operation

    static void bind(eng::Binder<SoundCall>& b);
    void start() override;

    // Bound to controls in the scenes.
    void PlaySound(audio::ClipRef clip);

    // How the rest of the game plays a cue: once, on the shared player. False (with an error
    // line) when no player has started.
    static bool play(audio::ClipRef SoundCall::*clip);
    static bool playFirst(std::vector<audio::ClipRef> SoundCall::*list);

    audio::AudioSource* audios = nullptr;

private:
    eng::Routine retire();
};

}  // namespace game
