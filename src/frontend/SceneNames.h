#pragma once
// The scene names the game's code loads. A scene of that name must be in the game's scene folder.
namespace game::scenes {

inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* GamePlaySandStorm = "GamePlay SandStorm";
inline constexpr const char* GamePlay_1 = "GamePlay_1";
inline constexpr const char* GamePlay_2 = "GamePlay_2";
inline constexpr const char* GamePlay_3 = "GamePlay_3";

}  // namespace game::scenes
