// The engine's frame loop, messages by name and routine resumes, each beside a plain C++ loop of
// virtual calls over the same objects, so the ratio shows what the engine adds.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

// Fills a fresh World with 10,000 objects, then times whole engine steps, sends by name or
// scheduler passes. Each benchmark holds its World as a local, so the engine lasts until the
// function returns and the raw pointers kept in vectors stay usable throughout the timed loop. The
// baselines create their objects through the same engine but call the components directly, leaving
// the engine idle while the clock runs.
constexpr int kCount = 10000;

// Four component types with an empty update, for the mixed-types case.
struct EmptyA : eng::Component {
    void update() override {}
};
struct EmptyB : eng::Component {
    int n = 0;
    void update() override {}
};
struct EmptyC : eng::Component {
    float f = 0;
    void update() override {}
};
struct EmptyD : eng::Component {
    double d = 0;
    void update() override {}
};

// Moves its object along x by v times the frame time, so a frame of 0.02 s adds 0.03. Unlike the
// empty types it does real work through the transform.
struct Mover : eng::Component {
    float v = 1.5f;
    void update() override {
        eng::Transform& t = transform();
        eng::vec3 p = t.localPosition();
        p.x += v * eng::Time::deltaTime();
        t.setLocalPosition(p);
    }
};

// Counts calls to Scare. The string given in bind has to match the one BM_MessagesByName sends,
// since nothing checks the pair at compile time.
struct Receiver : eng::Component {
    int hits = 0;
    void Scare() { ++hits; }
    static void bind(eng::Binder<Receiver>& b) { b.method("Scare", &Receiver::Scare); }
};

struct Waiter : eng::Component {
    int resumes = 0;
    // Never returns: it counts a resume, suspends until the next frame and loops, so one started
    // routine lasts for as many frames as the benchmark runs.
    eng::Routine loop() {
        for (;;) {
            ++resumes;
            co_await eng::NextFrame{};
        }
    }
};

// Runs for every World, and the benchmark library may call one function several times while it
// settles the iteration count, so the same names are added repeatedly in one process.
void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<EmptyA>("EmptyA");
    r.add<EmptyB>("EmptyB");
    r.add<EmptyC>("EmptyC");
    r.add<EmptyD>("EmptyD");
    r.add<Mover>("Mover");
    r.add<Receiver>("Receiver");
    r.add<Waiter>("Waiter");
}

struct World {
    World() {
        registerTypes();
        eng::Log::setQuiet(true);
        // Made in the body, not an initializer, so that the types are registered and the log is
        // quiet before the engine is constructed.
        engine = std::make_unique<eng::Engine>();
    }
    std::unique_ptr<eng::Engine> engine;
};

void BM_FrameLoop_EmptyUpdates_MixedTypes(benchmark::State& state) {
    World w;
    for (int i = 0; i < kCount; ++i) {
        eng::GameObject* o = w.engine->createObject();
        // Gives 2,500 of each type, interleaved: objects 0 to 3 get EmptyA to EmptyD, and object 4
        // starts again at EmptyA.
        switch (i % 4) {
            case 0: o->addComponent<EmptyA>(); break;
            case 1: o->addComponent<EmptyB>(); break;
            case 2: o->addComponent<EmptyC>(); break;
            default: o->addComponent<EmptyD>(); break;
        }
    }
    // An untimed first step keeps one-off work for new components out of the measured frames.
    w.engine->step();
    for (auto _ : state) w.engine->step();
    state.counters["components"] = kCount;
}
BENCHMARK(BM_FrameLoop_EmptyUpdates_MixedTypes)->Unit(benchmark::kMicrosecond);

void BM_FrameLoop_Movers(benchmark::State& state) {
    World w;
    std::vector<Mover*> movers;
    for (int i = 0; i < kCount; ++i) movers.push_back(w.engine->createObject()->addComponent<Mover>());
    w.engine->step();
    for (auto _ : state) w.engine->step();
    benchmark::DoNotOptimize(movers[0]->transform().localPosition());
}
BENCHMARK(BM_FrameLoop_Movers)->Unit(benchmark::kMicrosecond);

// The same objects, updated by a plain loop of virtual calls: the floor under the engine's cost.
void BM_PlainVirtualLoop_Movers(benchmark::State& state) {
    World w;
    std::vector<eng::Component*> movers;
    for (int i = 0; i < kCount; ++i) movers.push_back(w.engine->createObject()->addComponent<Mover>());
    w.engine->step();
    for (auto _ : state)
        for (eng::Component* c : movers) c->update();
    benchmark::DoNotOptimize(movers[0]->transform().localPosition());
}
BENCHMARK(BM_PlainVirtualLoop_Movers)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop_EmptyMixed(benchmark::State& state) {
    World w;
    std::vector<eng::Component*> comps;
    for (int i = 0; i < kCount; ++i) {
        eng::GameObject* o = w.engine->createObject();
        switch (i % 4) {
            case 0: comps.push_back(o->addComponent<EmptyA>()); break;
            case 1: comps.push_back(o->addComponent<EmptyB>()); break;
            case 2: comps.push_back(o->addComponent<EmptyC>()); break;
            default: comps.push_back(o->addComponent<EmptyD>()); break;
        }
    }
    // The vector keeps creation order, so neighbouring calls land in different overrides.
    for (auto _ : state)
        for (eng::Component* c : comps) c->update();
}
BENCHMARK(BM_PlainVirtualLoop_EmptyMixed)->Unit(benchmark::kMicrosecond);

// 10,000 messages by operation name per frame: the name is looked up on every send.
void BM_MessagesByName(benchmark::State& state) {
    World w;
    std::vector<eng::GameObject*> objs;
    for (int i = 0; i < kCount; ++i) {
        eng::GameObject* o = w.engine->createObject();
        o->addComponent<Receiver>();
        objs.push_back(o);
    }
    // Built once outside the loop, so constructing the string is not part of the cost of a send.
    const std::string name = "Scare";
    for (auto _ : state)
        for (eng::GameObject* o : objs) o->sendMessage(name);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MessagesByName)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop_Messages(benchmark::State& state) {
    World w;
    std::vector<Receiver*> recv;
    for (int i = 0; i < kCount; ++i) recv.push_back(w.engine->createObject()->addComponent<Receiver>());
    for (auto _ : state)
        for (Receiver* r : recv) {
            r->Scare();
            // Makes the compiler treat memory as observed after each call, so the increments of
            // hits cannot be merged across passes.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop_Messages)->Unit(benchmark::kMicrosecond);

// 10,000 routines waiting one frame each, all resumed every frame (only the scheduler's step).
void BM_RoutineResumes(benchmark::State& state) {
    World w;
    std::vector<Waiter*> ws;
    for (int i = 0; i < kCount; ++i) {
        Waiter* wt = w.engine->createObject()->addComponent<Waiter>();
        wt->startRoutine(wt->loop());
        ws.push_back(wt);
    }
    eng::Scheduler& s = w.engine->scheduler();
    int64_t frame = 1;
    for (auto _ : state) {
        // Time stays at 0 and only the frame number grows, starting at 2. The clock must move
        // before runDue, or the routines waiting for the next frame would not be due.
        s.setClock(0.0, ++frame);
        s.runDue();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    benchmark::DoNotOptimize(ws[0]->resumes);
}
BENCHMARK(BM_RoutineResumes)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop_Resumes(benchmark::State& state) {
    World w;
    std::vector<eng::Component*> comps;
    for (int i = 0; i < kCount; ++i) comps.push_back(w.engine->createObject()->addComponent<EmptyB>());
    for (auto _ : state)
        for (eng::Component* c : comps) {
            // EmptyB's empty update stands for one resume, so this measures little more than the
            // virtual call and the walk over the objects.
            c->update();
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop_Resumes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
