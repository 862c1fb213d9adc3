/*
 * Binds fields and methods of the test components to string names and adds the component types to
 * the engine's type registry. Level is bound as a record for Holder's list and is not registered
 * itself.
 */
#include "TestComponents.h"

namespace enginetest {

std::vector<std::string>& calls() {
    // One log for the whole process, never cleared here, so entries pile up until a caller empties
    // it.
    static std::vector<std::string> c;
    return c;
}

void Recorder::bind(eng::Binder<Recorder>& b) {
    b.field("label", &Recorder::label);
    b.field("counter", &Recorder::counter);
    b.field("speed", &Recorder::speed);
    b.field("other", &Recorder::other);
    b.field("peer", &Recorder::peer);
    b.field("onPoke", &Recorder::onPoke);
    b.method("Poke", &Recorder::Poke);
    b.method("Add", &Recorder::Add);
    b.method("Ping", &Recorder::Ping);
    b.method("Aim", &Recorder::Aim);
    b.method("Tick", &Recorder::Tick);
}

eng::Routine Recorder::Tick(float seconds) {
    calls().push_back(label + ".tick0");
    // The label is read again after the wait, so the component must still exist then; "r" logs
    // "r.tick0", then "r.tick1".
    co_await eng::Seconds(seconds);
    calls().push_back(label + ".tick1");
}

void Quiet::bind(eng::Binder<Quiet>& b) { b.method("Ping", &Quiet::Ping); }

void Level::bind(eng::RecordBinder<Level>& b) {
    b.field("story", &Level::story);
    b.field("totaltime", &Level::totaltime);
    b.field("score", &Level::score);
}

void Holder::bind(eng::Binder<Holder>& b) {
    b.field("levels", &Holder::levels);
    b.field("targets", &Holder::targets);
    b.field("where", &Holder::where);
    b.field("tint", &Holder::tint);
}

// The transform fixture runs this before each test, so the same names are added repeatedly.
void registerTestTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<Recorder>("Recorder");
    r.add<Quiet>("Quiet");
    r.add<Holder>("Holder");
}

}  // namespace enginetest
