#pragma once
// Clip-based animation: plays named clips of a ClipSet, with cross-fades and a play queue.
//
// Rules the weapons and enemies rely on:
//   - play(name) starts the clip from its beginning (also when it was already playing) at full
//     weight, stops every other clip and drops the queue.
//   - crossFade(name, len) fades the clip in and every other playing clip out over len seconds.
//     A clip that is already playing keeps its time, so asking for the same cross-fade every
//     frame neither restarts the clip nor the fade. When nothing else plays, the clip starts at
//     full weight. A faded-out clip stops. It also drops the queue.
//   - playQueued(name) plays the clip once everything now playing has stopped; when nothing
//     plays it starts at once. Behind a looping clip it waits until that clip is stopped.
//   - A "once" clip stops in the update in which its time reaches its length; "loop" wraps;
//     "clampForever" holds the last pose and keeps playing. isPlaying() is true while any
//     clip plays, which is what makes a weapon busy.
//   - stop() stops everything and drops the queue; stop(name) stops that clip and drops its
//     queued plays (the next queued clip, if any, then starts).
//   - An unknown clip name returns false and changes nothing.
//
// update() never allocates: per instance there is one small state per clip (allocated at
// construction) and a fixed-size queue.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/anim/ClipSet.h"

namespace anim {

// What the renderer poses a model with: for each playing clip its time and weight. During a
// fade the weights need not sum to 1; normalise them over the playing clips.
struct ClipState {
    float time = 0;  // seconds into the clip
    float weight = 0;
    float targetWeight = 0;  // 1 while fading in or playing, 0 while fading out
    float fadeRate = 0;      // weight per second toward targetWeight
    bool playing = false;
};

class ClipAnimation {
public:
    static constexpr int kQueueCapacity = 8;

    // An animation without clips: nothing ever plays.
    ClipAnimation() = default;
    explicit ClipAnimation(std::shared_ptr<const ClipSet> clips);

    const ClipSet* clipSet() const { return set_.get(); }

    // Plays the default clip; false when there is none.
    bool play();
    bool play(std::string_view name);
    bool crossFade(std::string_view name, float fadeLength = 0.3f);
    // False when the name is unknown or the queue already holds kQueueCapacity clips.
    bool playQueued(std::string_view name);
    void stop();
    bool stop(std::string_view name);

    bool isPlaying() const { return playingCount_ > 0; }
    bool isPlaying(std::string_view name) const;

    bool setDefaultClip(std::string_view name);
    std::string_view defaultClip() const;  // empty when none
    std::optional<float> clipLength(std::string_view name) const;

    int32_t clipIndex(std::string_view name) const { return set_ ? set_->findClip(name) : -1; }
    // One entry per clip of the set, in its order.
    std::span<const ClipState> states() const { return states_; }
    int queuedCount() const { return queueSize_; }

    void update(float dt);

private:
    void start(int32_t clip, float weight);
    void halt(int32_t clip);
    void stopAllBut(int32_t keep);
    void startQueuedIfIdle();
    void clearQueue() { queueSize_ = 0; }

    std::shared_ptr<const ClipSet> set_;
    std::vector<ClipState> states_;
    std::array<int32_t, kQueueCapacity> queue_{};
    int32_t queueSize_ = 0;
    int32_t playingCount_ = 0;
    int32_t default_ = -1;
};

}  // namespace anim
