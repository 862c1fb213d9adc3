/*
 * Gives the effect tests a shared fixture that registers the component types their JSON scenes
 * name, plus short lookups of engine time and object activity. The world member exists before the
 * constructor body registers the types.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/register_effects.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace effectstest {

class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() {
        ui::registerTypes();
        render::registerTypes();
        game::registerEffects();
    }
    double now() { return w.engine().time().time; }
    bool active(const std::string& path) { return w.find(path).activeInHierarchy(); }
    test::TestWorld w;
};

}  // namespace effectstest
