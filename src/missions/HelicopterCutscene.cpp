/*
 * Runs the opening cutscene as two fade sequences, each with an event fired while the screen is
 * covered. A plain method queues cover, routine and uncover on the shared fader, and the routine
 * waits before it invokes its event. The scene's listeners do the actual work.
 */
#include "missions/HelicopterCutscene.h"

#include "platform/fader/Fader.h"

namespace game {

void HelicopterCutscene::bind(eng::Binder<HelicopterCutscene>& b) {
    b.field("OnCall", &HelicopterCutscene::OnCall);
    b.field("OnCall_2", &HelicopterCutscene::OnCall_2);
    b.field("OnCall_3", &HelicopterCutscene::OnCall_3);
    b.method("CallFunc", &HelicopterCutscene::CallFunc);
    b.method("FadeInOut", &HelicopterCutscene::FadeInOut);
    b.method("StartMatch", &HelicopterCutscene::StartMatch);
    b.method("StartGame", &HelicopterCutscene::StartGame);
    b.method("MoveCamera", &HelicopterCutscene::MoveCamera);
    b.method("startmission", &HelicopterCutscene::startmission);
}

void HelicopterCutscene::CallFunc() {
    OnCall.invoke();
}

void HelicopterCutscene::FadeInOut() {
    // The fader is given the routine's name as text, the same string that bind registers, so a
    // rename has to change both.
    fader::Fader::instance().fadeIn(kFadeSeconds).runRoutine(*this, "MoveCamera").fadeOut(kFadeSeconds);
}

void HelicopterCutscene::StartMatch() {
    invoke("StartGame", kStartDelay);
}

void HelicopterCutscene::StartGame() {
    fader::Fader::instance().fadeIn(kFadeSeconds).runRoutine(*this, "startmission").fadeOut(kFadeSeconds);
}

eng::Routine HelicopterCutscene::MoveCamera() {
    co_await eng::Seconds(kCoveredSeconds);
    // Invoked as the routine's last act, so listeners run before the queued uncover begins.
    OnCall_2.invoke();
}

eng::Routine HelicopterCutscene::startmission() {
    co_await eng::Seconds(kCoveredSeconds);
    OnCall_3.invoke();
}

}  // namespace game
