/*
 * Holds the state behind immediate-mode labels: the recorded labels, the current skin, the loaded
 * skins, the enabled canvases and the screen size. A pass first clears the labels and the skin
 * choice, then the components' callbacks append labels, which stay readable until the next pass or
 * frame begins. Loaded skins outlive passes and are shared by name.
 */
#include "platform/ui/Gui.h"

#include <algorithm>
#include <exception>

#include "platform/engine/FileText.h"

namespace ui {

Gui::Gui() : default_(std::make_shared<GuiSkin>()) {
    default_->name = "Default";
}

// Text and style are copied at the call, so changing the skin afterwards affects later labels
// only.
void Gui::label(const Rect& r, std::string_view text, const GuiStyle& style) {
    GuiLabel l;
    l.rect = r;
    l.text = std::string(text);
    l.fontSize = style.fontSize;
    l.color = style.normal.textColor;
    l.alignment = style.alignment;
    l.fontStyle = style.fontStyle;
    l.wordWrap = style.wordWrap;
    l.richText = style.richText;
    labels_.push_back(std::move(l));
}

void Gui::beginPass() {
    labels_.clear();
    // Only the choice of skin is dropped; changes made inside a skin remain.
    current_.reset();
}

// A frame's labels belong to that frame: a driver that forgets beginPass still never piles up
// labels from frame to frame.
void Gui::beginFrame(eng::Engine&) {
    beginPass();
}

// Sizes of zero or less become 1, which keeps the layout arithmetic away from an empty screen.
void Gui::setScreenSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

// Returns null with `err` set on failure. Failures are not remembered, so asking again reads the
// file again.
std::shared_ptr<GuiSkin> Gui::loadSkin(const std::string& name, std::string& err) {
    if (auto it = skins_.find(name); it != skins_.end()) return it->second;
    // Names come from scene files: keep them inside the skins folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos) {
        err = "bad GUI skin name \"" + name + "\"";
        return nullptr;
    }
    const auto path = eng::engine().options().assetsDir / "skins" / (name + ".json");
    std::string text, why;
    const eng::FileRead read = eng::readTextFile(path, text, why);
    if (read == eng::FileRead::Missing) {
        err = "no GUI skin \"" + name + "\" (" + path.string() + ")";
        return nullptr;
    }
    auto skin = std::make_shared<GuiSkin>();
    eng::Json j;
    eng::LoadContext ctx;  // strict: a misspelt style key is an error, as in scene files
    // Parsing runs only after a successful read, so `why` keeps the reason of the step that
    // failed.
    bool ok = read == eng::FileRead::Ok && eng::parseJsonText(text, j, why);
    if (ok) {
        // An exception while reading fields becomes an error text, so a bad skin file fails like
        // any other load.
        try {
            ok = eng::FieldTraits<GuiSkin>::read(j, *skin, ctx, why);
        } catch (const std::exception& e) {
            why = eng::jsonErrorText(e);
            ok = false;
        }
    }
    if (!ok) {
        if (why.starts_with("not valid JSON")) why = "malformed JSON";
        err = "GUI skin \"" + name + "\" (" + path.string() + "): " + why;
        return nullptr;
    }
    skin->name = name;
    // Stored only once fully read, so a half-filled skin is never handed out.
    skins_[name] = skin;
    return skin;
}

std::vector<Canvas*> Gui::canvases() const {
    std::vector<Canvas*> out;
    out.reserve(canvases_.size());
    for (const auto& r : canvases_)
        if (Canvas* c = r.get()) out.push_back(c);
    return out;
}

// Removing the canvas first keeps it from being listed twice and moves a re-enabled one to the end
// of the order.
void Gui::canvasEnabled(Canvas& c) {
    canvasDisabled(c);
    canvases_.emplace_back(&c);
}

void Gui::canvasDisabled(Canvas& c) {
    // Destroyed canvases read as empty and go too.
    std::erase_if(canvases_, [&](const eng::Ref<Canvas>& r) { return !r || r.get() == &c; });
}

void runGuiPass(eng::Engine& e) {
    Gui::of(e).beginPass();
    e.guiPass();
}

// Returns a copy, which later passes don't change.
std::vector<GuiLabel> guiLabels(eng::Engine& e) {
    runGuiPass(e);
    return Gui::of(e).labels();
}

int screenWidth() {
    return Gui::current().screenWidth();
}
int screenHeight() {
    return Gui::current().screenHeight();
}

}  // namespace ui
