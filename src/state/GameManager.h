#pragma once
// The shared game state: choices that cross scene changes, for the whole run. Never saved; a new
// run starts from these initial values.
namespace game {

class GameManager {
public:
    static inline int GunNum = 0;       // the gun taken into missions (index into the shop's list)
    static inline int Headshots = 0;    // shown on the failed screen (x 50); nothing raises it
    static inline int TempGun = 0;      // the gun on display in the shop, owned or not
    static inline int ChapterNo = 0;    // 1 selects the chapter-one story texts
    static inline int Mode = 0;         // 1 is the waves mode, anything else the story mode
    static inline int missioncash = 0;  // pay of the last completed mission
    static inline int failed = 0;       // declared, unused
    static inline bool sound = true;    // the mission controller lets audio play again
    static inline bool startad = false; // the main menu's first-visit pause has been shown

    // Back to the initial values, as a new run of the game starts.
    static void resetForNewRun();

    GameManager() = delete;
};

}  // namespace game
