#pragma once
// The opening cutscene's sequencer. The scene calls CallFunc, FadeInOut and StartMatch (from
// events or animation events); OnCall_2 and OnCall_3 fire under a covered screen, through the
// shared screen fader's queue:
//
//   FadeInOut   cover over 1 s, then MoveCamera (1 s, then OnCall_2), then uncover over 1 s:
//               OnCall_2 fires at about 2 s, the picture is back at about 3 s.
//   StartMatch  StartGame 3 s later: cover over 1 s, then startmission (1 s, then OnCall_3), then
//               uncover over 1 s: OnCall_3 at about 5 s, the picture back at about 6 s.
//
// It keeps no state of its own: a sequence started twice queues twice and plays twice, one
// after the other.
#include "platform/engine/Engine.h"

namespace game {

class HelicopterCutscene : public eng::Component {
public:
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kCoveredSeconds = 1.0f;
    static constexpr float kStartDelay = 3.0f;

    eng::Event OnCall;    // fired at once by CallFunc
    eng::Event OnCall_2;  // under the cover of FadeInOut: the camera move
    eng::Event OnCall_3;  // under the cover of StartGame: the start of the mission

    static void bind(eng::Binder<HelicopterCutscene>& b);

    void CallFunc();
    void FadeInOut();
    void StartMatch();
    void StartGame();  // reached through the delayed call "StartGame"

    eng::Routine MoveCamera();
    eng::Routine startmission();
};

}  // namespace game
