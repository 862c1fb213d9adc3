#pragma once
// Draws the user interface through a painter: every active canvas's images and texts in drawing
// order (see UiFrame.h), then this frame's immediate-mode labels on top. The window calls it once
// per frame with its painter, after ui::runGuiPass; headless, a paint::RecordingPainter keeps
// what would be drawn.
#include "platform/engine/Engine.h"
#include "platform/paint/Painter.h"

namespace ui {

// The painter's size (the drawable size in pixels) becomes the UI's screen size (layout and hit
// tests).
void draw(eng::Engine& e, paint::Painter& painter);

}  // namespace ui
