#pragma once
// The first mission's hint line, on the mission's canvas: one step at a time, how to aim, fire and
// reload, then where the nearest animal is ("A deer is ahead, 80 m" / "to your left"). Each step
// goes once the player has done it; after the last the line is gone for good (HintsDone). It shows
// only on a scene's first level (level 0), never with ShowHints at 0, and not over a dialog.
#include <string>

#include "platform/engine/Engine.h"

namespace ui {
class Text;
}

namespace game {

class HuntHints : public eng::Component {
public:
    eng::Ref<ui::Text> line;   // its object is shown while a hint is up
    float findSeconds = 6.0f;  // the last step (where the animals are) stays this long at most

    static void bind(eng::Binder<HuntHints>& b);
    void start() override;
    void update() override;

    enum class Step { Aim, Fire, Reload, Find, Done };
    Step step() const { return step_; }
    std::string text() const;

private:
    void show(bool on);
    std::string whereAnimals() const;

    Step step_ = Step::Aim;
    bool enabled_ = false;
    float aimHeld_ = 0;
    float findShown_ = 0;
    int shotsAtStart_ = -1;
};

}  // namespace game
