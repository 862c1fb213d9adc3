#pragma once
// The shared game state: choices that cross scene changes, for the whole run. Never saved; the
// values belong to the run (the engine), so a new run starts from these initial values.
#include "platform/engine/RunState.h"

namespace game {

class GameManager {
public:
    static inline eng::RunValue<int> GunNum{0};  // the gun taken into missions (index into the shop's list)
    static inline eng::RunValue<int> Headshots{0};     // shown on the failed screen (x 50); nothing raises it
    static inline eng::RunValue<int> TempGun{0};       // the gun on display in the shop, owned or not
    static inline eng::RunValue<int> ChapterNo{0};     // 1 selects the chapter-one story texts
    static inline eng::RunValue<int> Mode{0};          // 1 is the waves mode, anything else the story mode
    static inline eng::RunValue<int> missioncash{0};   // pay of the last completed mission
    static inline eng::RunValue<int> failed{0};        // declared, unused
    static inline eng::RunValue<bool> sound{true};     // the mission controller lets audio play again
    static inline eng::RunValue<bool> startad{false};  // the main menu's first-visit pause has been shown

    GameManager() = delete;
};

}  // namespace game
