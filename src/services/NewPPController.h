#pragma once
// The privacy and consent screen: an age slider, accept and decline buttons and a link to the
// privacy policy. The answer is stored ("consentAgree", "ageOfUser") and passed to the ad
// service's Init at most once per run. Players younger than 13 cannot accept, only decline.
//
// The panel is visible when its scene loads; the controller only ever hides it. With an answer
// already stored it answers by itself at creation: a stored acceptance accepts again (refused,
// panel shown, below 13), a stored decline declines again, whatever the age, so that a "no" is
// never turned into a "yes".
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

class AdsInit;
class JsonLoader;

class NewPPController : public eng::Component {
public:
    eng::Ref<JsonLoader> json;   // the region lookup found at creation; not consulted
    eng::Ref<AdsInit> adObject;  // the ad service, found at creation (again at an answer if empty)

    static void bind(eng::Binder<NewPPController>& b);
    void awake() override;

    void AcceptPP();
    void DeclinePP();
    void SetAge(float value);
    void OpenPP();

private:
    // Shared by both answers: stores the answer and initialises the ad service, once per run.
    void answer(int consent);

    eng::Ref<ui::Image> acceptButton;  // its colour shows whether accepting is possible
    eng::Ref<ui::Text> ageText;        // shows the age chosen on the slider
    int consentAgree = 1;              // the stored answer read at creation
    int ageOfUser = 13;                // the stored age at creation, then the slider's value
};

}  // namespace game
