/*
 * Spawning is a loop between a flag, a delayed routine and the reports of targets that are gone.
 * start launches the first SpawnTargets; a spawn that succeeds raises spawncall, and update
 * answers the flag with another delayed SpawnTargets once TargetsList has room.
 * UnRegisterSpawnTarget shrinks that list and, when it is empty with spawnedamount equal to
 * totalspawn, ends the wave and may load the next one.
 */
#include "missions/Spawner.h"

#include <algorithm>
#include <string>

#include "missions/GamePlay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"

namespace game {

// The texts "SpawnTargets" and "WaveStarted" are also what start and update hand to startRoutine,
// so a rename has to cover both places.
void Spawner::bind(eng::Binder<Spawner>& b) {
    b.field("Targets", &Spawner::Targets);
    b.field("SpawnPoints", &Spawner::SpawnPoints);
    b.field("spawnstartdelay", &Spawner::spawnstartdelay);
    b.field("spawndelay", &Spawner::spawndelay);
    b.field("totalspawn", &Spawner::totalspawn);
    b.field("WaveComplete", &Spawner::WaveComplete);
    b.field("WaveStarts", &Spawner::WaveStarts);
    b.field("AllWaveComplete", &Spawner::AllWaveComplete);
    b.field("maxActiveNpcs", &Spawner::maxActiveNpcs);
    b.field("TotalWaves", &Spawner::TotalWaves);
    b.field("infiniteSpawn", &Spawner::infiniteSpawn);
    b.field("instantiateTerrorists", &Spawner::instantiateTerrorists);
    b.field("minhealth", &Spawner::minhealth);
    b.field("maxhealth", &Spawner::maxhealth);
    b.field("_Waves", &Spawner::_Waves);

    b.method("SpawnTargets", &Spawner::SpawnTargets);
    b.method("WaveStarted", &Spawner::WaveStarted);
    b.method("UnRegisterSpawnTarget", &Spawner::UnRegisterSpawnTarget);
}

void Spawner::onEnable() {
    // Replaces the scene's totalspawn by the list size, so that the test for the end of the wave
    // is met once every placed target has been switched on.
    if (!instantiateTerrorists) totalspawn = static_cast<int>(Targets.size());
}

void Spawner::start() {
    game = eng::findObjectOfType<GamePlay>();
    const float delay = static_cast<float>(spawnstartdelay);
    // The first spawn does not go through update, so maxActiveNpcs does not hold it back.
    startRoutine("SpawnTargets", delay);
    startRoutine("WaveStarted", delay);
}

void Spawner::update() {
    // A negative cap counts as 0; cast straight to size_t, -1 would become a huge number and lift
    // the cap.
    if (spawncall && TargetsList.size() < static_cast<size_t>(std::max(maxActiveNpcs, 0))) {
        // Lowered before the routine starts, or each frame of the delay would start one more
        // spawn.
        spawncall = false;
        startRoutine("SpawnTargets", static_cast<float>(spawndelay));
    }
}

eng::Routine Spawner::WaveStarted(float duration) {
    co_await eng::Seconds(duration);
    WaveStarts.invoke();
}

eng::Routine Spawner::SpawnTargets(float duration) {
    co_await eng::Seconds(duration);
    if (spawnedamount >= totalspawn && !infiniteSpawn) co_return;  // spawncall waits for the next wave
    eng::GameObject* target = nextTarget();
    // Leaving with spawncall still down ends the spawning, since update has no flag to act on; a
    // scene error is thus reported once and not every frame.
    if (!target) co_return;
    TargetsList.push_back(target);
    spawncall = true;
    // Counted after nextTarget, which uses the old value as its index: the first spawn takes
    // Targets[0].
    ++spawnedamount;
}

eng::GameObject* Spawner::nextTarget() {
    // Named only for an error line: a spawn that goes right builds no text.
    if (instantiateTerrorists) {
        // Checked before the draws, so an empty list uses up no random numbers.
        if (Targets.empty() || SpawnPoints.empty()) {
            eng::setupError(*this, "the copying mode needs Targets and SpawnPoints; nothing is spawned");
            return nullptr;
        }
        // Template first, then the point, as the scene's randomness expects.
        const int i = eng::Random::range(0, static_cast<int>(Targets.size()));
        const int j = eng::Random::range(0, static_cast<int>(SpawnPoints.size()));
        eng::GameObject* templ = Targets[static_cast<size_t>(i)].get();
        eng::GameObject* point = SpawnPoints[static_cast<size_t>(j)].get();
        if (!templ || !point) {
            eng::setupError(*this, "Targets[" + std::to_string(i) + "] or SpawnPoints[" + std::to_string(j) +
                                       "] is not set; nothing is spawned");
            return nullptr;
        }
        return eng::instantiate(*templ, point->transform().position(), eng::quat(1, 0, 0, 0));
    }
    // The activation mode owns only its placed targets: never reach past the list, even when
    // infinite spawning asks for more.
    if (spawnedamount >= static_cast<int>(Targets.size())) {
        eng::setupError(*this,
                        "infinite spawning needs the copying mode; spawning stopped after the last of its " +
                            std::to_string(Targets.size()) + " targets");
        return nullptr;
    }
    eng::GameObject* placed = Targets[static_cast<size_t>(spawnedamount)].get();
    if (!placed) {
        eng::setupError(*this, "Targets[" + std::to_string(spawnedamount) + "] is not set; spawning stopped");
        return nullptr;
    }
    placed->setActive(true);
    return placed;
}

void Spawner::UnRegisterSpawnTarget(eng::GameObject* target) {
    // A target destroyed before its report arrives as null and matches an entry whose target is
    // gone, as a reference to a destroyed object would.
    auto it = std::find_if(TargetsList.begin(), TargetsList.end(),
                           [target](const eng::Ref<eng::GameObject>& r) { return r.get() == target; });
    // A report that matches no entry must not reach the test below, which would still hold after
    // the last wave and fire WaveComplete again.
    if (it == TargetsList.end()) return;
    TargetsList.erase(it);
    // An empty list alone does not end a wave: with 3 of 5 targets spawned and all 3 gone, 2 are
    // still to come.
    if (!TargetsList.empty() || spawnedamount != totalspawn || infiniteSpawn) return;

    // Handlers run before the counters change, so they still see the finished wave's totals and
    // WaveNumber.
    WaveComplete.invoke();
    if (instantiateTerrorists) {
        // With two records, the first wave ends at WaveNumber 0 and loads _Waves[0], the second
        // loads _Waves[1], and the third finds 2 < 2 false and fires AllWaveComplete.
        if (WaveNumber < static_cast<int>(_Waves.size())) {
            const Waves& next = _Waves[static_cast<size_t>(WaveNumber)];
            spawnedamount = 0;
            totalspawn = next.SpawnAmount;
            // SpawnTargets left the flag down when it found the old wave full; raising it lets
            // update start the new wave after spawndelay.
            spawncall = true;
            maxActiveNpcs = next.MaxActive;
        } else {
            AllWaveComplete.invoke();
        }
    }
    ++WaveNumber;
}

}  // namespace game
