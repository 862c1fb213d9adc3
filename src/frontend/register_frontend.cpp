/*
 * Adds the front end's component types to the type registry, after the ui, render and tween types
 * that its scenes are also built from.
 */
#include "frontend/register_frontend.h"

#include "frontend/GunSelection.h"
#include "frontend/GunSkins.h"
#include "frontend/Level_Selection.h"
#include "frontend/MainMenus.h"
#include "frontend/PanelSwitcher.h"
#include "frontend/SettingsScreen.h"
#include "frontend/StoreLinks.h"
#include "platform/render/RenderComponents.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace game {

void registerFrontend() {
    // The front-end scenes are made of these: panels, gun models and cameras, level-button tweens.
    ui::registerTypes();
    render::registerTypes();
    tween::registerTypes();
    auto& r = eng::TypeRegistry::instance();
    // Scene data refers to a type by this string, as a button's onClick does with "PanelSwitcher",
    // so a changed name must be changed in the scenes too.
    r.add<PanelSwitcher>("PanelSwitcher");
    r.add<MainMenus>("MainMenus");
    r.add<Level_Selection>("Level_Selection");
    r.add<GunSelection>("GunSelection");
    r.add<GunSkins>("GunSkins");
    r.add<StoreLinks>("StoreLinks");
    r.add<SettingsScreen>("SettingsScreen");
}

}  // namespace game
