/*
 * Declares one free function that takes no arguments and returns nothing.
 */
#pragma once
namespace game {
void registerServices();
}
