#pragma once
// The skins of one gun, indexed by gun number. A skin is applied by setting "_MainTex" of the
// material that the gun's renderer shares, so it shows on every model using that material.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"
#include "platform/render/MeshRenderer.h"

namespace game {

struct GunSkin {
    eng::Ref<render::MeshRenderer> GunTexture;            // the gun model's renderer
    std::vector<std::shared_ptr<assets::Texture>> Skins;  // by skin number (three: 0 to 2)
    std::vector<int> skinPrice;                           // by skin number, in cash
    std::vector<std::string> SkinName;                    // by skin number: the buttons' labels

    static void bind(eng::RecordBinder<GunSkin>& b);
};

}  // namespace game
