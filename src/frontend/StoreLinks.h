#pragma once
// Shows its targets (the rate and more-games controls) only while the installation names a store
// page ("store.pageUrl"): with none set, which is the default, they would open nothing. Put it on
// an object that is shown whenever the targets could be, such as their panel or dialog.
//
// A dialog that would keep a hole where its hidden targets stood closes it: with `gap` set, the
// `panel` loses that much height and the controls `above` and `below` the targets' row move
// together by half of it each, while the targets are hidden.
#include <vector>

#include "platform/engine/Engine.h"

namespace ui {
class RectTransform;
}

namespace game {

class StoreLinks : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> targets;
    eng::Ref<ui::RectTransform> panel;               // shrinks by `gap` while the targets are hidden
    float gap = 0.0f;                                // canvas units; 0 leaves the layout alone
    std::vector<eng::Ref<ui::RectTransform>> above;  // move down by gap / 2
    std::vector<eng::Ref<ui::RectTransform>> below;  // move up by gap / 2

    static void bind(eng::Binder<StoreLinks>& b);
    void onEnable() override;
    void update() override;

private:
    void apply();
    void layOut(bool shown);

    int laidOut_ = -1;  // the targets' state the layout was last set for (-1: not yet)
    float panelHeight_ = 0.0f;
    std::vector<float> aboveY_, belowY_;
};

}  // namespace game
