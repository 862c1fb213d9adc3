#pragma once
// Shows its targets (the rate and more-games controls) only while the installation names a store
// page ("store.pageUrl"): with none set, which is the default, they would open nothing. Put it on
// an object that is shown whenever the targets could be, such as their panel or dialog.
#include <vector>

#include "platform/engine/Engine.h"

namespace game {

class StoreLinks : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> targets;

    static void bind(eng::Binder<StoreLinks>& b);
    void onEnable() override;
    void update() override;

private:
    void apply();
};

}  // namespace game
