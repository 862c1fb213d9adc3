/*
 * Either reading is enough; a negative axis alone never counts as pressed.
 */
#include "platform/kits/VirtualInput.h"

namespace kits {

bool virtualPressed(const eng::Input& input, std::string_view name) {
    return input.getButton(name) || input.getAxis(name) > kAxisPressThreshold;
}

}  // namespace kits
