#pragma once
// A full-screen overlay drawn while the component is active and enabled: a colour, or a texture
// or sprite stretched over the screen and tinted by the colour. The blood overlay is one (its
// object is switched on when a charging animal reaches the player); a fader or an ad cover can
// use one too, or hook its own drawing into RenderWorld::addOverlay.
#include <memory>

#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"
#include "platform/render/Painter.h"

namespace render {

class ScreenTint : public eng::Component {
public:
    eng::Color color{0.55f, 0.0f, 0.0f, 0.45f};  // the alpha is the overlay's opacity
    std::shared_ptr<assets::Texture> texture;    // optional
    std::shared_ptr<assets::Sprite> sprite;      // optional; wins over texture
    bool overUI = false;                         // false: under the UI canvases
    int order = 0;                               // among overlays of the same layer

    static void bind(eng::Binder<ScreenTint>& b);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void draw(Painter& painter) const;
    uint64_t sequence() const { return sequence_; }

private:
    uint64_t sequence_ = 0;
};

}  // namespace render
