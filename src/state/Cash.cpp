/*
 * Keeps no copy of the balance: each call goes to the settings store.
 */
#include "state/Cash.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Settings.h"
#include "state/Keys.h"

namespace game {

int cash() { return eng::engine().settings().getInt(keys::Cash); }

void addCash(int amount) {
    // Widened before adding: 2147483647 + 1 would overflow an int, but here it makes 2147483648
    // and is clamped to 2147483647.
    const int64_t sum = static_cast<int64_t>(cash()) + amount;
    eng::engine().settings().setInt(keys::Cash, static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)));
}

void setCash(int value) { eng::engine().settings().setInt(keys::Cash, value); }

}  // namespace game
