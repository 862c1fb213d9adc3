/*
 * Finds a control by its path, checks that a player could use it, then acts on it and reports
 * success. The lookups form a chain: activeObject() finds the object, usable() adds the component
 * checks, and click(), tap() and setSlider() act on the result. The first check that fails writes
 * the reason and ends the call. textAt() stands outside the chain and reads text whether or not
 * the object is active.
 */
#include "platform/ui/Testing.h"

#include "platform/ui/Button.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ui {

namespace {

// Always returns false, so callers can report and return in one statement; those that return a
// pointer follow it with a comma and nullptr.
bool fail(std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return false;
}

// The object at `path` when it is there and active.
eng::GameObject* activeObject(eng::Engine& e, const std::string& path, std::string* reason) {
    eng::GameObject* o = e.findByPath(path);
    if (!o) return fail(reason, "no object at \"" + path + "\""), nullptr;
    if (!o->activeInHierarchy()) {
        // The walk runs up to the root without stopping, so `off` ends as the topmost switched-off
        // object. If the object itself is the only one switched off, the extra note is left out.
        const eng::GameObject* off = o;
        for (const eng::GameObject* p = o; p; p = p->parentObject())
            if (!p->activeSelf()) off = p;
        std::string why = "\"" + path + "\" is not active";
        if (off != o) why += " (\"" + e.pathOf(*off) + "\" is switched off)";
        return fail(reason, why), nullptr;
    }
    return o;
}

// T must offer enabled() and a public `interactable`, as Button and Slider do.
template <class T>
T* usable(eng::Engine& e, const std::string& path, const char* what, std::string* reason) {
    eng::GameObject* o = activeObject(e, path, reason);
    if (!o) return nullptr;
    T* c = o->getComponent<T>();
    if (!c) return fail(reason, "\"" + path + "\" has no " + what), nullptr;
    if (!c->enabled())
        return fail(reason, std::string("the ") + what + " of \"" + path + "\" is disabled"), nullptr;
    if (!c->interactable)
        return fail(reason, std::string("the ") + what + " of \"" + path + "\" is not interactable"), nullptr;
    return c;
}

}  // namespace

bool click(eng::Engine& e, const std::string& path, std::string* reason) {
    Button* b = usable<Button>(e, path, "Button", reason);
    if (!b) return false;
    if (!b->press()) return fail(reason, "the Button of \"" + path + "\" did not click");
    return true;
}

bool tap(eng::Engine& e, const std::string& path, std::string* reason) {
    Button* b = usable<Button>(e, path, "Button", reason);
    if (!b) return false;
    const eng::vec2 at = screenRectOf(b->gameObject()).center();
    // Hit testing comes before any press, so a covered control gets a reason naming what covers it
    // and receives no pointer events.
    const HitResult hit = raycast(e, at);
    if (hit.handler != b) {
        std::string where = "(" + std::to_string(static_cast<int>(at.x)) + ", " +
                            std::to_string(static_cast<int>(at.y)) + ")";
        if (!hit.object) return fail(reason, "nothing of a canvas at \"" + path + "\" " + where);
        return fail(reason, "\"" + path + "\" is covered by \"" + e.pathOf(*hit.object) + "\" at " + where);
    }
    PointerInput& pointer = PointerInput::of(e);
    // Down and up use the same point, so the pointer does not move between them.
    pointer.down(e, at);
    if (!pointer.up(e, at)) return fail(reason, "the tap on \"" + path + "\" did not click");
    return true;
}

bool setSlider(eng::Engine& e, const std::string& path, float value, std::string* reason) {
    Slider* s = usable<Slider>(e, path, "Slider", reason);
    if (!s) return false;
    // The slider constrains the value itself, so a number outside its range still returns true.
    s->setValue(value);
    return true;
}

std::optional<std::string> textAt(eng::Engine& e, const std::string& path) {
    eng::GameObject* o = e.findByPath(path);
    if (!o) return std::nullopt;
    // The object's own Text wins over one below it.
    if (Text* t = o->getComponent<Text>()) return t->text;
    if (Text* t = o->getComponentInChildren<Text>(true)) return t->text;
    return std::nullopt;
}

}  // namespace ui
