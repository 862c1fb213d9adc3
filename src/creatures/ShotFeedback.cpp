/*
 * Tallies a mission's shooting and shows it in three forms: a brief marker for a hit, a timed
 * report for a kill and a results table once the mission is completed. hit() and kill() feed the
 * counters and raise the first two displays; update() takes those down and writes the table a
 * single time. Shots fired are read from the guns and measured against the total that start()
 * took, so start() must run before the accuracy means anything.
 */
#include "creatures/ShotFeedback.h"

#include <algorithm>
#include <cmath>

#include "creatures/DamageManager.h"
#include "creatures/ScoreManager.h"
#include "missions/GamePlay.h"
#include "platform/engine/Settings.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/Keys.h"

namespace game {

void ShotFeedback::bind(eng::Binder<ShotFeedback>& b) {
    b.field("hitMarker", &ShotFeedback::hitMarker);
    b.field("markerSeconds", &ShotFeedback::markerSeconds);
    b.field("bodyColor", &ShotFeedback::bodyColor);
    b.field("headColor", &ShotFeedback::headColor);
    b.field("killColor", &ShotFeedback::killColor);
    b.field("killScale", &ShotFeedback::killScale);
    b.field("report", &ShotFeedback::report);
    b.field("reportTitle", &ShotFeedback::reportTitle);
    b.field("reportLabels", &ShotFeedback::reportLabels);
    b.field("reportValues", &ShotFeedback::reportValues);
    b.field("reportSeconds", &ShotFeedback::reportSeconds);
    b.field("resultLabels", &ShotFeedback::resultLabels);
    b.field("resultValues", &ShotFeedback::resultValues);
    b.field("stars", &ShotFeedback::stars);
    b.field("starOn", &ShotFeedback::starOn);
    b.field("starOff", &ShotFeedback::starOff);
    b.field("twoStarAccuracy", &ShotFeedback::twoStarAccuracy);
    b.field("threeStarTimeShare", &ShotFeedback::threeStarTimeShare);
}

namespace {
// Adds up the counters of the guns in the holder; without a holder the total is 0.
int allShots() {
    int n = 0;
    if (const kits::GunHanddle* h = eng::findObjectOfType<kits::GunHanddle>())
        for (const eng::Ref<kits::Gun>& g : h->guns)
            if (const kits::Gun* gun = g.get()) n += gun->shotsFired();
    return n;
}
// Accepts null and leaves an object alone that is already in the wanted state, so callers need no
// tests of their own.
void show(eng::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
std::string upper(std::string s) {
    // toupper is undefined for negative char values, hence the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string clock(float seconds) {
    // Rounds up, so 0 shows only when no time is left: 59.2 gives "1:00", 65 gives "1:05", and a
    // negative time gives "0:00".
    const int s = std::max(0, static_cast<int>(std::ceil(seconds)));
    const std::string ss = std::to_string(s % 60);
    return std::to_string(s / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
}
}  // namespace

ShotFeedback* ShotFeedback::find() {
    return eng::findObjectOfType<ShotFeedback>();
}

void ShotFeedback::start() {
    shotsAtStart_ = allShots();
    if (ui::Image* m = hitMarker.get()) show(&m->gameObject(), false);
    show(report.get(), false);
}

std::string ShotFeedback::zoneName(int suffix) {
    // Any suffix other than the head's counts as the body.
    return suffix == DamageManager::kHeadSuffix ? "Head" : "Body";
}

int ShotFeedback::shotsFired() const {
    // The total can fall below the baseline if a gun leaves the holder, so the difference is held
    // at 0.
    return std::max(0, allShots() - shotsAtStart_);
}

float ShotFeedback::accuracy() const {
    const int fired = shotsFired();
    // No shots gives 0 instead of a division by zero. Pellets of one shot that land in different
    // frames count as several hits, so the ratio is capped at 1.
    return fired > 0 ? std::min(1.0f, static_cast<float>(shotHits_) / static_cast<float>(fired)) : 0.0f;
}

// Counts the hit first and shows the marker second. A hit with `shot` false leaves the accuracy
// alone but still raises the marker.
void ShotFeedback::hit(bool head, bool killed, bool shot) {
    // A shotgun's pellets are one shot: one hit a frame at most.
    const int frame = static_cast<int>(eng::Time::frameCount());
    if (shot && frame != lastHitFrame_) ++shotHits_;
    if (shot) lastHitFrame_ = frame;
    ui::Image* m = hitMarker.get();
    const eng::Settings& store = gameObject().engine().settings();
    // Returns after the counting, so switching the markers off does not change the accuracy.
    if (!m || (store.has(keys::HitMarkers) && store.getInt(keys::HitMarkers) == 0)) return;
    // A kill takes precedence over a head hit, so a deadly head shot gets the kill colour.
    m->color = killed ? killColor : head ? headColor : bodyColor;
    m->gameObject().transform().setLocalScale(eng::vec3(killed ? killScale : 1.0f));
    show(&m->gameObject(), true);
    markerUntil_ = eng::Time::time() + markerSeconds;
}

void ShotFeedback::kill(const std::string& animal, int suffix, float distance, int basePoints, int points) {
    ++kills_;
    const bool head = suffix == DamageManager::kHeadSuffix;
    if (head) ++headShots_;
    longest_ = std::max(longest_, distance);
    const int afterHead = head ? basePoints * DamageManager::kHeadMultiplier : basePoints;
    // Recovers the distance part by dividing out the base and head points: a body kill with base
    // 10 and 1260 points shows "x126". A base of 0 gives 1, which avoids the division and shows as
    // "-".
    const int bonus = afterHead != 0 ? points / afterHead : 1;
    const std::string name = animal.empty() ? "Animal" : animal;
    if (ui::Text* t = reportTitle.get()) t->setText(upper(name) + (head ? " - HEAD SHOT KILL" : " DOWN"));
    // These five lines must stay in the order of the values below, because the two texts are
    // matched line by line.
    if (ui::Text* t = reportLabels.get()) t->setText("Zone\nDistance\nHead shot\nDistance bonus\nPoints");
    if (ui::Text* t = reportValues.get())
        t->setText(zoneName(suffix) + "\n" + std::to_string(static_cast<int>(std::floor(distance))) + " m\n" +
                   (head ? "x" + std::to_string(DamageManager::kHeadMultiplier) : "-") + "\n" +
                   (bonus > 1 ? "x" + std::to_string(bonus) : "-") + "\n+" + std::to_string(points));
    show(report.get(), true);
    // A second kill overwrites the report and restarts its time.
    reportUntil_ = eng::Time::time() + reportSeconds;
}

// Joins the two columns into "label: value" lines under the title. Without both columns it returns
// the title alone, or nothing if that is unset too.
std::string ShotFeedback::reportText() const {
    std::string s;
    if (const ui::Text* t = reportTitle.get()) s += t->text + "\n";
    const ui::Text* l = reportLabels.get();
    const ui::Text* v = reportValues.get();
    if (!l || !v) return s;
    size_t a = 0, b = 0;
    // Walks both texts in step and stops when the shorter one runs out. The last line has no
    // newline, so its end is the text's size and the next start lies past it, which ends the loop.
    while (a <= l->text.size() && b <= v->text.size()) {
        const size_t ea = std::min(l->text.find('\n', a), l->text.size());
        const size_t eb = std::min(v->text.find('\n', b), v->text.size());
        s += l->text.substr(a, ea - a) + ": " + v->text.substr(b, eb - b) + "\n";
        a = ea + 1;
        b = eb + 1;
    }
    return s;
}

void ShotFeedback::update() {
    const double now = eng::Time::time();
    const GamePlay* g = GamePlay::instance.get();
    const bool dialog = g && g->dialogShown();
    // -1 means that nothing is up. A dialog takes the marker down early, and it does not return
    // when the dialog closes.
    if (markerUntil_ >= 0 && (now >= markerUntil_ || dialog)) {
        markerUntil_ = -1;
        if (ui::Image* m = hitMarker.get()) show(&m->gameObject(), false);
    }
    if (reportUntil_ >= 0 && (now >= reportUntil_ || dialog)) {
        reportUntil_ = -1;
        show(report.get(), false);
    }
    // The flag keeps this from running again on later frames, as the outcome stays readable after
    // completion.
    if (!resultsWritten_ && g && g->outcome() == GamePlay::Outcome::Completed) writeResults();
}

void ShotFeedback::writeResults() {
    resultsWritten_ = true;
    const GamePlay* g = GamePlay::instance.get();
    const float left = g ? std::max(0.0f, g->remainingTime()) : 0.0f;
    const LevelStats* level = g ? g->stats() : nullptr;
    const float total = level ? level->totaltime : 0.0f;
    stars_ = 1;
    // The stars build on each other: below this accuracy it stays at one, however much time is
    // left. With a total of 200 s and a share of 0.5, the third star needs 100 s left; an unknown
    // total never gives it.
    if (accuracy() >= twoStarAccuracy) {
        stars_ = 2;
        if (total > 0 && left >= total * threeStarTimeShare) stars_ = 3;
    }
    // Rounded to the nearest whole: 2 hits in 3 shots show as 67%.
    const int pct = static_cast<int>(std::lround(accuracy() * 100.0f));
    if (ui::Text* t = resultLabels.get()) t->setText("Kills\nHead shots\nAccuracy\nLongest shot\nTime left");
    if (ui::Text* t = resultValues.get())
        t->setText(std::to_string(kills_) + "\n" + std::to_string(headShots_) + "\n" + std::to_string(pct) +
                   "% (" + std::to_string(shotHits_) + "/" + std::to_string(shotsFired()) + ")\n" +
                   std::to_string(static_cast<int>(std::floor(longest_))) + " m\n" + clock(left));
    // With two stars earned, entries 0 and 1 light up and the rest are set to the off colour. The
    // list may have any length, and unset entries are skipped.
    for (size_t i = 0; i < stars.size(); ++i)
        if (ui::Image* s = stars[i].get()) s->color = static_cast<int>(i) < stars_ ? starOn : starOff;
}

}  // namespace game
