/*
 * Keeps the running score and turns kills and hits into text on the screen. AddScore() works out
 * the points, updates the totals, passes the new score to the mission and raises the pop-up;
 * update() takes the pop-up down and rewrites the lines each frame. The same line builders serve
 * the scene's text objects and onGUI(), which draws only those lines that have no text object.
 */
#include "creatures/ScoreManager.h"

#include <cmath>
#include <cstdio>

#include "missions/GamePlay.h"
#include "platform/ui/Gui.h"

namespace game {

namespace {

// Wrapping 32-bit arithmetic, without the undefined behaviour of signed overflow.
int32_t wrap(int64_t v) {
    // Keeps the low 32 bits: 2147483648 comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
int32_t mulWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// trunc(distance × 0.1) + 1 in double precision. A factor beyond 32 bits (or from a distance
// that is not a number) wraps like the rest of the sum; NaN counts as no distance.
int32_t distanceFactor(float distance) {
    // For 123.9 this is 12.39 cut to 12, and the factor is 13.
    const double scaled = std::trunc(static_cast<double>(distance) * 0.1);
    if (std::isnan(scaled)) return 1;
    constexpr double kLimit = 9.0e18;
    // Converting a double outside the 64-bit range is undefined, so it is clamped first. The limit
    // lies below the largest int64_t, which leaves room for the + 1.
    const int64_t whole = static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, scaled)));
    return wrap(whole + 1);
}

}  // namespace

void ScoreManager::bind(eng::Binder<ScoreManager>& b) {
    b.field("skin", &ScoreManager::skin);
    b.field("Score", &ScoreManager::Score);
    b.field("BestDistance", &ScoreManager::BestDistance);
    b.field("ScoreLabel", &ScoreManager::ScoreLabel);
    b.field("BestLabel", &ScoreManager::BestLabel);
    b.field("PopupLabel", &ScoreManager::PopupLabel);
    b.field("HitText", &ScoreManager::HitText);
}

std::string ScoreManager::hitLine(int damage, bool head) {
    return (head ? "HEADSHOT -" : "-") + std::to_string(damage);
}

void ScoreManager::ShowHit(int damage, bool head) {
    eng::GameObject* tmpl = HitText.get();
    if (!tmpl) return;
    if (const GamePlay* g = GamePlay::instance.get(); g && g->dialogShown()) return;
    eng::GameObject* copy = eng::engine().instantiate(*tmpl);
    // The parent is set before the local position, which is measured from it.
    copy->transform().setParent(tmpl->transform().parent(), false);
    copy->transform().setLocalPosition(tmpl->transform().localPosition());
    ui::Text* t = copy->getComponent<ui::Text>();
    if (!t) t = copy->getComponentInChildren<ui::Text>(true);
    // Written before the copy is switched on, so it appears with its own damage text.
    if (t) t->text = hitLine(damage, head);
    copy->setActive(true);  // its TextPosition sends it off, its AutoDeactivate hides it
    eng::destroy(copy, kHitTextSeconds);
}

std::string ScoreManager::scoreLine() const {
    return "SCORE " + std::to_string(Score);
}

std::string ScoreManager::bestLine() const {
    return "BEST " + wholeNumber(BestDistance) + " M.";
}

std::string ScoreManager::popupLine() const {
    return wholeNumber(lastestDistance) + " M.\n+" + std::to_string(scorePlus);
}

// The limits are strict: exactly 500 still has multiplier 1. A score of 10 at 625 units gives 2 ×
// 10 × 63 = 1260.
int32_t ScoreManager::scoreFor(int score, float distance) {
    int32_t m = 1;
    if (distance > 1500)
        m = 10;
    else if (distance > 1000)
        m = 5;
    else if (distance > 500)
        m = 2;
    return mulWrap(mulWrap(m, score), distanceFactor(distance));
}

std::string ScoreManager::wholeNumber(float v) {
    const double f = std::floor(static_cast<double>(v));
    if (std::isnan(f)) return "NaN";
    // Below this bound the value fits the integer cast. Larger and infinite values go to snprintf,
    // whose buffer easily holds the 39 digits of the largest float.
    if (std::abs(f) < 9.0e15) return std::to_string(static_cast<int64_t>(f));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", f);
    return buf;
}

void ScoreManager::start() {
    Score = 0;
    BestDistance = 0;
    showLines();
}

void ScoreManager::showLines() {
    if (ui::Text* t = ScoreLabel.get()) t->text = scoreLine();
    if (ui::Text* t = BestLabel.get()) t->text = bestLine();
    if (ui::Text* t = PopupLabel.get()) {
        t->text = popupLine();
        const GamePlay* g = GamePlay::instance.get();
        const bool up = showdistance && !(g && g->dialogShown());
        // Touches the object only on a change, since this runs every frame.
        if (t->gameObject().activeSelf() != up) t->gameObject().setActive(up);
    }
}

void ScoreManager::AddScore(int score, float distance) {
    scorePlus = scoreFor(score, distance);
    // Added in 64 bits and then wrapped, so a full score turns over without undefined behaviour.
    Score = wrap(static_cast<int64_t>(Score) + scorePlus);
    lastestDistance = distance;
    // A NaN distance fails this comparison and never becomes the best.
    if (BestDistance < distance) BestDistance = distance;
    showdistance = true;
    // A new kill while the pop-up is up restarts its full time.
    timeTemp = eng::Time::time();
    // Comes after the sum, so the mission receives the new total.
    if (GamePlay* g = GamePlay::instance.get()) g->ScoreChanged(Score);
    showLines();
}

void ScoreManager::update() {
    // Lowered before the lines are written, so the pop-up's object goes off in the same frame.
    if (showdistance && eng::Time::time() >= timeTemp + kPopupSeconds) showdistance = false;
    showLines();
}

void ScoreManager::onGUI() {
    // Nothing over a mission's dialogs: they are drawn on a canvas, under these labels.
    if (const GamePlay* g = GamePlay::instance.get(); g && g->dialogShown()) return;
    ui::Gui& gui = ui::Gui::current();
    // Has to precede the style reference below, which belongs to the skin then current.
    if (skin) gui.setSkin(skin);
    // These change the current skin's own label style, and it stays so after the overlay.
    ui::GuiStyle& style = gui.skin().label;
    style.fontSize = 35;
    style.normal.textColor = eng::Color{0, 0, 0, 1};
    style.alignment = ui::TextAnchor::MiddleLeft;
    if (!ScoreLabel) gui.label({20, 20, 300, 40}, scoreLine());

    // The labels share one style, so each size must be set before its label is drawn.
    style.fontSize = 20;
    if (!BestLabel) gui.label({20, 60, 300, 40}, bestLine());

    if (showdistance && !PopupLabel) {
        style.fontSize = 35;
        style.alignment = ui::TextAnchor::MiddleCenter;
        // Centres the 300 by 100 box: on a 1920 by 1080 screen its corner is at 810, 490.
        const float x = static_cast<float>(gui.screenWidth()) * 0.5f - 150.0f;
        const float y = static_cast<float>(gui.screenHeight()) * 0.5f - 50.0f;
        gui.label({x, y, 300, 100}, popupLine());
    }
}

}  // namespace game
