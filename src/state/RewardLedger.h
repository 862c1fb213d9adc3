#pragma once
// The rewarded-ad ledger, in the settings store: a watched ad pays exactly once, also when the game
// dies between the payment and the next write of the store.
//
// payReward numbers the reward, records it as pending (its cash and what it was) and writes the
// store at once; then it pays, marks the number paid and clears the pending record, all in memory,
// to be written with the frame. A crash after the first write and before the second leaves the
// reward pending and unpaid in the file: settlePendingReward, at the next start, pays it then and
// marks it paid. A number at or below the paid one is never paid again.
#include <string>

namespace game {

// Pays `cash` for a watched ad, described by `what` ("pay doubled"); returns the line that tells
// the player what it gave ("+300 cash: pay doubled").
std::string payReward(int cash, const std::string& what);
// At start: pays a reward left pending by a crash. Returns its line, or empty when none was due.
std::string settlePendingReward();

}  // namespace game
