#pragma once
// Whether the player's weapons hold still: while game time stands still (the pause and every
// end of a mission), while a dialog to click is shown (render::CursorRelease) and while a
// full-screen ad is up. A trigger pulled meanwhile is spent: it fires nothing, then or later.
namespace kits {

bool weaponsHeld();

}  // namespace kits
