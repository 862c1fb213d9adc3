/*
 * Turns a button press, or an answer already stored, into a call of the ad service's Init. Both
 * buttons and awake meet in answer, which saves consent and age first, calls Init second and hides
 * the panel last. The service's activated flag is the gate: once it is set, an answer only hides
 * the panel and stores nothing.
 */
#include "services/NewPPController.h"

#include <cmath>
#include <string>

#include "platform/engine/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "services/AdsInit.h"
#include "services/JsonLoader.h"
#include "state/ConfigKeys.h"
#include "state/Keys.h"

namespace game {

void NewPPController::bind(eng::Binder<NewPPController>& b) {
    b.field("json", &NewPPController::json);
    b.field("acceptButton", &NewPPController::acceptButton);
    b.field("adObject", &NewPPController::adObject);
    b.field("ageText", &NewPPController::ageText);
    b.method("AcceptPP", &NewPPController::AcceptPP);
    b.method("DeclinePP", &NewPPController::DeclinePP);
    b.method("SetAge", &NewPPController::SetAge);
    b.method("OpenPP", &NewPPController::OpenPP);
}

void NewPPController::awake() {
    adObject = eng::findObjectOfType<AdsInit>();
    eng::Log::info(std::string("1 Ad object found ") + (adObject ? "True" : "False"));
    json = eng::findObjectOfType<JsonLoader>();
    auto& settings = eng::engine().settings();
    // The default -1 marks a missing answer and must stay distinct from 0, a stored decline.
    consentAgree = settings.getInt(keys::consentAgree, -1);
    ageOfUser = settings.getInt(keys::ageOfUser, 13);
    if (consentAgree == -1) {
        consentAgree = 1;  // never answered: the panel waits for the player
        return;
    }
    // The age must be loaded by now, since AcceptPP reads it: consent 1 with age 12 returns there
    // and leaves the panel open.
    if (consentAgree > 0)
        AcceptPP();
    else
        DeclinePP();
}

void NewPPController::AcceptPP() {
    if (ageOfUser < 13) return;
    answer(1);
}

void NewPPController::DeclinePP() {
    answer(0);
}

void NewPPController::answer(int consent) {
    if (!adObject) adObject = eng::findObjectOfType<AdsInit>();
    AdsInit* service = adObject.get();
    if (!service || !service->activated) {
        auto& settings = eng::engine().settings();
        settings.setInt(keys::consentAgree, consent);
        settings.setInt(keys::ageOfUser, ageOfUser);
        settings.save();
        if (service)
            service->Init(consent, ageOfUser);
        else  // the answer is kept for the next start, which finds the service
            eng::Log::error("NewPPController: no ad service was found; ads stay uninitialised");
    }
    gameObject().setActive(false);
}

// The range is tested before the cast because converting an unrepresentable float to int is
// undefined. 12.9 becomes 12, NaN becomes 0.
void NewPPController::SetAge(float value) {
    // Truncated toward zero; a value no int can hold counts as no age at all.
    ageOfUser = std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<int>(value) : 0;
    if (ui::Text* t = ageText.get()) t->text = std::to_string(ageOfUser);
    // Only the look changes here; AcceptPP makes its own test, so the two age limits must move
    // together.
    if (ui::Image* i = acceptButton.get()) i->color = eng::Color{1, 1, 1, ageOfUser > 12 ? 1.0f : 0.5f};
}

void NewPPController::OpenPP() {
    const std::string url = eng::engine().config().getString(game::config::privacyPageUrl);
    if (url.empty()) {
        eng::Log::info("privacy page: no address is configured; nothing is opened");
        return;
    }
    eng::Platform::openURL(url);
}

}  // namespace game
