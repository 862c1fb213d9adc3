#pragma once
// The main menu's reveal: one second after its first frame, shows each of `targets` in turn for
// a fifth of a second (the next one a frame after the previous one is hidden). Each target is
// shown once; switching the object off and on does not start the sequence again, and switching it
// off while a target is shown stops the sequence there, with that target left on.
#include <vector>

#include "platform/engine/Engine.h"

namespace game {

class MyMainMenuEffectScript : public eng::Component {
public:
    static constexpr float kFirstDelay = 1.0f;
    static constexpr float kShowSeconds = 0.2f;

    std::vector<eng::Ref<eng::GameObject>> targets;  // shown in this order
    bool check = false;                              // the next target may be shown
    static inline eng::RunValue<int> num{2};         // kept for scene authors; nothing reads it

    static void bind(eng::Binder<MyMainMenuEffectScript>& b);

    void start() override;
    void update() override;

    eng::Routine whenstart();
    eng::Routine wait();

    int nextIndex() const { return i; }

private:
    int i = 0;  // the next target to show
};

}  // namespace game
