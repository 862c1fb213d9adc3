/*
 * Turns a selector string into one object by narrowing a list. The whole string is tried as a
 * plain path first; only when that finds nothing is a trailing bracket split off and parsed into
 * terms. The path part then yields its matches in scene order, the filters remove some, "nearest"
 * may reorder the rest, and the index picks from what remains. No state is kept between calls, so
 * each call sees the scene as it is then.
 */
#include "app/Selector.h"

#include <algorithm>
#include <charconv>

#include "creatures/DamageManager.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/FirstPersonController.h"

namespace app {

namespace {

// The defaults describe an empty bracket: no filter, scene order, first match. Repeated types and
// tags add up, while a repeated number overwrites the one before it.
struct Terms {
    int index = 0;
    bool alive = false;
    bool nearest = false;
    std::vector<const eng::TypeInfo*> types;
    std::vector<std::string> tags;
};

// On false, `t` may be partly filled, so callers must drop it. Example: in "alive, 2" the first
// term spans 0 to 5, the separators are skipped up to 7, and "2" becomes the index.
bool parseTerms(std::string_view list, Terms& t, std::string& failure) {
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == ',')) ++i;
        size_t end = i;
        while (end < list.size() && list[end] != ' ' && list[end] != ',') ++end;
        // Only separators were left. Stopping here also keeps term[0] below from reading an empty
        // term.
        if (end == i) break;
        const std::string_view term = list.substr(i, end - i);
        i = end;
        if (term == "alive") {
            t.alive = true;
        } else if (term == "nearest") {
            t.nearest = true;
        } else if (term[0] == '#') {
            if (term.size() == 1) return failure = "\"#\" needs a tag after it", false;
            t.tags.emplace_back(term.substr(1));
        } else if (term[0] >= '0' && term[0] <= '9') {
            int n = 0;
            auto [p, ec] = std::from_chars(term.data(), term.data() + term.size(), n);
            // The pointer test rejects digits followed by other characters, such as "2nd"; a
            // number too large for int fails through ec.
            if (ec != std::errc() || p != term.data() + term.size())
                return failure = "\"" + std::string(term) + "\" is not a whole number", false;
            t.index = n;
        } else {
            const eng::TypeInfo* type = eng::TypeRegistry::instance().find(term);
            if (!type)
                return failure = "\"" + std::string(term) +
                                 "\" is neither a number, alive, nearest, #tag nor a component type",
                       false;
            t.types.push_back(type);
        }
    }
    return true;
}

bool hasType(eng::GameObject& o, const eng::TypeInfo& t) {
    return eng::firstComponentOf(&o, [&t](eng::Component* c) { return c->typeInfo().isA(t); }) != nullptr;
}

// Every object at the path, in scene order: each root of that name, then each child of that name
// below every match so far.
std::vector<eng::GameObject*> atPath(eng::Engine& engine, std::string_view path) {
    // For "Levels/Level2", the first slash is at 6, so roots named "Levels" are collected; the
    // next name starts at 7 and runs to the end because no further slash is found.
    std::vector<eng::GameObject*> found;
    if (path.empty()) {
        // With no path, nested objects count as well as roots; null entries in the engine's list
        // are skipped.
        for (eng::GameObject* o : engine.objects())
            if (o) found.push_back(o);
        return found;
    }
    size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (eng::GameObject* o : engine.objects())
        if (o && !o->transform().parent() && o->name() == rootName) found.push_back(o);
    while (slash != std::string_view::npos && !found.empty()) {
        const size_t start = slash + 1;
        slash = path.find('/', start);
        const std::string_view name =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // Matches are built in a separate list because `found` is still being walked. Children
        // follow their parent's order, which keeps the index meaningful.
        std::vector<eng::GameObject*> next;
        for (eng::GameObject* parent : found)
            for (eng::Transform* c : parent->transform().children())
                if (c->gameObject().name() == name) next.push_back(&c->gameObject());
        found.swap(next);
    }
    return found;
}

}  // namespace

bool isAlive(eng::GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    // An object without a DamageManager has nothing to be dead by, so being active is enough.
    auto* dm = object.getComponent<game::DamageManager>();
    return !dm || !dm->isDead();
}

eng::vec3 playerPosition(eng::Engine& engine) {
    if (kits::FirstPersonController* fpc = kits::FirstPersonController::instance.get())
        return fpc->transform().position();
    for (eng::GameObject* o : engine.findGameObjectsWithTag("Player")) return o->transform().position();
    return eng::vec3(0.0f);
}

eng::GameObject* selectObject(eng::Engine& engine, std::string_view selector, std::string& failure) {
    // A literal name with brackets in it still names itself.
    if (eng::GameObject* o = engine.findByPath(selector)) return o;
    const size_t open = selector.find('[');
    // An empty selector has no bracket, so back() is not reached. Past this test "]" lies after
    // "[", so the length computed below cannot go under zero.
    if (open == std::string_view::npos || selector.back() != ']') {
        failure = "no object at \"" + std::string(selector) + "\"";
        return nullptr;
    }
    Terms terms;
    if (!parseTerms(selector.substr(open + 1, selector.size() - open - 2), terms, failure)) return nullptr;
    std::string_view path = selector.substr(0, open);
    std::vector<eng::GameObject*> found = atPath(engine, path);
    // An object must pass each term given: two types need both components, and two different tags
    // leave nothing.
    std::erase_if(found, [&](eng::GameObject* o) {
        if (terms.alive && !isAlive(*o)) return true;
        for (const eng::TypeInfo* t : terms.types)
            if (!hasType(*o, *t)) return true;
        for (const std::string& tag : terms.tags)
            if (o->tag() != tag) return true;
        return false;
    });
    if (terms.nearest) {
        const eng::vec3 from = playerPosition(engine);
        // Sorting comes after the filters and before the index, so "[#Enemy nearest 1]" is the
        // second closest enemy. The sort is stable: equal distances stay in scene order.
        std::stable_sort(found.begin(), found.end(), [&from](eng::GameObject* a, eng::GameObject* b) {
            return glm::length(a->transform().position() - from) <
                   glm::length(b->transform().position() - from);
        });
    }
    // The index cannot be negative, since a term starting with "-" is looked up as a type. The
    // count reported is the one after filtering.
    if (static_cast<size_t>(terms.index) >= found.size()) {
        failure = "\"" + std::string(selector) + "\" matches " + std::to_string(found.size()) + " object(s)";
        return nullptr;
    }
    return found[static_cast<size_t>(terms.index)];
}

}  // namespace app
