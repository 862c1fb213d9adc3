// Per-frame animation work must not touch the heap: every allocation made in this program is
// counted, and the counted window covers only updates and the calls the game makes per frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"

namespace {
// Replaces the global operator new and delete with versions that bump one shared counter and pass
// the work to malloc and free, then drives an Animator and a ClipAnimation for 5000 frames. The
// test reads the counter after setup and again after the loop, and the two readings must match.
// Parsing, building the clip set and constructing both players therefore have to stay ahead of the
// first reading.
std::atomic<long> allocations{0};
}

// malloc(0) may return null, which would look like a failed allocation here, so a zero-byte
// request asks for one byte.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so an array allocation is counted once, not twice.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// The nothrow forms too, so that every form a library may pick pairs with free().
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// The language calls this form when a constructor throws inside a nothrow new expression; the
// memory came from malloc there too.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

const char* kController = R"({"type": "controller",
  "parameters": [{"name": "idle", "kind": "bool"}, {"name": "walk", "kind": "bool"},
                 {"name": "run", "kind": "trigger"}, {"name": "speed", "kind": "float"}],
  "states": [{"name": "Idle", "clip": "i", "length": 1, "loop": true},
             {"name": "Walk", "clip": "w", "length": 0.5, "loop": true},
             {"name": "Run", "clip": "r", "length": 0.25}],
  "defaultState": "Idle",
  "transitions": [
    {"from": "*", "to": "Run", "blend": 0.1, "conditions": [{"parameter": "run", "test": "set"}]},
    {"from": "Idle", "to": "Walk", "blend": 0.2, "conditions": [{"parameter": "walk", "test": "true"}]},
    {"from": "Walk", "to": "Idle", "blend": 0.2, "conditions": [{"parameter": "idle", "test": "true"}]},
    {"from": "Run", "to": "Idle", "exitTime": 1, "conditions": [{"parameter": "speed", "test": "less", "value": 1}]}]})";

TEST(AnimNoAllocation, UpdatesAndPerFrameCallsDoNotAllocate) {
    auto ctrl = anim::AnimatorController::parse(kController, "c");
    ASSERT_TRUE(ctrl) << ctrl.error;
    auto clips = anim::ClipSet::make({{"Idle", 1.0f, anim::WrapMode::Loop},
                                      {"Run", 0.5f, anim::WrapMode::Loop},
                                      {"stab", 0.3f, anim::WrapMode::Once}},
                                     "stab");
    ASSERT_TRUE(clips);
    anim::Animator animator(ctrl.value);
    anim::ClipAnimation clip(clips.value);

    const long before = allocations.load();
    for (int frame = 0; frame < 5000; ++frame) {
        if (frame % 50 == 0) {
            for (const anim::Parameter& p : animator.parameters()) animator.setBool(p.name, false);
            animator.setBool((frame / 50) % 2 ? "walk" : "idle", true);
            // Every third switch also fires the trigger: at frame 150, frame / 50 is 3, so walk is
            // set and run fires in the same frame.
            if (frame % 150 == 0) animator.setTrigger("run");
        }
        animator.setIkPositionWeight(anim::IkGoal::LeftHand, 1.0f);
        animator.update(1.0f / 60);
        (void)animator.crossFade();

        // Called on every frame, so the same name is requested 100 times in a row: Idle for frames
        // 0 to 99, Run for 100 to 199.
        clip.crossFade((frame / 100) % 2 ? "Run" : "Idle", 0.3f);
        if (frame % 40 == 0) clip.playQueued("stab");
        if (frame % 70 == 0) {
            clip.setDefaultClip("stab");
            clip.play();
        }
        clip.update(1.0f / 60);
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_NE(animator.currentState(), -1);
}

}  // namespace
