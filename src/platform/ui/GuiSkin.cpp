/*
 * Maps the JSON keys of a label skin to fields, nested as skin, style and state, and passes loads
 * by name on to Gui, whose cache makes equal names share one instance.
 */
#include "platform/ui/GuiSkin.h"

#include "platform/ui/Gui.h"

namespace ui {

void GuiStyleState::bind(eng::RecordBinder<GuiStyleState>& b) {
    b.field("textColor", &GuiStyleState::textColor);
}

void GuiStyle::bind(eng::RecordBinder<GuiStyle>& b) {
    b.field("fontSize", &GuiStyle::fontSize);
    b.field("normal", &GuiStyle::normal);
    b.field("alignment", &GuiStyle::alignment);
    b.field("fontStyle", &GuiStyle::fontStyle);
    b.field("wordWrap", &GuiStyle::wordWrap);
    b.field("richText", &GuiStyle::richText);
}

// The skin's name is not a key: loadSkin sets it from the requested name.
void GuiSkin::bind(eng::RecordBinder<GuiSkin>& b) {
    b.field("label", &GuiSkin::label);
}

}  // namespace ui

std::shared_ptr<ui::GuiSkin> eng::AssetTraits<ui::GuiSkin>::load(const std::string& name, std::string& err) {
    // Gui::current() needs a live engine, so a load without one ends here as an ordinary error.
    if (!eng::Engine::exists()) {
        err = "GUI skins are loaded through a running engine";
        return nullptr;
    }
    return ui::Gui::current().loadSkin(name, err);
}
