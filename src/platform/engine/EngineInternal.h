#pragma once
// Shared by the Engine's own source files only.

namespace eng::detail {

// The scene handle of objects that survive scene changes (dontDestroyOnLoad).
inline constexpr int kPersistentScene = 1;

}  // namespace eng::detail
