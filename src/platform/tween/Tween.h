#pragma once
// Tweens: a value that moves from where it is to an end value over a duration, with an easing
// curve (out-quad unless told otherwise), an optional delay, loops and a completion callback.
//
//   tween::text(cashLabel, "2500", 0.8f, true, tween::ScrambleMode::Numerals);
//   tween::moveLocal(obj, {10, 0, 5}, 0.6f).setEase(tween::Ease::Linear).onComplete([] { ... });
//
// Every tween belongs to the engine's TweenSystem, which advances them all once per frame in the
// engine's late-systems step (after routines and delayed calls, before lateUpdate), on scaled
// time unless a tween asks for unscaled time. A tween reads its start value when it begins
// (after its delay), not when it is made.
//
// Timing: a tween made or restarted during a frame first advances in the next frame; one made
// between frames advances in the next frame too. So a tween of d seconds ends on the same frame
// as a routine's `co_await Seconds(d)` started at the same moment.
//
// Targets are held through generation-checked handles: a tween whose target object or component
// is destroyed is dropped at the next step without touching anything and without its callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/Ease.h"

namespace ui {
class Text;
class Image;
}  // namespace ui

namespace tween {

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // odd loops run back from the end value to the start value
};

// What stands in for the characters of a text tween that are not revealed yet.
enum class ScrambleMode {
    None,       // nothing: the rest of the start text shows instead
    Numerals,   // 0-9
    Uppercase,  // A-Z
    Lowercase,  // a-z
    All,        // A-Z, a-z and 0-9
    Custom,     // the tween's own characters (none given: no scrambling)
};

class TweenSystem;

// One running value animation. Made by the functions at the end of this header, owned by the
// TweenSystem, reached through a Handle.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Ease ease = kDefaultEase;
    float delay = 0;  // seconds before the tween begins (and reads its start value)
    int loops = 1;    // 0 and 1 play once; -1 (any negative) loops forever
    LoopType loopType = LoopType::Restart;
    bool relative = false;  // the end value is an offset from the start value
    bool autoKill = true;   // removed once complete; off keeps it for restart()
    bool unscaled = false;  // advances on unscaled time (menus over a paused game)
    std::function<void()> onComplete;

    float duration() const { return duration_; }
    bool paused() const { return paused_; }
    bool complete() const { return complete_; }
    bool killed() const { return killed_; }
    bool begun() const { return begun_; }
    // Seconds advanced since the start or the last restart, delay included.
    double elapsed() const { return elapsed_; }

protected:
    // `guard`: the target whose destruction ends the tween (null: none, the tween lives until it
    // completes or is killed).
    Tween(float duration, eng::Object* guard);

    // Reads the start values when the tween begins. False when the target is gone.
    virtual bool begin() = 0;
    // Shows the value at eased progress e: 0 is the start value, 1 the end value (curves that
    // overshoot go beyond).
    virtual void apply(float e) = 0;
    // True while a yoyo loop runs back toward the start value.
    bool backwards() const { return backwards_; }

private:
    friend class TweenSystem;
    friend class Handle;
    bool guardAlive() const;
    bool guards(const eng::Object& target) const;
    void advance(double dt);
    void finish();
    void restart(bool pause);
    void scheduleFirstStep();

    float duration_;
    eng::Ref<eng::Object> guard_;
    bool guarded_ = false;
    double elapsed_ = 0;
    int64_t firstFrame_ = 0;
    bool begun_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool backwards_ = false;
};

// A weak reference to a tween. Every call is safe on a tween that has finished, been killed or
// lost its target: it then does nothing and reads as not valid.
class Handle {
public:
    Handle() = default;

    bool valid() const { return get() != nullptr; }
    bool playing() const;   // valid, not paused and not complete
    bool complete() const;  // valid and complete (kept by autoKill off)
    Tween* get() const;

    Handle& setEase(Ease e);
    Handle& setDelay(float seconds);
    Handle& setLoops(int loops, LoopType type = LoopType::Restart);
    Handle& setRelative(bool relative = true);
    Handle& setAutoKill(bool autoKill);
    Handle& setUnscaled(bool unscaled = true);
    Handle& onComplete(std::function<void()> fn);

    void pause();
    void play();  // resumes a paused tween; a complete one stays complete
    // Back to the start values and playing from the beginning, delay included.
    void restart();
    // Back to the start values, paused.
    void rewind();
    // Stops the tween where it is; with `complete`, jumps to the end value and calls the
    // completion callback first (not for endless loops).
    void kill(bool complete = false);

private:
    friend class TweenSystem;
    explicit Handle(std::weak_ptr<Tween> t) : t_(std::move(t)) {}
    std::weak_ptr<Tween> t_;
};

// The engine's tweens. Reached through TweenSystem::get(), which makes it on first use.
class TweenSystem : public eng::Subsystem {
public:
    static TweenSystem& get();

    Handle add(std::shared_ptr<Tween> tween);
    void lateFrame(eng::Engine& engine, float dt) override;
    void shutdown(eng::Engine& engine) override;

    // Tweens that are alive: neither killed nor left without their target.
    size_t count() const;
    // Kills the tweens whose target is `target` or one of its components; returns how many.
    int killTweensOf(const eng::Object& target, bool complete = false);
    void killAll();

    // The scramble characters' generator: separate from eng::Random so that animated text never
    // shifts the game's random sequence.
    uint32_t scrambleRandom();

private:
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> added_;  // made while the list is being walked
    bool updating_ = false;
    uint64_t rng_ = 0x54574545ull;
};

// ---- making tweens (on the live engine) ----------------------------------------------------

// Text of a ui::Text from its current string to `endText`. Characters are revealed from the left
// in proportion to the eased progress; the ones not revealed yet show random characters of the
// scramble set (or, with ScrambleMode::None, the rest of the start text). With `richText`, tags
// such as <b>, <i>, <color=#rrggbb> and <size=n> are never split or scrambled and stay in place.
// At the end the text is exactly `endText`.
Handle text(ui::Text& target, std::string endText, float duration, bool richText = true,
            ScrambleMode scramble = ScrambleMode::None, std::string scrambleChars = {});

// Local position of an object; with `snapping` every coordinate is rounded to whole units.
Handle moveLocal(eng::GameObject& target, const eng::vec3& end, float duration, bool snapping = false);
// World position of an object.
Handle move(eng::GameObject& target, const eng::vec3& end, float duration, bool snapping = false);
// Local scale of an object.
Handle scale(eng::GameObject& target, const eng::vec3& end, float duration);
// Local Euler angles (degrees) of an object, the shortest way round; relative tweens turn by the
// given angles in full (a relative 360 is one whole turn).
Handle rotateLocal(eng::GameObject& target, const eng::vec3& endEuler, float duration);
// Colour of a text or an image.
Handle color(ui::Text& target, const eng::Color& end, float duration);
Handle color(ui::Image& target, const eng::Color& end, float duration);

// Any float, through a getter and a setter; `guard` (optional) ends the tween when destroyed.
Handle to(std::function<float()> get, std::function<void(float)> set, float end, float duration,
          eng::Object* guard = nullptr);
// Anything: `apply` receives the eased progress. `begin` (optional) runs when the tween begins
// and may refuse it by returning false.
Handle custom(float duration, std::function<void(float)> apply, std::function<bool()> begin = {},
              eng::Object* guard = nullptr);

// Shortcut for TweenSystem::get().killTweensOf.
int killTweensOf(const eng::Object& target, bool complete = false);

void registerTypes();

}  // namespace tween

template <>
struct eng::EnumNames<tween::LoopType> {
    static constexpr bool available = true;
    static std::vector<std::pair<tween::LoopType, const char*>> list() {
        return {{tween::LoopType::Restart, "Restart"}, {tween::LoopType::Yoyo, "Yoyo"}};
    }
};

template <>
struct eng::EnumNames<tween::ScrambleMode> {
    static constexpr bool available = true;
    static std::vector<std::pair<tween::ScrambleMode, const char*>> list() {
        using S = tween::ScrambleMode;
        return {{S::None, "None"},           {S::Numerals, "Numerals"}, {S::Uppercase, "Uppercase"},
                {S::Lowercase, "Lowercase"}, {S::All, "All"},           {S::Custom, "Custom"}};
    }
};
