/*
 * Holds the state of every sound and drives the device hooks from it. Each voice has one playback
 * of its own, whose fields double as the voice's settings, and one-shots are copies of it kept in
 * a separate list. Playbacks begin through start() and end through halt(), which keep the active
 * flag in step with the device. Setters store the value first and touch the device only while the
 * playback is active. update() must be called regularly, since it is what retires finished sounds.
 */
#include "platform/audio/Backend.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// std::clamp would let NaN through, as its comparisons with NaN are false. Infinities take the
// fallback too, not the nearer bound.
float clampFinite(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

Backend::~Backend() = default;

Backend::Voice* Backend::find(VoiceId voice) {
    return voices_.get(voice);
}

const Backend::Voice* Backend::find(VoiceId voice) const {
    return voices_.get(voice);
}

void Backend::start(Playback& p) {
    p.clipTime = 0.0;
    // With no clip, or when the device refuses, the playback stays inactive and later setters only
    // store their values.
    p.active = p.clip && deviceStart(p);
}

void Backend::halt(Playback& p) {
    // Halting twice reaches the device once, so callers need not check first.
    if (!p.active) return;
    deviceStop(p);
    p.active = false;
    p.slot = -1;
}

void Backend::applyIfActive(Playback& p) {
    if (p.active) deviceApply(p);
}

VoiceId Backend::createVoice() {
    const VoiceId id = voices_.add(Voice{});
    // The id exists only after the add. One-shots copy this owner, and stop() finds them by it.
    voices_.get(id)->own.owner = id;
    return id;
}

void Backend::destroyVoice(VoiceId voice) {
    if (!find(voice)) return;
    // Must come before the removal: stop() looks the voice up and would return early, leaving its
    // one-shots sounding.
    stop(voice);
    voices_.remove(voice);
}

void Backend::setClip(VoiceId voice, ClipRef clip) {
    Voice* v = find(voice);
    if (!v || v->own.clip == clip) return;
    halt(v->own);  // a source given another clip stops what it was playing
    v->own.clip = std::move(clip);
}

void Backend::setLoop(VoiceId voice, bool loop) {
    if (Voice* v = find(voice)) {
        v->own.loop = loop;
        applyIfActive(v->own);
    }
}

void Backend::setPitch(VoiceId voice, float pitch) {
    if (Voice* v = find(voice)) {
        v->own.pitch = clampFinite(pitch, kMinPitch, kMaxPitch, 1.0f);
        applyIfActive(v->own);
    }
}

void Backend::setVolume(VoiceId voice, float volume) {
    if (Voice* v = find(voice)) {
        v->own.volume = clampFinite(volume, 0.0f, 1.0f, 1.0f);
        applyIfActive(v->own);
    }
}

void Backend::setPosition(VoiceId voice, const glm::vec3& position) {
    if (Voice* v = find(voice)) {
        v->own.position = position;
        applyIfActive(v->own);
    }
}

void Backend::clearPosition(VoiceId voice) {
    if (Voice* v = find(voice)) {
        v->own.position.reset();
        applyIfActive(v->own);
    }
}

void Backend::setIgnorePause(VoiceId voice, bool ignore) {
    Voice* v = find(voice);
    if (!v || v->own.ignorePause == ignore) return;
    v->own.ignorePause = ignore;
    // The flag matters to the device only during a pause: turning it on releases the voice at
    // once, turning it off holds it. One-shots already started keep the setting they copied.
    if (v->own.active && paused_) devicePause(v->own, !ignore);
}

ClipRef Backend::clip(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? v->own.clip : nullptr;
}
bool Backend::loop(VoiceId voice) const {
    const Voice* v = find(voice);
    return v && v->own.loop;
}
float Backend::pitch(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? v->own.pitch : 1.0f;
}
float Backend::volume(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? v->own.volume : 1.0f;
}
std::optional<glm::vec3> Backend::position(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? v->own.position : std::nullopt;
}
bool Backend::ignoresPause(VoiceId voice) const {
    const Voice* v = find(voice);
    return v && v->own.ignorePause;
}

void Backend::play(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    halt(v->own);
    start(v->own);
}

void Backend::stop(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    halt(v->own);
    std::erase_if(oneShots_, [&](Playback& p) {
        if (p.owner != voice) return false;
        halt(p);
        return true;
    });
}

bool Backend::isPlaying(VoiceId voice) const {
    const Voice* v = find(voice);
    return v && v->own.active;
}

void Backend::playOneShot(VoiceId voice, ClipRef clip, float volumeScale) {
    Voice* v = find(voice);
    if (!v || !clip) return;
    Playback p = v->own;
    p.oneShot = true;
    p.clip = std::move(clip);
    p.loop = false;
    // The copy may come from a playing voice. Its active flag and slot are cleared because that
    // slot belongs to the voice's own clip.
    p.active = false;
    p.slot = -1;
    // A voice at 0.5 with scale 0.6 plays at 0.3, and with scale 3 it is capped at 1. A product
    // that is not finite falls back to the voice's volume.
    p.volume = clampFinite(p.volume * volumeScale, 0.0f, 1.0f, p.volume);
    start(p);
    // Only started one-shots enter the list, so update() can advance its entries without checking
    // the active flag.
    if (p.active) oneShots_.push_back(std::move(p));
}

int Backend::oneShotsPlaying(VoiceId voice) const {
    return int(std::count_if(oneShots_.begin(), oneShots_.end(),
                             [&](const Playback& p) { return p.owner == voice; }));
}

void Backend::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    auto apply = [&](Playback& p) {
        if (p.active && !p.ignorePause) devicePause(p, paused);
    };
    voices_.forEach([&](VoiceId, Voice& v) { apply(v.own); });
    for (Playback& p : oneShots_) apply(p);
}

void Backend::setMasterVolume(float volume) {
    masterVolume_ = clampFinite(volume, 0.0f, 1.0f, masterVolume_);
    // While muted the new volume is only remembered; unmuting sends it to the device.
    deviceMasterVolume(muted_ ? 0.0f : masterVolume_);
}

void Backend::setMuted(bool muted) {
    muted_ = muted;
    deviceMasterVolume(muted_ ? 0.0f : masterVolume_);
}

std::vector<std::string> Backend::audible() const {
    std::vector<std::string> out;
    auto heard = [&](const Playback& p) {
        if (!muted_ && p.active && p.clip && !heldByPause(p) && p.volume * masterVolume_ > 0.0f) out.push_back(p.clip->name);
    };
    voices_.forEach([&](VoiceId, const Voice& v) { heard(v.own); });
    for (const Playback& p : oneShots_) heard(p);
    return out;
}

void Backend::setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
    deviceListener(position, forward, up);
}

void Backend::update(float dt) {
    // A negative, NaN or infinite step counts as 0, so time() never runs backwards.
    const double step = std::isfinite(dt) && dt > 0.0f ? double(dt) : 0.0;
    time_ += step;
    // Held playbacks are still polled, but with a step of 0.
    auto advance = [&](Playback& p) { return deviceAdvance(p, heldByPause(p) ? 0.0 : step); };
    voices_.forEach([&](VoiceId, Voice& v) {
        if (v.own.active && !advance(v.own)) halt(v.own);
    });
    std::erase_if(oneShots_, [&](Playback& p) {
        if (advance(p)) return false;
        halt(p);
        return true;
    });
}

const Backend::Playback* Backend::ownPlayback(VoiceId voice) const {
    const Voice* v = find(voice);
    return v ? &v->own : nullptr;
}

// The device hooks belong to the derived class and can no longer be called once ~Backend() runs,
// so halting has to happen before that.
void Backend::stopAll() {
    voices_.forEach([&](VoiceId, Voice& v) { halt(v.own); });
    for (Playback& p : oneShots_) halt(p);
    oneShots_.clear();
}

}  // namespace audio
