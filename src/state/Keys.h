#pragma once
// Every key of the settings store the game uses. Composed keys are plain concatenations with
// decimal numbers: Gun3, Gun3gunSkin1, Chapter1.
#include <string>

namespace game::keys {

inline constexpr const char* Cash = "Cash";
inline constexpr const char* SelectedLevel = "SelectedLevel";
inline constexpr const char* UnlockedLevel = "UnlockedLevel";
inline constexpr const char* Sensitivity = "Sensitivity";
inline constexpr const char* consentAgree = "consentAgree";
inline constexpr const char* ageOfUser = "ageOfUser";
inline constexpr const char* allunlocked = "allunlocked";
inline constexpr const char* removeads = "removeads";
inline constexpr const char* UnlockedLevel_SandStorm = "UnlockedLevel_SandStorm";
inline constexpr const char* UnlockedLevel_Scifi = "UnlockedLevel_Scifi";
inline constexpr const char* UnlockedLevel_Zombie = "UnlockedLevel_Zombie";
inline constexpr const char* UnlockedLevel_Snow = "UnlockedLevel_Snow";
inline constexpr const char* UnlockedLevel_City = "UnlockedLevel_City";
inline constexpr const char* UnlockedWave = "UnlockedWave";
inline constexpr const char* Nos = "Nos";
// Player preferences, 1 on and 0 off: the hit markers, and the first mission's hint line (which
// also stops for good once its steps are done: HintsDone).
inline constexpr const char* HitMarkers = "HitMarkers";
inline constexpr const char* ShowHints = "ShowHints";
inline constexpr const char* HintsDone = "HintsDone";
// The settings screen's preferences (GameSettings.h holds their defaults and ranges): the look
// while aiming as a share of the look sensitivity, the inverted look (1 on), the field of view in
// degrees, the volumes 0..1, the graphics quality (0 low, 1 medium, 2 high), the frame-rate cap
// (0 none), the text size as a scale, the bullet cam and the touch aim assist (1 on).
inline constexpr const char* AimSensitivity = "AimSensitivity";
inline constexpr const char* InvertY = "InvertY";
inline constexpr const char* FieldOfView = "FieldOfView";
inline constexpr const char* MasterVolume = "MasterVolume";
inline constexpr const char* EffectsVolume = "EffectsVolume";
inline constexpr const char* MusicVolume = "MusicVolume";
inline constexpr const char* GraphicsQuality = "GraphicsQuality";
inline constexpr const char* FrameRateCap = "FrameRateCap";
inline constexpr const char* TextSize = "TextSize";
inline constexpr const char* BulletCam = "BulletCam";
inline constexpr const char* AimAssist = "AimAssist";
// The rewarded-ad ledger (RewardLedger.h): the last reward numbered, the last one paid, and the one
// recorded but perhaps not yet paid, with its cash and what it was.
inline constexpr const char* RewardLast = "RewardLast";
inline constexpr const char* RewardPaid = "RewardPaid";
inline constexpr const char* RewardPending = "RewardPending";
inline constexpr const char* RewardPendingCash = "RewardPendingCash";
inline constexpr const char* RewardPendingWhat = "RewardPendingWhat";

inline std::string gun(int gun) {
    return "Gun" + std::to_string(gun);
}
inline std::string gunSkin(int gun, int skin) {
    return "Gun" + std::to_string(gun) + "gunSkin" + std::to_string(skin);
}
inline std::string chapter(int chapter) {
    return "Chapter" + std::to_string(chapter);
}

}  // namespace game::keys
