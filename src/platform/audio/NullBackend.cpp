/*
 * Plays clips on paper only: a start is logged in played_, and each time step moves a playback's
 * position until an unlooped clip runs out.
 */
#include "platform/audio/NullBackend.h"

#include <algorithm>
#include <cmath>

namespace audio {

NullBackend::~NullBackend() {
    // Done here because virtual calls made from the base destructor no longer reach this class.
    stopAll();
}

bool NullBackend::deviceStart(Playback& p) {
    played_.push_back({p.clip->name, p.owner, p.oneShot, p.pitch, p.volume, time()});
    return true;
}

bool NullBackend::deviceAdvance(Playback& p, double dt) {
    const double length = p.clip->length();
    if (length <= 0.0) return false;  // an empty clip is over at once, looped or not
    p.clipTime += dt * p.pitch;
    if (p.loop) {
        // fmod also covers a step of several rounds: 2.5 s into a 1 s clip is 0.5.
        p.clipTime = std::fmod(p.clipTime, length);
        return true;
    }
    return p.clipTime < length;
}

int NullBackend::countPlayed(std::string_view clip) const {
    return int(
        std::count_if(played_.begin(), played_.end(), [&](const PlayRecord& r) { return r.clip == clip; }));
}

int NullBackend::countPlayed(std::string_view clip, double time) const {
    return int(std::count_if(played_.begin(), played_.end(),
                             [&](const PlayRecord& r) { return r.clip == clip && r.time == time; }));
}

double NullBackend::clipTime(VoiceId voice) const {
    const Playback* p = ownPlayback(voice);
    return p && p->active ? p->clipTime : 0.0;
}

}  // namespace audio
