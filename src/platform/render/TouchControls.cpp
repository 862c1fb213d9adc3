/*
 * Turns SDL finger events into game input: a movement stick, look drags, on-screen buttons, or
 * pointer events for the UI. handle() gives a finger its role when it goes down, and the finger
 * keeps that role until it lifts, wherever it slides. endPoll() belongs after the events of a
 * poll: it turns the stick's offset and the drag gathered in look_ into axes and then clears
 * look_. handle() and draw() both take their places from layout(), so the buttons seen are the
 * buttons hit.
 */
#include "platform/render/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PointerInput.h"
#include "platform/ui/SafeArea.h"

namespace render {

namespace {

// Reference pixels at 1920 x 1080.
constexpr float kStickRadius = 130, kStickReach = 110;
constexpr float kFireRadius = 100, kButtonRadius = 65;
constexpr float kRing = 215;  // from the fire button's centre to the first ring's

float lengthOf(eng::vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void disc(Painter& p, eng::vec2 c, float r, const eng::Color& fill) {
    // Filled by rows: the painter has rectangles and lines only.
    const int rows = std::max(8, static_cast<int>(r / 2));
    // A radius of 100 gives 50 rows, each 4 high and as wide as the circle at the row's middle.
    // The rows meet without overlapping, so a translucent fill stays even.
    for (int i = 0; i < rows; ++i) {
        const float y0 = -r + 2 * r * i / rows, y1 = -r + 2 * r * (i + 1) / rows;
        const float ym = (y0 + y1) * 0.5f;
        const float half = std::sqrt(std::max(0.0f, r * r - ym * ym));
        p.fillRect({c.x - half, c.y + y0, 2 * half, y1 - y0}, fill);
    }
}

void ring(Painter& p, eng::vec2 c, float r, const eng::Color& col, float thickness) {
    constexpr int kSides = 40;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 6.2831853f * i / kSides, a1 = 6.2831853f * (i + 1) / kSides;
        p.line(c + r * eng::vec2(std::cos(a0), std::sin(a0)), c + r * eng::vec2(std::cos(a1), std::sin(a1)),
               col, thickness);
    }
}

}  // namespace

// Pixels per reference pixel: with the screen's height, as the HUD's canvases scale, unless the
// screen is too narrow for the controls' width.
float TouchControls::scale(eng::vec2 screen) {
    // 1920 x 1080 gives min(1, 1.5) = 1; on 960 x 1080 the width decides and gives 0.75.
    return std::min(screen.y / 1080.0f, screen.x / 1280.0f);
}

TouchControls::Layout TouchControls::layout(eng::vec2 screen) const {
    const float k = scale(screen);
    const ui::Rect safe = ui::safeArea(screen.x, screen.y);
    auto size = [&](float r) { return std::max(kMinButton * 0.5f + 6, r * k); };  // a little over the least
    Layout l;
    const float sr = size(kStickRadius);
    l.stick = {{safe.x + sr + 40 * k, safe.yMax() - sr - 40 * k}, sr};
    // The fire button at the lower right, high enough to leave the HUD's counters below it clear;
    // the others on a ring around it (left, up-left, up), the last further out up-left.
    const float fr = size(kFireRadius), br = size(kButtonRadius);
    const eng::vec2 fire{safe.xMax() - fr - 70 * k, safe.yMax() - fr - 230 * k};
    // With radii 100 and 65 at k = 1 the ring is at max(215, 173) = 215 and the far one at 215 +
    // 130 + 20 = 365. On small screens size() stops the buttons from shrinking, and the second
    // term then keeps them clear of the fire button.
    const float ringR = std::max(kRing * k, fr + br + 8);
    const float farR = ringR + 2 * br + 20 * k;
    const eng::vec2 at[] = {fire,
                            fire + ringR * eng::vec2(-1, 0),
                            fire + ringR * eng::vec2(-0.7071f, -0.7071f),
                            fire + ringR * eng::vec2(0, -1),
                            fire + farR * eng::vec2(-0.7071f, -0.7071f),
                            fire + farR * eng::vec2(-1, 0)};
    // Index i here is the index into bindings.buttons, which press() and draw() rely on; entry 0
    // is the large fire button. Bindings beyond the six places get no control.
    for (size_t i = 0; i < bindings.buttons.size() && i < std::size(at); ++i)
        l.buttons.push_back({at[i], i == 0 ? fr : br});
    return l;
}

// The pointer leads into fingers_ and is invalid after the next push_back or erase.
TouchControls::Finger* TouchControls::finger(SDL_FingerID id) {
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void TouchControls::press(eng::Engine& e, size_t i, bool down) {
    if (i >= bindings.buttons.size()) return;
    const TouchBindings::Entry& b = bindings.buttons[i];
    if (!b.button.empty()) e.input().setButton(b.button, down);
    if (b.keys.empty()) return;
    // An entry with several keys sends them in turn, one per tap: with two keys, the taps send the
    // first, the second, then the first again.
    if (cycle_.size() < bindings.buttons.size()) cycle_.resize(bindings.buttons.size(), 0);
    const eng::Key k = b.keys[cycle_[i] % b.keys.size()];
    if (down) {
        e.input().pressKey(k);
    } else {
        e.input().releaseKey(k);
        // The step comes after releaseKey(); taken on the press, it would make the release name a
        // different key.
        cycle_[i] = (cycle_[i] + 1) % b.keys.size();
    }
}

void TouchControls::releaseAll(eng::Engine& e) {
    // Held buttons have to be let go before the list is cleared: the later lift would find no
    // finger here, and the button or key would stay down.
    for (const Finger& f : fingers_)
        if (f.role == Role::Button) press(e, f.button, false);
    fingers_.clear();
}

void TouchControls::hide(eng::Engine& e) {
    if (!shown_) return;
    shown_ = false;
    releaseAll(e);
}

TouchControls::Result TouchControls::handle(const SDL_Event& ev, eng::Engine& e, eng::vec2 drawable,
                                            eng::vec2 window, bool play, SDL_Event& mouse) {
    switch (ev.type) {
        // SDL also makes mouse events out of touches, marked SDL_TOUCH_MOUSEID. They are swallowed
        // so that one touch does not act twice.
        case SDL_MOUSEMOTION:
            return ev.motion.which == SDL_TOUCH_MOUSEID ? Result::Handled : Result::NotTouch;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return ev.button.which == SDL_TOUCH_MOUSEID ? Result::Handled : Result::NotTouch;
        case SDL_MOUSEWHEEL:
            return ev.wheel.which == SDL_TOUCH_MOUSEID ? Result::Handled : Result::NotTouch;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            break;
        default:
            return Result::NotTouch;
    }
    shown_ = true;
    // SDL gives finger positions as fractions of the window. Hit tests use drawable pixels while
    // asMouse() uses window units: 0.5 across is 1200 on a drawable 2400 wide and 600 in a window
    // 1200 wide.
    const eng::vec2 px{ev.tfinger.x * drawable.x, ev.tfinger.y * drawable.y};
    Finger* f = finger(ev.tfinger.fingerId);
    // A finger on the UI, or any finger in the menus, is the pointer: the first one only.
    auto asMouse = [&](Uint32 type) {
        // Zeroing also leaves `which` at 0, so the event does not carry the touch mark that the
        // cases above swallow.
        SDL_zero(mouse);
        mouse.type = type;
        const int x = static_cast<int>(ev.tfinger.x * window.x),
                  y = static_cast<int>(ev.tfinger.y * window.y);
        if (type == SDL_MOUSEMOTION) {
            mouse.motion.x = x, mouse.motion.y = y;
        } else {
            mouse.button.button = SDL_BUTTON_LEFT;
            mouse.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            mouse.button.clicks = 1;
            mouse.button.x = x, mouse.button.y = y;
        }
        return Result::AsMouse;
    };
    const bool uiFingerDown =
        std::any_of(fingers_.begin(), fingers_.end(), [](auto& g) { return g.role == Role::Ui; });
    if (ev.type == SDL_FINGERDOWN) {
        if (f) return Result::Handled;  // a finger already down
        Finger nf{ev.tfinger.fingerId, Role::Look, px, px, 0, false};
        const Layout l = layout(drawable);
        bool placed = false;
        // Buttons are tried first, so during play they win over any UI beneath them; then comes
        // the UI, and last the halves of the screen.
        if (play)
            for (size_t i = 0; i < l.buttons.size() && !placed; ++i)
                if (lengthOf(px - l.buttons[i].centre) <= l.buttons[i].radius) {
                    nf.role = Role::Button, nf.button = i, placed = true;
                    press(e, i, true);
                }
        if (!placed && (!play || ui::raycast(e, px).handler)) {
            if (uiFingerDown) return Result::Handled;
            nf.role = Role::Ui;
            // Remembered so that the finger's later moves and its lift take the same route as its
            // press, even if play starts or stops meanwhile.
            nf.play = play;
            fingers_.push_back(nf);
            // In play the mouse is the game's (a click would be a shot): the UI is told directly.
            if (!play) return asMouse(SDL_MOUSEBUTTONDOWN);
            ui::PointerInput::of(e).down(e, px);
            return Result::Handled;
        }
        // The left half of the screen steers and the right half looks around.
        if (!placed) nf.role = px.x < drawable.x * 0.5f ? Role::Stick : Role::Look;
        fingers_.push_back(nf);
        return Result::Handled;
    }
    if (!f) {
        // A hover or lift of a finger not seen going down (it went down before a scene change).
        return play || uiFingerDown ? Result::Handled : asMouse(SDL_MOUSEMOTION);
    }
    if (ev.type == SDL_FINGERMOTION) {
        // Several motions may arrive in one poll, so their steps are summed. This must come before
        // f->at is overwritten.
        if (f->role == Role::Look) look_ += px - f->at;
        f->at = px;
        if (f->role != Role::Ui) return Result::Handled;
        if (!f->play) return asMouse(SDL_MOUSEMOTION);
        ui::PointerInput::of(e).move(e, px);
        return Result::Handled;
    }
    // Up.
    const Finger gone = *f;
    // The erase makes f invalid, which is why the rest works on the copy.
    fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    if (gone.role == Role::Button) press(e, gone.button, false);
    if (gone.role == Role::Look) look_ += px - gone.at;
    if (gone.role != Role::Ui) return Result::Handled;
    if (!gone.play) return asMouse(SDL_MOUSEBUTTONUP);
    ui::PointerInput::of(e).up(e, px);
    return Result::Handled;
}

void TouchControls::endPoll(eng::Engine& e, eng::vec2 drawable) {
    eng::Input& in = e.input();
    const float k = scale(drawable);
    for (const Finger& f : fingers_)
        if (f.role == Role::Stick) {
            const float reach = std::max(1.0f, kStickReach * k);
            // Measured from where the finger went down, not from the stick's resting place. At k =
            // 1 a drag of 55 pixels to the right gives 0.5; beyond 110 the vector is cut to length
            // 1 and keeps its direction.
            eng::vec2 v = (f.at - f.start) / reach;
            if (const float len = lengthOf(v); len > 1) v /= len;
            // Screen y grows downwards; forward is positive.
            if (!bindings.moveX.empty()) in.addAxis(bindings.moveX, v.x, 1.0f);
            if (!bindings.moveY.empty()) in.addAxis(bindings.moveY, -v.y, 1.0f);
        }
    if (look_.x != 0 || look_.y != 0) {
        // Scaled by the screen's height, so a drag over the same share of the screen turns the
        // view equally: at 2160 pixels high, each pixel counts half as much as at 1080.
        const float perPixel = bindings.lookPerPixel * 1080.0f / std::max(1.0f, drawable.y);
        constexpr float kUnbounded = 1e9f;
        if (!bindings.lookX.empty()) in.addAxis(bindings.lookX, look_.x * perPixel, kUnbounded);
        if (!bindings.lookY.empty()) in.addAxis(bindings.lookY, -look_.y * perPixel, kUnbounded);
    }
    // Cleared even when no look axis is bound, so an old drag never carries over into a later
    // poll.
    look_ = {0, 0};
}

void TouchControls::draw(Painter& p, bool play) const {
    if (!shown_ || !play) return;
    const eng::vec2 screen = p.size();
    const Layout l = layout(screen);
    const float k = scale(screen);
    const float line = std::max(2.0f, 4 * k);
    const eng::Color base{0.05f, 0.05f, 0.05f, 0.35f}, edge{1, 1, 1, 0.75f}, held{1, 0.75f, 0.2f, 0.55f};
    // The stick rests at its place and follows a finger that moves with it.
    Control stick = l.stick;
    eng::vec2 knob = stick.centre;
    for (const Finger& f : fingers_)
        if (f.role == Role::Stick) {
            stick.centre = f.start;
            eng::vec2 d = f.at - f.start;
            const float reach = kStickReach * k;
            // Held to the same reach as in endPoll(), so the knob stops where the axes reach their
            // full value.
            if (const float len = lengthOf(d); len > reach) d *= reach / len;
            knob = f.start + d;
        }
    disc(p, stick.centre, stick.radius, base);
    ring(p, stick.centre, stick.radius, edge, line);
    disc(p, knob, stick.radius * 0.42f, {1, 1, 1, 0.5f});
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const Control& c = l.buttons[i];
        const bool down = std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
            return f.role == Role::Button && f.button == i;
        });
        disc(p, c.centre, c.radius, down ? held : base);
        ring(p, c.centre, c.radius, edge, line);
        const std::string& label = bindings.buttons[i].label;
        // About 0.6 of the size per character: small enough to fit inside the circle.
        const float chars = std::max<float>(1, static_cast<float>(label.size()));
        // The size is a share of the radius unless the label is too long. At radius 65, a ring
        // button's four characters get min(22.1, 46) = 22.1, while ten get 110.5 / 6 = 18.4. It
        // never falls below 11, even if a long label then leaves the circle.
        const float px =
            std::max(11.0f, std::min(c.radius * (i == 0 ? 0.36f : 0.34f), 1.7f * c.radius / (0.6f * chars)));
        const float w = px * 0.6f * chars;
        p.text({c.centre.x - w * 0.5f, c.centre.y - px * 0.55f}, label, px, {1, 1, 1, 0.95f});
    }
}

}  // namespace render
