// Per-frame cost of animating a herd: 10,000 animators (one per animal) and 10,000 clip
// animations, each stepped once per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"

namespace {

// Times two animation paths over one large crowd, with setup kept ahead of the timed loop. The
// first parses the controller text below, copies one animator built from it across the herd, then
// triggers a small moving window of animals before updating all of them. The second copies one
// clip player and requests a pose by name ahead of each update. In both, a counter advanced once
// per iteration decides which animals change.
const char* kDeer = R"({"type": "controller",
  "parameters": [{"name": "idle", "kind": "bool"}, {"name": "walk", "kind": "bool"},
                 {"name": "attack", "kind": "bool"}, {"name": "run", "kind": "trigger"},
                 {"name": "dead", "kind": "trigger"}],
  "states": [{"name": "Idle", "clip": "i", "length": 2.4, "loop": true},
             {"name": "Walk", "clip": "w", "length": 1.2, "loop": true},
             {"name": "Run", "clip": "r", "length": 0.6, "loop": true},
             {"name": "Attack", "clip": "a", "length": 1, "loop": true},
             {"name": "Dead", "clip": "d", "length": 1.6}],
  "defaultState": "Idle",
  "transitions": [
    {"from": "*", "to": "Dead", "blend": 0.15, "conditions": [{"parameter": "dead", "test": "set"}]},
    {"from": "*", "to": "Run", "blend": 0.2, "conditions": [{"parameter": "run", "test": "set"}]},
    {"from": "Idle", "to": "Walk", "blend": 0.25, "conditions": [{"parameter": "walk", "test": "true"}]},
    {"from": "Idle", "to": "Attack", "blend": 0.2, "conditions": [{"parameter": "attack", "test": "true"}]},
    {"from": "Walk", "to": "Idle", "blend": 0.25, "conditions": [{"parameter": "idle", "test": "true"}]},
    {"from": "Walk", "to": "Attack", "blend": 0.2, "conditions": [{"parameter": "attack", "test": "true"}]}]})";

constexpr int kHerd = 10000;

void BM_AnimatorHerdFrame(benchmark::State& st) {
    auto ctrl = anim::AnimatorController::parse(kDeer, "deer").value;
    std::vector<anim::Animator> herd(kHerd, anim::Animator(ctrl));
    // Odd animals get walk, which meets the Idle to Walk condition; even ones get idle, which only
    // a transition out of Walk tests.
    for (int i = 0; i < kHerd; ++i) herd[i].setBool(i % 2 ? "walk" : "idle", true);
    int frame = 0;
    for (auto _ : st) {
        // A few animals change state each frame, the way scares and deaths trickle in.
        for (int k = 0; k < 10; ++k) {
            // The window of ten slides with the frame: frame 3 takes animals 30 to 39, and frame
            // 1,000 wraps back to animal 0. No transition names Run as its source, so a running
            // animal has only the wildcard ones left.
            anim::Animator& a = herd[(frame * 10 + k) % kHerd];
            for (const anim::Parameter& p : a.parameters()) a.setBool(p.name, false);
            a.setTrigger("run");
        }
        for (anim::Animator& a : herd) a.update(1.0f / 60);
        ++frame;
    }
    st.SetItemsProcessed(st.iterations() * kHerd);
}
BENCHMARK(BM_AnimatorHerdFrame)->Unit(benchmark::kMicrosecond);

void BM_ClipAnimationCrowdFrame(benchmark::State& st) {
    auto set = anim::ClipSet::make({{"Idle", 2.0f, anim::WrapMode::Loop},
                                    {"Run", 0.8f, anim::WrapMode::Loop},
                                    {"Die", 1.2f, anim::WrapMode::ClampForever}})
                   .value;
    std::vector<anim::ClipAnimation> crowd(kHerd, anim::ClipAnimation(set));
    for (auto& c : crowd) c.playQueued("Idle");
    int frame = 0;
    for (auto _ : st) {
        // Every enemy asks for its pose's cross-fade every frame; poses flip now and then.
        for (int i = 0; i < kHerd; ++i) {
            // The division comes first, so a pose holds for 200 frames: animal 0 asks for Idle on
            // frames 0 to 199 and Run on 200 to 399, while animal 1 does the opposite. The whole
            // crowd flips on the same frame.
            crowd[i].crossFade(((i + frame / 200) % 2) ? "Run" : "Idle", 0.3f);
            crowd[i].update(1.0f / 60);
        }
        ++frame;
    }
    st.SetItemsProcessed(st.iterations() * kHerd);
}
BENCHMARK(BM_ClipAnimationCrowdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
