#include "../../missions/GamePlay.h"
