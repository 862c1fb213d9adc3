#pragma once
// The UI's screen rectangle is the painter's (see platform/paint/Painter.h).
#include "platform/paint/Painter.h"

namespace ui {
using paint::Rect;
}  // namespace ui
