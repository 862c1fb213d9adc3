#pragma once
// Shared by the UI tests: a probe component that records the calls events make, and a fixture
// with a fresh engine and the UI types registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Texture.h"
#include "support/TestWorld.h"

namespace uitest {

std::vector<std::string>& calls();

class Probe : public eng::Component {
public:
    std::string label = "p";
    static void bind(eng::Binder<Probe>& b);
    void Hit(std::string what) { calls().push_back(label + ":" + what); }
    void Ping() { calls().push_back(label + ".Ping"); }
    void Got(float v) { calls().push_back(label + "=" + std::to_string(v)); }
};

void registerTypes();  // the UI types and Probe

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypes();
        calls().clear();
    }
    void load(const std::string& json) { ASSERT_TRUE(w.loadJson("T", json)) << lastLog(); }
    std::string lastLog() const {
        auto lines = w.log().lines();
        return lines.empty() ? std::string() : lines.back().text;
    }
    std::vector<std::string> take() {
        auto c = calls();
        calls().clear();
        return c;
    }
    test::TestWorld w;
};

// A w x h texture of one colour and a sprite over part of it.
std::shared_ptr<assets::Texture> makeTexture(const std::string& name, int w, int h);
std::shared_ptr<assets::Sprite> makeSprite(std::shared_ptr<assets::Texture> tex, int x, int y, int w, int h);

}  // namespace uitest
