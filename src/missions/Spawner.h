#pragma once
// Brings targets into a mission in waves, in one of two modes chosen in the scene:
//
//   activation mode (instantiateTerrorists false): switches on the pre-placed `Targets` one after
//     another, in list order; one wave of all of them.
//   copying mode (instantiateTerrorists true): copies a random template of `Targets` at a random
//     one of `SpawnPoints`, with no rotation. The first wave is described by the spawner's own
//     `totalspawn` and `maxActiveNpcs`, `_Waves[k]` describes wave k + 2.
//
// At most `maxActiveNpcs` spawned targets are live at once; a free slot is filled `spawndelay`
// seconds after the first frame that sees it. A target stays live until something reports it
// gone through UnRegisterSpawnTarget (scene-wired; nothing in the game calls it). When the last
// target of a wave is reported, WaveComplete fires, and in the copying mode the next wave starts
// or, after the last, AllWaveComplete fires. WaveStarts fires once, `spawnstartdelay` seconds after
// the first frame, in the same frame as the first spawn.
//
// `infiniteSpawn` spawns without limit and no wave ever ends. It needs the copying mode: the
// activation mode has only its placed targets, so it stops after the last of them with one error
// line rather than reaching past the list.
#include <vector>

#include "missions/Waves.h"
#include "platform/engine/Engine.h"

namespace game {

class GamePlay;

class Spawner : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> Targets;      // placed targets, or templates to copy
    std::vector<eng::Ref<eng::GameObject>> SpawnPoints;  // copying mode: where copies appear
    int spawnstartdelay = 0;  // seconds before the first spawn and before WaveStarts
    int spawndelay = 0;       // seconds from a free slot to the next spawn
    int totalspawn = 0;       // targets of the current wave (activation mode: all of Targets)
    eng::Event WaveComplete;
    eng::Event WaveStarts;
    eng::Event AllWaveComplete;
    int maxActiveNpcs = 0;  // cap on live targets
    int TotalWaves = 0;     // not used by any operation
    bool infiniteSpawn = false;
    bool instantiateTerrorists = false;  // true: copying mode
    float minhealth = 0;                 // not used: spawned targets keep their templates' health
    float maxhealth = 0;                 // not used
    std::vector<Waves> _Waves;           // the waves after the first

    static void bind(eng::Binder<Spawner>& b);

    void onEnable() override;
    void start() override;
    void update() override;

    eng::Routine SpawnTargets(float duration);
    eng::Routine WaveStarted(float duration);
    void UnRegisterSpawnTarget(eng::GameObject* target);

    // Read by tests and checks.
    int spawned() const { return spawnedamount; }
    int waveNumber() const { return WaveNumber; }
    bool spawnPending() const { return spawncall; }
    const std::vector<eng::Ref<eng::GameObject>>& liveTargets() const { return TargetsList; }

private:
    // Makes or switches on the next target; null (with an error line) when the scene lacks what
    // the step needs.
    eng::GameObject* nextTarget();

    int spawnedamount = 0;
    int WaveNumber = 0;  // waves ended so far; also the index of the next wave record
    bool spawncall = false;
    eng::Ref<GamePlay> game;  // found on the first frame; nothing uses it afterwards
    std::vector<eng::Ref<eng::GameObject>> TargetsList;
};

}  // namespace game
