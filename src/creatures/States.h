#pragma once
// The five behaviour states of a huntable animal. Scene files may name them ("WALK") or give the
// number; operations called by name take either too.
#include <string>

#include "platform/engine/Reflection.h"

namespace game {

enum class States : int { IDLE = 0, WALK = 1, DEAD = 2, RUN = 3, ATTACK = 4 };

}  // namespace game

template <>
struct eng::EnumNames<game::States> {
    static constexpr bool available = true;
    static std::vector<std::pair<game::States, const char*>> list() {
        using S = game::States;
        return {
            {S::IDLE, "IDLE"}, {S::WALK, "WALK"}, {S::DEAD, "DEAD"}, {S::RUN, "RUN"}, {S::ATTACK, "ATTACK"}};
    }
};

template <>
struct eng::ArgTraits<game::States> {
    using Stored = game::States;
    static constexpr const char* name = "state";
    static bool get(const Value& v, game::States& out) {
        int i = 0;
        if (v.asInt(i)) return out = static_cast<game::States>(i), true;
        std::string s;
        if (!v.asString(s)) return false;
        for (auto& [value, n] : EnumNames<game::States>::list())
            if (s == n) return out = value, true;
        return false;
    }
};
