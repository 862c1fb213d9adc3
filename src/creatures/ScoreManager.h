#pragma once
// The scene's running score, drawn in the top-left corner with the longest kill distance so far;
// after each kill the distance and the points just earned stand in the middle of the screen for
// 3 seconds of scaled time. Longer shots pay more (scoreFor). Nothing is stored.
//
// A scene with a HUD canvas hands the overlay its three texts (ScoreLabel, BestLabel, PopupLabel):
// the overlay then writes the lines into them, and shows the pop-up's object only while the pop-up
// is up, so that the HUD's layout sets their place, size and look at every screen size (fixed
// pixels read tiny on a large screen and overlap the HUD on a small one). A line without a text
// of its own is drawn with the immediate-mode labels, black, at fixed pixels, as before.
// Nothing is shown over a mission's dialogs.
//
// Each hit on a living animal floats a copy of `HitText` (an inactive template on the HUD) beside
// the crosshair with the damage dealt: the copy drifts to a nearby spot (TextPosition), switches
// itself off (AutoDeactivate) and is removed soon after.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/GuiSkin.h"
#include "platform/ui/Text.h"

namespace game {

class ScoreManager : public eng::Component {
public:
    static constexpr float kPopupSeconds = 3.0f;
    static constexpr float kHitTextSeconds = 2.5f;  // a floating hit text is removed after this

    std::shared_ptr<ui::GuiSkin> skin;  // optional look of the labels
    int32_t Score = 0;                  // running score; 0 on the first frame
    float BestDistance = 0;             // longest kill distance so far, world units (shown as metres)
    eng::Ref<ui::Text> ScoreLabel;      // optional: shows "SCORE n"
    eng::Ref<ui::Text> BestLabel;       // optional: shows "BEST n M."
    eng::Ref<ui::Text> PopupLabel;      // optional: the pop-up; its object is shown while it is up
    eng::Ref<eng::GameObject> HitText;  // optional: template of the floating hit texts

    static void bind(eng::Binder<ScoreManager>& b);

    void start() override;
    void update() override;
    void onGUI() override;

    // A kill worth `score` points by a shot of `distance` world units.
    void AddScore(int score, float distance);
    // A hit of `damage` on a living animal (`head`: its head zone): one floating text.
    void ShowHit(int damage, bool head);
    static std::string hitLine(int damage, bool head);

    // The points a kill earns: distance multiplier × score × distance factor, in wrapping 32-bit
    // arithmetic.
    static int32_t scoreFor(int score, float distance);
    // "123" for 123.9: the floor, written as a whole number.
    static std::string wholeNumber(float v);

    std::string scoreLine() const;
    std::string bestLine() const;
    std::string popupLine() const;

    bool popupShown() const { return showdistance; }
    int32_t lastPoints() const { return scorePlus; }
    float lastDistance() const { return lastestDistance; }

private:
    void showLines();  // into the texts the scene gave

    float lastestDistance = 0;
    float timeTemp = 0;
    bool showdistance = false;
    int32_t scorePlus = 0;
};

}  // namespace game
