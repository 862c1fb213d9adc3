#pragma once
// Draws the user interface through Dear ImGui draw lists: every active canvas's images and texts
// in drawing order (see UiFrame.h), then this frame's immediate-mode labels on top. The window
// calls it once per frame inside its ImGui frame, after ui::runGuiPass; no window or GL state is
// touched here.
#include <functional>

#include <imgui.h>

#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"

namespace ui {

struct DrawTarget {
    ImDrawList* drawList = nullptr;  // e.g. ImGui::GetBackgroundDrawList()
    // The GPU copy of a texture; null draws the picture as a plain rectangle of its colour.
    std::function<ImTextureID(const assets::Texture&)> textureId;
    ImFont* font = nullptr;  // null: ImGui's current font
    // The drawable size in pixels; it becomes the UI's screen size (layout and hit tests).
    int screenWidth = 0;
    int screenHeight = 0;
};

void draw(eng::Engine& e, const DrawTarget& target);

}  // namespace ui
