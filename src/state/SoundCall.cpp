#include "state/SoundCall.h"

#include "platform/engine/Log.h"

namespace game {

namespace {
// The shared player's source, or null (with the error line) when no player has started.
audio::AudioSource* cuePlayer() {
    SoundCall* s = SoundCall::instance.get();
    if (!s || !s->audios) {
        eng::Log::error("no sound-cue player has started: the cue is not played");
        return nullptr;
    }
    return s->audios;
}
}  // namespace

void SoundCall::bind(eng::Binder<SoundCall>& b) {
    b.field("SlideSound", &SoundCall::SlideSound);
    b.field("BackSound", &SoundCall::BackSound);
    b.field("StartSound", &SoundCall::StartSound);
    b.field("WinSound", &SoundCall::WinSound);
    b.field("LoseSound", &SoundCall::LoseSound);
    b.field("ErrorSound", &SoundCall::ErrorSound);
    b.field("UnlockSound", &SoundCall::UnlockSound);
    b.field("PauseSound", &SoundCall::PauseSound);
    b.field("PickSound", &SoundCall::PickSound);
    b.field("ReloadSound", &SoundCall::ReloadSound);
    b.field("GrenadeSound", &SoundCall::GrenadeSound);
    b.field("HitSound", &SoundCall::HitSound);
    b.field("GoodJobTeam", &SoundCall::GoodJobTeam);
    b.field("NextSound", &SoundCall::NextSound);
    b.field("ClickSound", &SoundCall::ClickSound);
    b.field("EnemyDown", &SoundCall::EnemyDown);
    b.method("PlaySound", &SoundCall::PlaySound);
}

void SoundCall::start() {
    if (instance.get() != this) {
        // The older player gets no cue any more; its object goes once what it plays has ended,
        // so that a cue started just before the scene change is heard to its end.
        if (SoundCall* old = instance.get()) old->startRoutine(old->retire());
        instance = this;
        eng::dontDestroyOnLoad(&gameObject());
    }
    audios = getComponent<audio::AudioSource>();
}

eng::Routine SoundCall::retire() {
    co_await eng::WaitUntil{[this] {
        return !audios || audio::AudioSystem::get().backend().oneShotsPlaying(audios->voice()) == 0;
    }};
    eng::destroy(&gameObject());
}

void SoundCall::PlaySound(audio::ClipRef clip) {
    if (audios) audios->playOneShot(clip);
}

bool SoundCall::play(audio::ClipRef SoundCall::*clip) {
    audio::AudioSource* src = cuePlayer();
    if (src) src->playOneShot(instance.get()->*clip);
    return src != nullptr;
}

bool SoundCall::playFirst(std::vector<audio::ClipRef> SoundCall::*list) {
    audio::AudioSource* src = cuePlayer();
    if (!src) return false;
    const auto& l = instance.get()->*list;
    if (!l.empty()) src->playOneShot(l.front());
    return true;
}

}  // namespace game
