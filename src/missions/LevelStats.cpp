/*
 * Ties the members of a level record to the text keys under which authored data supplies them.
 */
#include "missions/LevelStats.h"

namespace game {

void LevelStats::bind(eng::RecordBinder<LevelStats>& b) {
    b.field("LevelStory", &LevelStats::LevelStory);
    b.field("totaltime", &LevelStats::totaltime);
    b.field("LevelScore", &LevelStats::LevelScore);
    b.field("AnimalToKill", &LevelStats::AnimalToKill);
}

}  // namespace game
