#pragma once
// The scripted missions' test world: every type the wave arena, the trigger volumes, the cutscene
// rig and the rocket set need, a journal of the events they fire (with the frame and the game
// time of each), and small scene helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RegisterAll.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Platform.h"
#include "platform/fader/Fader.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"

namespace scripted {

struct Fired {
    std::string name;
    int64_t frame;
    double time;
};

class ScriptedTest : public ::testing::Test {
protected:
    ScriptedTest() { app::registerAllTypes(); }

    // Notes every firing of `e` under `name`.
    void listen(eng::Event& e, const std::string& name) {
        e.addListener([this, name](const eng::Value&) {
            journal.push_back({name, eng::Time::frameCount(), w.engine().time().time});
        });
    }
    int fired(const std::string& name) const {
        int n = 0;
        for (const Fired& f : journal) n += f.name == name;
        return n;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const Fired& f : journal) out.push_back(f.name);
        return out;
    }
    const Fired* first(const std::string& name) const {
        for (const Fired& f : journal)
            if (f.name == name) return &f;
        return nullptr;
    }

    // Runs frames until `done` holds or `seconds` of game time have passed; true when it held.
    template <class F>
    bool runUntil(F done, double seconds) {
        const double end = w.engine().time().time + seconds;
        while (!done()) {
            if (w.engine().time().time > end) return false;
            w.step();
        }
        return true;
    }

    int errors(const std::string& contains) const {
        int n = 0;
        for (auto& l : w.log().lines())
            if (l.level == eng::LogLevel::Error && l.text.find(contains) != std::string::npos) ++n;
        return n;
    }
    int cue(const std::string& clip) { return audio::AudioSystem::get().recorder()->countPlayed(clip); }
    bool active(const std::string& path) { return w.find(path).activeInHierarchy(); }
    double now() { return w.engine().time().time; }

    test::TestWorld w;
    std::vector<Fired> journal;
};

}  // namespace scripted
