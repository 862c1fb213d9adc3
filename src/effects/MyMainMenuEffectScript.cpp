/*
 * Passes one flag between the frame step and two delayed routines: whenstart raises it, update
 * lowers it to show a target, and wait hides that target and raises it again.
 */
#include "effects/MyMainMenuEffectScript.h"

namespace game {

void MyMainMenuEffectScript::bind(eng::Binder<MyMainMenuEffectScript>& b) {
    b.field("targets", &MyMainMenuEffectScript::targets);
    b.field("check", &MyMainMenuEffectScript::check);
    b.method("whenstart", &MyMainMenuEffectScript::whenstart);
    b.method("wait", &MyMainMenuEffectScript::wait);
}

void MyMainMenuEffectScript::start() {
    startRoutine(whenstart());
}

void MyMainMenuEffectScript::update() {
    if (static_cast<size_t>(i) < targets.size() && check) {
        if (eng::GameObject* t = targets[static_cast<size_t>(i)].get()) t->setActive(true);
        check = false;
        ++i;
        startRoutine(wait());
    }
}

eng::Routine MyMainMenuEffectScript::whenstart() {
    co_await eng::Seconds(kFirstDelay);
    check = true;
}

eng::Routine MyMainMenuEffectScript::wait() {
    co_await eng::Seconds(kShowSeconds);
    check = true;
    // The index has already moved on, so with i at 1 the target to hide is 0.
    const size_t shown = static_cast<size_t>(i - 1);
    if (i > 0 && shown < targets.size())
        if (eng::GameObject* t = targets[shown].get()) t->setActive(false);
}

}  // namespace game
