#pragma once
// What the hunter is told of each shot, on the mission's canvas: a hit marker at the crosshair (one
// look for a body hit, another for a head shot, a larger one for a kill), a shot report after each
// kill (the animal, the zone struck, the distance, the head and distance multipliers, the points),
// and the mission's record for the results dialog: kills, head shots, accuracy (shots that struck
// an animal among the shots fired), the longest kill, the time left, the score and the cash earned,
// with one to three stars.
//
// The animals' DamageManager reports hits and kills here; the shots fired are counted from the
// player's guns. Without a ShotFeedback in the scene nothing of this is shown and nothing breaks.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace game {

class ShotFeedback : public eng::Component {
public:
    eng::Ref<ui::Image> hitMarker;
    float markerSeconds = 0.3f;
    eng::Color bodyColor{1, 1, 1, 0.95f};
    eng::Color headColor{1.0f, 0.8f, 0.15f, 1};
    eng::Color killColor{0.95f, 0.15f, 0.1f, 1};
    float killScale = 1.5f;            // the kill's marker against the hit's
    eng::Ref<eng::GameObject> report;  // the shot report's panel
    eng::Ref<ui::Text> reportTitle;    // "WOLF DOWN"
    eng::Ref<ui::Text> reportLabels;   // one line per item
    eng::Ref<ui::Text> reportValues;   // the matching values
    float reportSeconds = 4.0f;
    eng::Ref<ui::Text> resultLabels;  // the results dialog's record
    eng::Ref<ui::Text> resultValues;
    std::vector<eng::Ref<ui::Image>> stars;  // three; lit ones take starOn
    eng::Color starOn{1.0f, 0.8f, 0.15f, 1};
    eng::Color starOff{0.25f, 0.25f, 0.25f, 0.8f};
    float twoStarAccuracy = 0.5f;     // accuracy (0..1) for the second star...
    float threeStarTimeShare = 0.3f;  // ...and the time left (share of the level's) for the third

    static void bind(eng::Binder<ShotFeedback>& b);
    void start() override;
    void update() override;

    // The one in the scene, if any.
    static ShotFeedback* find();

    // A shot (or blow) that took health off a living animal. Blows (`shot` false: a knife, a blast)
    // show the marker but do not count towards accuracy.
    void hit(bool head, bool killed, bool shot);
    // A kill: `points` is what the score overlay adds for it.
    void kill(const std::string& animal, int suffix, float distance, int basePoints, int points);

    int kills() const { return kills_; }
    int headShots() const { return headShots_; }
    int shotsFired() const;
    int shotsHit() const { return shotHits_; }
    float accuracy() const;  // 0..1; 0 before a shot
    float longestShot() const { return longest_; }
    int starsEarned() const { return stars_; }
    std::string reportText() const;  // title, then the label and value lines (tests, logs)

    static std::string zoneName(int suffix);

private:
    void writeResults();

    int kills_ = 0;
    int headShots_ = 0;
    int shotHits_ = 0;
    float longest_ = 0;
    int stars_ = 0;
    int shotsAtStart_ = 0;
    int lastHitFrame_ = -1;
    double markerUntil_ = -1;
    double reportUntil_ = -1;
    bool resultsWritten_ = false;
};

}  // namespace game
