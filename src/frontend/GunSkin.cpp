/*
 * Binds a gun's skin record, whose parallel lists must stay in the same order.
 */
#include "frontend/GunSkin.h"

namespace game {

void GunSkin::bind(eng::RecordBinder<GunSkin>& b) {
    b.field("GunTexture", &GunSkin::GunTexture);
    b.field("Skins", &GunSkin::Skins);
    b.field("skinPrice", &GunSkin::skinPrice);
    b.field("SkinName", &GunSkin::SkinName);
}

}  // namespace game
