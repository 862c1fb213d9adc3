/*
 * Turns the scene's canvases into a flat list of things to draw and a list of hit-test rectangles.
 * Both public entry points end in walk, which takes the root canvases in sort order and gives each
 * its own Walker over one shared UiFrame. A Walker first gathers the tints that controls put on
 * their images, then descends the hierarchy, deriving each child's layout from its parent's and
 * appending as it goes. Nothing is kept between calls, so each call sees the scene as it is at
 * that moment.
 */
#include "platform/ui/UiFrame.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace ui {

namespace {

// Alpha is multiplied too: an image with alpha 0.5 under a tint with alpha 0.5 is drawn at 0.25.
eng::Color multiply(const eng::Color& a, const eng::Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Registered types, compared by their TypeInfo: the walk runs every frame over every element,
// and dynamic_cast would be most of its cost.
struct UiTypes {
    const eng::TypeInfo* image;
    const eng::TypeInfo* text;
    const eng::TypeInfo* selectable;
    const eng::TypeInfo* rect;
    // A null t matches nothing, so a type missing from the registry is skipped instead of
    // dereferenced.
    static bool is(const eng::Component& c, const eng::TypeInfo* t) { return t && c.typeInfo().isA(*t); }
};

UiTypes uiTypes() {
    auto& r = eng::TypeRegistry::instance();
    return {r.find<Image>(), r.find<Text>(), r.find<Selectable>(), r.find<RectTransform>()};
}

struct Walker {
    UiFrame& frame;
    const CanvasSpace& space;
    const UiTypes& types;
    bool withItems;
    // Has to be filled by collectTints before visit runs; it stays empty when no items are wanted.
    std::unordered_map<const Image*, eng::Color> tints;

    // Takes the first match, enabled or not. Null means the object has none, and childLayout is
    // then given that null.
    const RectTransform* rectOf(const eng::GameObject& o) const {
        for (auto& c : o.components())
            if (UiTypes::is(*c, types.rect)) return static_cast<const RectTransform*>(c.get());
        return nullptr;
    }

    void visit(eng::GameObject& obj, const ElementLayout& layout) {
        const Rect rect = toScreen(layout, space);
        for (auto& c : obj.components()) {
            // Skips this component alone; the object's children are still walked below.
            if (!c->isActiveAndEnabled()) continue;
            if (UiTypes::is(*c, types.image)) {
                auto* img = static_cast<const Image*>(c.get());
                if (withItems) {
                    auto t = tints.find(img);
                    frame.items.push_back({rect, img, nullptr,
                                           t == tints.end() ? img->color : multiply(img->color, t->second),
                                           space.scaleFactor});
                }
                // An object with such an image and a control on it is listed twice, with the same
                // rectangle.
                if (img->raycastTarget) frame.targets.push_back({rect, &obj});
            } else if (UiTypes::is(*c, types.text)) {
                auto* txt = static_cast<const Text*>(c.get());
                if (withItems) frame.items.push_back({rect, nullptr, txt, txt->color, space.scaleFactor});
                if (txt->raycastTarget) frame.targets.push_back({rect, &obj});
            } else if (UiTypes::is(*c, types.selectable)) {
                // A control is a target in its own right, with or without a picture.
                frame.targets.push_back({rect, &obj});
            }
        }
        // Children come after their parent's own entries, which puts them later in both lists and
        // so on top.
        for (eng::Transform* child : obj.transform().children()) {
            eng::GameObject& co = child->gameObject();
            if (!co.activeInHierarchy() || co.destroyPending()) continue;
            visit(co, childLayout(layout, rectOf(co), co.transform()));
        }
    }

    // Runs over the whole canvas before visit, because a control's graphic may sit on an object
    // that is drawn before the control is reached. If two controls share a graphic, the one
    // visited last sets its tint.
    void collectTints(const eng::GameObject& obj) {
        for (auto& c : obj.components())
            if (c->isActiveAndEnabled() && UiTypes::is(*c, types.selectable)) {
                auto* s = static_cast<const Selectable*>(c.get());
                if (Image* g = s->graphic()) tints[g] = s->tint();
            }
        for (eng::Transform* child : obj.transform().children())
            if (child->gameObject().activeInHierarchy()) collectTints(child->gameObject());
    }
};

UiFrame walk(eng::Engine& e, float screenWidth, float screenHeight, bool withItems) {
    UiFrame frame;
    const UiTypes types = uiTypes();
    for (Canvas* canvas : rootCanvases(e)) {
        const CanvasSpace space = canvasSpace(canvas, screenWidth, screenHeight);
        Walker w{frame, space, types, withItems, {}};
        if (withItems) w.collectTints(canvas->gameObject());
        w.visit(canvas->gameObject(), rootLayout(space));
    }
    return frame;
}

}  // namespace

std::vector<Canvas*> rootCanvases(eng::Engine& e) {
    std::vector<Canvas*> out;
    for (Canvas* c : Gui::of(e).canvases())
        if (c->isActiveAndEnabled() && !c->gameObject().destroyPending() && c->isRootCanvas())
            out.push_back(c);
    // The sort must be stable, or canvases with equal sortOrder could swap places.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

UiFrame buildFrame(eng::Engine& e, float screenWidth, float screenHeight) {
    return walk(e, screenWidth, screenHeight, true);
}

UiFrame buildFrame(eng::Engine& e) {
    const Gui& gui = Gui::of(e);
    return buildFrame(e, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
}

// Skips the tints and draw items but takes the same path through the scene, so the targets match
// those of buildFrame for this screen size.
std::vector<HitTarget> hitTargets(eng::Engine& e) {
    const Gui& gui = Gui::of(e);
    return walk(e, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()), false)
        .targets;
}

}  // namespace ui
