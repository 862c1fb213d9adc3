/*
 * Plays the clips of one ClipSet, advancing their times and weights. states_ runs parallel to the
 * set's clips, so one index addresses both. start() and halt() change the playing flag and keep
 * playingCount_ in step with it; the queue moves on only when that count is 0. update() advances
 * and fades the playing clips, halts those that have ended or faded out, and then lets the queue
 * start its next clip.
 */
#include "platform/anim/ClipAnimation.h"

#include <algorithm>
#include <cmath>

namespace anim {

// Without a set, states_ stays empty and default_ stays -1, so name lookups miss and play()
// returns false.
ClipAnimation::ClipAnimation(std::shared_ptr<const ClipSet> clips) : set_(std::move(clips)) {
    if (!set_) return;
    states_.resize(set_->clips().size());
    default_ = set_->defaultClip();
}

// Counts the clip only if it was not playing, so a restart is not counted twice. The fade rate is
// reset to 0, so a caller starting at weight 0 must set one afterwards.
void ClipAnimation::start(int32_t clip, float weight) {
    ClipState& s = states_[clip];
    if (!s.playing) ++playingCount_;
    s = ClipState{0.0f, weight, 1.0f, 0.0f, true};
}

void ClipAnimation::halt(int32_t clip) {
    ClipState& s = states_[clip];
    if (s.playing) --playingCount_;
    s = ClipState{};
}

void ClipAnimation::stopAllBut(int32_t keep) {
    for (int32_t i = 0; i < static_cast<int32_t>(states_.size()); ++i)
        if (i != keep && states_[i].playing) halt(i);
}

void ClipAnimation::startQueuedIfIdle() {
    if (playingCount_ > 0 || queueSize_ == 0) return;
    const int32_t next = queue_[0];
    // Moves the remaining entries down one place; std::copy allows this overlap because the
    // destination begins before the source.
    std::copy(queue_.begin() + 1, queue_.begin() + queueSize_, queue_.begin());
    --queueSize_;
    start(next, 1.0f);
}

bool ClipAnimation::play() {
    if (default_ < 0) return false;
    clearQueue();
    stopAllBut(default_);
    start(default_, 1.0f);
    return true;
}

bool ClipAnimation::play(std::string_view name) {
    const int32_t i = clipIndex(name);
    if (i < 0) return false;
    clearQueue();
    stopAllBut(i);
    start(i, 1.0f);
    return true;
}

bool ClipAnimation::crossFade(std::string_view name, float fadeLength) {
    const int32_t i = clipIndex(name);
    if (i < 0) return false;
    clearQueue();
    ClipState& target = states_[i];
    // A zero, negative, NaN or infinite length means an immediate switch, in which a clip already
    // playing keeps its time.
    if (!(fadeLength > 0) || !std::isfinite(fadeLength)) {
        stopAllBut(i);
        if (!target.playing) start(i, 1.0f);
        target.weight = target.targetWeight = 1.0f;
        target.fadeRate = 0;
        return true;
    }
    // Weight per second: a 0.5 second fade gives 2, so an update of 0.1 seconds moves a weight by
    // 0.2.
    const float rate = 1.0f / fadeLength;
    bool othersPlaying = false;
    for (int32_t k = 0; k < static_cast<int32_t>(states_.size()); ++k) {
        ClipState& s = states_[k];
        if (k == i || !s.playing) continue;
        s.targetWeight = 0;
        s.fadeRate = rate;
        othersPlaying = true;
    }
    if (!target.playing) start(i, othersPlaying ? 0.0f : 1.0f);
    target.targetWeight = 1.0f;
    target.fadeRate = rate;
    return true;
}

bool ClipAnimation::playQueued(std::string_view name) {
    const int32_t i = clipIndex(name);
    if (i < 0) return false;
    if (playingCount_ == 0) {
        start(i, 1.0f);
        return true;
    }
    if (queueSize_ == kQueueCapacity) return false;
    queue_[queueSize_++] = i;
    return true;
}

void ClipAnimation::stop() {
    clearQueue();
    // No clip has index -1, so nothing is kept.
    stopAllBut(-1);
}

bool ClipAnimation::stop(std::string_view name) {
    const int32_t i = clipIndex(name);
    if (i < 0) return false;
    auto end = std::remove(queue_.begin(), queue_.begin() + queueSize_, i);
    queueSize_ = static_cast<int32_t>(end - queue_.begin());
    halt(i);
    startQueuedIfIdle();
    return true;
}

bool ClipAnimation::isPlaying(std::string_view name) const {
    const int32_t i = clipIndex(name);
    return i >= 0 && states_[i].playing;
}

bool ClipAnimation::setDefaultClip(std::string_view name) {
    const int32_t i = clipIndex(name);
    if (i < 0) return false;
    default_ = i;
    return true;
}

std::string_view ClipAnimation::defaultClip() const {
    if (default_ < 0) return {};
    return set_->clips()[default_].name;
}

std::optional<float> ClipAnimation::clipLength(std::string_view name) const {
    const int32_t i = clipIndex(name);
    if (i < 0) return std::nullopt;
    return set_->clips()[i].length;
}

void ClipAnimation::update(float dt) {
    if (!set_) return;
    // An unusable dt counts as 0: no clip moves, but the queue is still checked below.
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    if (dt > 0 && playingCount_ > 0) {
        auto clips = set_->clips();
        for (int32_t i = 0; i < static_cast<int32_t>(states_.size()); ++i) {
            ClipState& s = states_[i];
            if (!s.playing) continue;
            const Clip& c = clips[i];
            s.time += dt;
            if (s.time >= c.length) {
                if (c.wrap == WrapMode::Once) {
                    halt(i);
                    continue;
                }
                // Looping keeps the overshoot: time 2.3 in a clip of length 1.0 becomes 0.3.
                s.time = c.wrap == WrapMode::Loop ? std::fmod(s.time, c.length) : c.length;
            }
            if (s.weight != s.targetWeight) {
                const float step = s.fadeRate * dt;
                if (s.targetWeight > s.weight) {
                    s.weight = std::min(s.targetWeight, s.weight + step);
                } else {
                    s.weight = std::max(s.targetWeight, s.weight - step);
                    // Only a falling weight stops a clip; one that starts a fade-in at 0 takes the
                    // branch above.
                    if (s.weight <= 0) halt(i);
                }
            }
        }
    }
    // Runs after the loop, so a clip started here begins at time 0 and gets no share of this dt.
    startQueuedIfIdle();
}

}  // namespace anim
