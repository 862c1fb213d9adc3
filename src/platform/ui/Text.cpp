/*
 * Registers Text's public fields with eng::Binder under string names, which must stay the same for
 * data that uses them.
 */
#include "platform/ui/Text.h"

namespace ui {

void Text::bind(eng::Binder<Text>& b) {
    b.field("text", &Text::text);
    b.field("fontSize", &Text::fontSize);
    b.field("color", &Text::color);
    b.field("alignment", &Text::alignment);
    b.field("richText", &Text::richText);
    b.field("fontStyle", &Text::fontStyle);
    b.field("raycastTarget", &Text::raycastTarget);
    b.field("wordWrap", &Text::wordWrap);
}

}  // namespace ui
