/*
 * Recorder writes its hooks and some of its methods to the shared log that calls() returns, so a
 * test can check order across objects. Quiet counts on the instance instead, and Holder carries
 * lists, references and value types as bound fields. The bind functions expose members by name,
 * and registerTestTypes() makes the component types known to the registry.
 */
#pragma once
// Small components the engine tests use to watch the hooks run.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace enginetest {

// Every hook call, as "name.hook", in order.
std::vector<std::string>& calls();

class Recorder : public eng::Component {
public:
    // Prefixes each log entry, so recorders left at the default "r" cannot be told apart.
    std::string label = "r";
    int counter = 0;
    float speed = 0;
    eng::Ref<eng::GameObject> other;
    eng::Ref<Recorder> peer;
    eng::Event onPoke;

    static void bind(eng::Binder<Recorder>& b);
    void awake() override { calls().push_back(label + ".awake"); }
    void onEnable() override { calls().push_back(label + ".onEnable"); }
    void start() override { calls().push_back(label + ".start"); }
    void update() override { calls().push_back(label + ".update"); }
    void lateUpdate() override { calls().push_back(label + ".lateUpdate"); }
    void onDisable() override { calls().push_back(label + ".onDisable"); }
    void onDestroy() override { calls().push_back(label + ".onDestroy"); }

    void Poke() { calls().push_back(label + ".Poke"); }
    // Changes only the counter and logs nothing: from 0, Add(2) then Add(3) leaves 5.
    void Add(int n) { counter += n; }
    void Ping() { calls().push_back(label + ".Ping"); }
    void Aim(eng::GameObject* at) { other = at; }
    eng::Routine Tick(float seconds);
};

// A component without update: it must not join the update list.
class Quiet : public eng::Component {
public:
    // Not bound, so tests read it directly from C++.
    int pings = 0;
    static void bind(eng::Binder<Quiet>& b);
    void Ping() { ++pings; }
};

// A plain record, not a component, so it has no hooks and lives by value inside Holder.
struct Level {
    std::string story;
    float totaltime = 0;
    int score = 0;
    static void bind(eng::RecordBinder<Level>& b);
};

class Holder : public eng::Component {
public:
    std::vector<Level> levels;
    std::vector<eng::Ref<eng::GameObject>> targets;
    eng::vec3 where{0, 0, 0};
    eng::Color tint;
    static void bind(eng::Binder<Holder>& b);
};

void registerTestTypes();

}  // namespace enginetest
