#pragma once
// The overlays' painter under render's names (see platform/paint/Painter.h).
#include "platform/paint/Painter.h"

namespace render {
using paint::Painter;
using paint::RecordingPainter;
using paint::Rect;
}  // namespace render
