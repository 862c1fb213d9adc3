/*
 * Enters the UI component types in the engine's registry under their names. The frame walk looks
 * its types up there, so it recognises elements once this has run.
 */
#include "platform/engine/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ui {

void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<Text>("Text");
    r.add<RectTransform>("RectTransform");
    r.add<Canvas>("Canvas");
    r.add<Image>("Image");
    r.add<Selectable>("Selectable");  // before the controls that inherit its fields
    r.add<Button>("Button");
    r.add<Slider>("Slider");
}

}  // namespace ui
