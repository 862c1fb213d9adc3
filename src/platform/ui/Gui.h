#pragma once
// The immediate-mode label layer. Components draw from onGUI():
//
//   void ScoreManager::onGUI() {
//       ui::Gui& gui = ui::Gui::current();
//       if (skin) gui.setSkin(skin);
//       gui.skin().label.fontSize = 35;            // changes the skin itself: it stays so
//       gui.label({20, 20, 300, 40}, "SCORE 10");
//   }
//
// Every label() records a command with the style in effect at that moment; the window draws the
// commands after the canvases, tests read them. A pass starts with beginPass(), which empties the
// list and makes the default skin current again: drivers call ui::runGuiPass(engine) rather than
// engine.guiPass(). Rectangles are pixels from the top-left of the screen.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GuiSkin.h"
#include "platform/ui/Rect.h"

namespace ui {

struct GuiLabel {
    Rect rect;
    std::string text;
    int fontSize = 14;
    eng::Color color;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = true;
    bool richText = false;
};

class Gui : public eng::Subsystem {
public:
    Gui();
    static Gui& of(eng::Engine& e) { return e.system<Gui>(); }
    static Gui& current() { return of(eng::engine()); }

    // ---- skins ----
    GuiSkin& skin() { return current_ ? *current_ : *default_; }
    // Makes `s` the current skin until the end of the pass; null brings back the default skin.
    void setSkin(std::shared_ptr<GuiSkin> s) { current_ = std::move(s); }
    GuiSkin& defaultSkin() { return *default_; }
    // assets/skins/<name>.json, loaded once per engine.
    std::shared_ptr<GuiSkin> loadSkin(const std::string& name, std::string& err);

    // ---- labels ----
    void label(const Rect& r, std::string_view text) { label(r, text, skin().label); }
    void label(const Rect& r, std::string_view text, const GuiStyle& style);
    const std::vector<GuiLabel>& labels() const { return labels_; }
    void beginPass();

    // ---- the screen ----
    // Headless the screen is 1920 x 1080; the window sets its drawable size.
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    void setScreenSize(int width, int height);

    // ---- the canvases ----
    // Enabled canvases, in the order they were switched on (equal sort orders draw in it).
    std::vector<Canvas*> canvases() const;
    void canvasEnabled(Canvas& c);
    void canvasDisabled(Canvas& c);

    void beginFrame(eng::Engine&) override;

private:
    std::vector<eng::Ref<Canvas>> canvases_;
    std::shared_ptr<GuiSkin> default_;
    std::shared_ptr<GuiSkin> current_;
    std::vector<GuiLabel> labels_;
    std::unordered_map<std::string, std::shared_ptr<GuiSkin>> skins_;
    int width_ = 1920;
    int height_ = 1080;
};

// One GUI pass: beginPass, then every started component's onGUI.
void runGuiPass(eng::Engine& e);
// Runs a pass and returns its labels (tests, scenario checks).
std::vector<GuiLabel> guiLabels(eng::Engine& e);

// The screen of the live engine, in pixels.
int screenWidth();
int screenHeight();

}  // namespace ui
