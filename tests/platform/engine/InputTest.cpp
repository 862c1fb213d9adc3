// The input layer latches what happens between two frames: a press and release that both come
// before the next frame are seen (held and down for one frame, up in the next) for keys, mouse
// buttons and virtual buttons alike, so that a short tap at a low frame rate is never lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/Input.h"

namespace {

// One kind of input through the same three questions.
struct Probe {
    const char* name;
    std::function<void(eng::Input&, bool)> set;
    std::function<bool(const eng::Input&)> held, down, up;
};

std::vector<Probe> probes() {
    return {
        {"key", [](eng::Input& in, bool d) { d ? in.pressKey(eng::Key::G) : in.releaseKey(eng::Key::G); },
         [](const eng::Input& in) { return in.getKey(eng::Key::G); },
         [](const eng::Input& in) { return in.getKeyDown(eng::Key::G); },
         [](const eng::Input& in) { return in.getKeyUp(eng::Key::G); }},
        {"virtual button", [](eng::Input& in, bool d) { in.setButton("ThrowGrenade", d); },
         [](const eng::Input& in) { return in.getButton("ThrowGrenade"); },
         [](const eng::Input& in) { return in.getButtonDown("ThrowGrenade"); },
         [](const eng::Input& in) { return in.getButtonUp("ThrowGrenade"); }},
        {"mouse button", [](eng::Input& in, bool d) { in.setMouseButton(0, d); },
         [](const eng::Input& in) { return in.mouseButtonDown(0); },
         [](const eng::Input& in) { return in.getMouseButtonDown(0); },
         [](const eng::Input& in) { return in.getMouseButtonUp(0); }},
    };
}

struct Seen {
    bool held, down, up;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

TEST(InputLatch, EveryEdgeBetweenTwoFramesIsSeen) {
    struct Case {
        const char* what;
        std::vector<std::vector<bool>> polls;  // the events before each frame
        std::vector<Seen> frames;              // what each frame sees
    };
    const Case cases[] = {
        {"a plain press and release", {{true}, {}, {false}, {}},
         {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}}},
        {"a tap inside one frame: held for that frame, up in the next", {{true, false}, {}, {}},
         {{true, true, false}, {false, false, true}, {false, false, false}}},
        {"two taps in a row", {{true, false}, {true, false}, {}},
         {{true, true, false}, {true, true, true}, {false, false, true}}},
        {"let go and pressed again between frames", {{true}, {false, true}, {}},
         {{true, true, false}, {true, true, true}, {true, false, false}}},
        {"pressed while held is no new press", {{true}, {true}, {}},
         {{true, true, false}, {true, false, false}, {true, false, false}}},
        {"a release of nothing is nothing", {{false}, {}}, {{false, false, false}, {false, false, false}}},
    };
    for (const Probe& p : probes()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.what);
            eng::Input in;
            for (size_t f = 0; f < c.frames.size(); ++f) {
                if (f < c.polls.size())
                    for (bool e : c.polls[f]) p.set(in, e);
                in.beginFrame();
                EXPECT_EQ((Seen{p.held(in), p.down(in), p.up(in)}), c.frames[f]) << "frame " << f;
            }
        }
    }
}

TEST(InputLatch, ReleaseAllLetsGoOfEverythingHeldOrTapped) {
    for (const Probe& p : probes()) {
        SCOPED_TRACE(p.name);
        eng::Input in;
        p.set(in, true);
        in.beginFrame();
        in.releaseAll();
        in.beginFrame();
        EXPECT_EQ((Seen{p.held(in), p.down(in), p.up(in)}), (Seen{false, false, true}));
        in.beginFrame();
        EXPECT_EQ((Seen{p.held(in), p.down(in), p.up(in)}), (Seen{false, false, false}));
    }
}

}  // namespace
