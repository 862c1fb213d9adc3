/*
 * Backs the UI tests with one call log shared by the whole process, the name bindings through
 * which events reach Probe, and builders for plain textures and for sprites cut from them.
 */
#include "UiTestSupport.h"

#include "platform/ui/Text.h"

namespace uitest {

std::vector<std::string>& calls() {
    // Built on first use and kept until exit, so entries outlive a test unless they are cleared.
    static std::vector<std::string> c;
    return c;
}

void Probe::bind(eng::Binder<Probe>& b) {
    b.field("label", &Probe::label);
    b.method("Hit", &Probe::Hit);
    b.method("Ping", &Probe::Ping);
    b.method("Got", &Probe::Got);
}

void registerTypes() {
    ui::registerTypes();
    eng::TypeRegistry::instance().add<Probe>("Probe");
}

std::shared_ptr<assets::Texture> makeTexture(const std::string& name, int w, int h) {
    auto t = std::make_shared<assets::Texture>();
    t->name = name;
    t->width = w;
    t->height = h;
    // Four bytes for each pixel, all 255, give opaque white.
    t->rgba.assign(static_cast<size_t>(w * h * 4), 255);
    return t;
}

std::shared_ptr<assets::Sprite> makeSprite(std::shared_ptr<assets::Texture> tex, int x, int y, int w, int h) {
    auto s = std::make_shared<assets::Sprite>();
    s->name = tex->name + "_sprite";
    s->texture = std::move(tex);
    s->x = x;
    s->y = y;
    s->width = w;
    s->height = h;
    return s;
}

}  // namespace uitest
