#include "platform/kits/VirtualInput.h"

namespace kits {

bool virtualPressed(const eng::Input& input, std::string_view name) {
    return input.getButton(name) || input.getAxis(name) > kAxisPressThreshold;
}

bool virtualPressed(std::string_view name) {
    return virtualPressed(eng::engine().input(), name);
}

}  // namespace kits
