#pragma once
// The one way the game changes "Cash": read the stored value, add, write once.
namespace game {

int cash();
// Adds `amount` (negative to spend). The store holds a 32-bit value: a sum past its range stops
// at the range's end instead of wrapping round to the opposite sign.
void addCash(int amount);
void setCash(int value);

}  // namespace game
