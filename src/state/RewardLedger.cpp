/*
 * Pays a reward in steps around a forced save, so that a restart can tell a recorded reward from a
 * paid one. There is room for one pending record only, so settlePendingReward has to run before
 * the next payReward overwrites it.
 */
#include "state/RewardLedger.h"

#include <cstdlib>

#include "platform/engine/Config.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "state/Cash.h"
#include "state/ConfigKeys.h"
#include "state/Keys.h"

namespace game {

namespace {
std::string line(int cash, const std::string& what) {
    return "+" + std::to_string(cash) + " cash: " + what;
}
void markPaid(eng::Settings& s, int id) {
    s.setInt(keys::RewardPaid, id);
    s.setInt(keys::RewardPending, 0);
    s.setInt(keys::RewardPendingCash, 0);
    s.setString(keys::RewardPendingWhat, "");
}
}  // namespace

std::string payReward(int cash, const std::string& what) {
    eng::Settings& s = eng::engine().settings();
    const int id = s.getInt(keys::RewardLast) + 1;
    s.setInt(keys::RewardLast, id);
    s.setInt(keys::RewardPending, id);
    s.setInt(keys::RewardPendingCash, cash);
    s.setString(keys::RewardPendingWhat, what);
    // A failed write is logged and the reward is still paid in memory.
    if (!s.save()) eng::Log::error("reward ledger: the store could not be written before paying");
    addCash(cash);
    markPaid(s, id);
    const std::string told = line(cash, what);
    eng::Log::info("Reward " + std::to_string(id) + " paid: " + told);
    // _Exit runs no destructors or atexit handlers, so none of them can write the store on the way
    // out.
    if (eng::engine().config().getString(config::devCrashAfterReward) == "true") std::_Exit(70);
    return told;
}

std::string settlePendingReward() {
    eng::Settings& s = eng::engine().settings();
    const int pending = s.getInt(keys::RewardPending);
    if (pending <= 0) return {};
    // Cash and text are read before markPaid, which blanks both.
    const int cash = s.getInt(keys::RewardPendingCash);
    const std::string what = s.getString(keys::RewardPendingWhat);
    if (pending <= s.getInt(keys::RewardPaid)) {
        // Passes the paid number back, not the pending one, so it cannot fall: pending 3 with paid
        // 5 leaves 5.
        markPaid(s, s.getInt(keys::RewardPaid));  // paid already: only the record was left
        return {};
    }
    addCash(cash);
    markPaid(s, pending);
    const std::string told = line(cash, what);
    eng::Log::info("Reward " + std::to_string(pending) + " paid after a restart: " + told);
    return told;
}

}  // namespace game
