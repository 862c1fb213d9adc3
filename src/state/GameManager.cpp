/*
 * Puts the run-wide choices back to the values their declarations start with.
 */
#include "state/GameManager.h"

namespace game {

void GameManager::resetForNewRun() {
    GunNum = 0;
    Headshots = 0;
    TempGun = 0;
    ChapterNo = 0;
    Mode = 0;
    missioncash = 0;
    failed = 0;
    sound = true;
    startad = false;
}

}  // namespace game
