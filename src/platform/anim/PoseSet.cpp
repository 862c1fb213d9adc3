/*
 * Turns a poses JSON document into a PoseSet and answers lookups on it. The sections are read in a
 * fixed order, limb groups, then shared states, then models, because states name groups, and
 * models name groups and start from the shared states. A failed check throws a CheckError out of
 * the nested readers, and fromJson turns it into one error text, so a half-filled set never
 * reaches the caller. heldAt, findModel and gait work later on the finished data.
 */
#include "platform/anim/PoseSet.h"

#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "platform/anim/JsonCheck.h"

namespace anim {

using namespace detail;

namespace {

// An absent optional member yields a shared static empty object, so callers can loop over the
// result without a test and the reference stays valid after return. A member that is present but
// not an object fails even when it is optional.
const Json& objectMember(const Json& obj, std::string_view key, const std::string& where, bool required) {
    static const Json empty = Json::object();
    const Json* v = find(obj, key);
    if (!v) {
        if (required) fail(member(where, key), "is missing");
        return empty;
    }
    if (!v->is_object()) fail(member(where, key), "must be an object");
    return *v;
}

// Default stream formatting keeps limits short in messages: 90 prints as "90", where
// std::to_string would give "90.000000".
std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Both limits are allowed values. The fallback comes back unchecked; readers that overlay settings
// pass the current value, so an absent key leaves it alone.
float numberIn(const Json& obj, std::string_view key, const std::string& where, float lo, float hi,
               float fallback) {
    std::optional<float> f = optionalNumber(obj, key, where);
    if (!f) return fallback;
    if (*f < lo || *f > hi) fail(member(where, key), "must be between " + number(lo) + " and " + number(hi));
    return *f;
}

int strides(const Json& j, const std::string& where, int fallback) {
    if (std::optional<int> s = optionalInteger(j, "strides", where)) {
        if (*s < 1 || *s > 16) fail(member(where, "strides"), "must be a whole number from 1 to 16");
        return *s;
    }
    return fallback;
}

void readMotion(const Json& j, const std::string& where, GroupMotion& m) {
    requireObject(j, where, {"swing", "strides", "keys"});
    m.swing = numberIn(j, "swing", where, 0, 90, m.swing);
    m.strides = strides(j, where, m.strides);
    // A "keys" member replaces the inherited list as a whole, since mixing two lists could break
    // the rising order heldAt walks by. An empty array therefore clears the held angle back to 0,
    // while an absent member keeps the old keys.
    if (find(j, "keys")) {
        const Json& keys = arrayMember(j, "keys", where, true);
        m.keys.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string at = element(member(where, "keys"), i);
            if (!keys[i].is_array() || keys[i].size() != 2 || !keys[i][0].is_number() || !keys[i][1].is_number())
                fail(at, "must be [fraction of the clip, degrees]");
            const double t = keys[i][0].get<double>(), a = keys[i][1].get<double>();
            // Written as a negated range so that NaN fails too; "t < 0 || t > 1" would let it
            // through.
            if (!(t >= 0 && t <= 1)) fail(at, "the fraction must be between 0 and 1");
            if (!(a >= -180 && a <= 180)) fail(at, "the angle must be between -180 and 180");
            if (!m.keys.empty() && t <= m.keys.back().x) fail(at, "keys must come in rising order of the fraction");
            m.keys.emplace_back(static_cast<float>(t), static_cast<float>(a));
        }
    }
}

// Reads the fields `j` names over `g`, so that a model can change one field of a shared state.
void readGait(const Json& j, const std::string& where, Gait& g, const std::vector<LimbGroup>& groups) {
    requireObject(j, where, {"swing", "strides", "bounce", "fall", "sink", "limbs"});
    g.swing = numberIn(j, "swing", where, 0, 90, g.swing);
    g.bounce = numberIn(j, "bounce", where, 0, 1, g.bounce);
    g.fall = numberIn(j, "fall", where, -180, 180, g.fall);
    g.sink = numberIn(j, "sink", where, 0, 10, g.sink);
    g.strides = strides(j, where, g.strides);
    const Json& limbs = objectMember(j, "limbs", where, false);
    for (auto it = limbs.begin(); it != limbs.end(); ++it) {
        const std::string at = member(member(where, "limbs"), it.key());
        int found = -1;
        for (size_t k = 0; k < groups.size(); ++k)
            if (groups[k].name == it.key()) found = static_cast<int>(k);
        if (found < 0) fail(at, "\"" + it.key() + "\" is not a declared limb group");
        GroupMotion* m = nullptr;
        for (GroupMotion& own : g.groups)
            if (own.group == found) m = &own;
        // An inherited entry for this group is edited in place, so there is one entry per group
        // and motionOf finds it. A new entry starts from the GroupMotion defaults, not from the
        // gait's own numbers: in a state with swing 22, a limb that names only "keys" swings 0
        // degrees about its held angle.
        if (!m) {
            m = &g.groups.emplace_back();
            m->group = found;
        }
        readMotion(*it, at, *m);
    }
}

std::vector<std::string> names(const Json& obj, std::string_view key, const std::string& where) {
    const Json& a = arrayMember(obj, key, where, true);
    if (a.empty()) fail(member(where, key), "must name at least one");
    std::vector<std::string> out;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string at = element(member(where, key), i);
        if (!a[i].is_string() || a[i].get<std::string>().empty()) fail(at, "must be a non-empty string");
        out.push_back(a[i].get<std::string>());
    }
    return out;
}

LimbGroup readGroup(const Json& j, const std::string& where) {
    requireObject(j, where, {"name", "parts", "phases", "axis", "swing", "pivot"});
    LimbGroup g;
    g.name = requireName(j, "name", where);
    g.prefixes = names(j, "parts", where);
    const Json& phases = objectMember(j, "phases", where, true);
    if (phases.empty()) fail(member(where, "phases"), "must name at least one side");
    for (auto it = phases.begin(); it != phases.end(); ++it) {
        const std::string at = member(member(where, "phases"), it.key());
        if (it.key().empty()) fail(at, "a side suffix must not be empty");
        if (!it->is_number()) fail(at, "must be a number");
        const double v = it->get<double>();
        if (!(v >= 0 && v <= 1)) fail(at, "must be between 0 and 1");
        g.phases.emplace_back(it.key(), static_cast<float>(v));
    }
    if (const Json* axis = find(j, "axis")) {
        const std::string at = member(where, "axis");
        if (!axis->is_array() || axis->size() != 3) fail(at, "must be [x, y, z]");
        glm::vec3 a;
        for (int k = 0; k < 3; ++k) {
            if (!(*axis)[k].is_number() || !std::isfinite((*axis)[k].get<double>()))
                fail(element(at, k), "must be a number");
            a[k] = (*axis)[k].get<float>();
        }
        // A near-zero axis has no direction, and normalizing it would divide by about zero. Other
        // lengths are fine: [0, 0, 2] becomes (0, 0, 1).
        if (glm::length(a) < 1e-4f) fail(at, "must not be zero");
        g.axis = glm::normalize(a);
    }
    g.swing = numberIn(j, "swing", where, 0, 4, 1);
    if (const Json* pivot = find(j, "pivot")) {
        const std::string at = member(where, "pivot");
        if (!pivot->is_array() || pivot->size() != 3) fail(at, "must be [x, y, z], each from 0 to 1");
        for (int k = 0; k < 3; ++k) {
            if (!(*pivot)[k].is_number() || !((*pivot)[k].get<double>() >= 0 && (*pivot)[k].get<double>() <= 1))
                fail(element(at, k), "must be a number from 0 to 1");
            g.pivot[k] = (*pivot)[k].get<float>();
        }
    }
    return g;
}

}  // namespace

float GroupMotion::heldAt(float cycle) const {
    if (keys.empty()) return 0;
    if (cycle <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (cycle > keys[i].x) continue;
        // Here cycle is above keys[i - 1].x, or an earlier step would have returned, and at most
        // keys[i].x, so the divisor is positive. With keys (0, 0), (0.5, 50), (1, 0) and cycle
        // 0.125, t is 0.25, eases to 0.15625 and gives about 7.8 degrees.
        float t = (cycle - keys[i - 1].x) / (keys[i].x - keys[i - 1].x);
        t = t * t * (3 - 2 * t);  // eased in and out, like a head that lowers and settles
        return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * t;
    }
    return keys.back().y;
}

const ModelPoseDesc* PoseSet::findModel(std::string_view model) const {
    for (const ModelPoseDesc& m : models_)
        if (m.model == model) return &m;
    return nullptr;
}

// The result points into the model's own list, so it is good only while that description lives
// unchanged.
const Gait* PoseSet::gait(const ModelPoseDesc& model, std::string_view state) {
    for (const auto& [name, g] : model.states)
        if (name == state) return &g;
    return nullptr;
}

LoadResult<PoseSet> PoseSet::fromJson(const nlohmann::json& doc, std::string_view source) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<PoseSet> set(new PoseSet);
    try {
        requireType(doc, "poses");
        requireObject(doc, "", {"type", "about", "limbs", "states", "models"});
        const Json& limbs = arrayMember(doc, "limbs", "", true);
        for (size_t i = 0; i < limbs.size(); ++i) {
            LimbGroup g = readGroup(limbs[i], element("limbs", i));
            for (const LimbGroup& other : set->groups_)
                if (other.name == g.name)
                    fail(member(element("limbs", i), "name"), "group \"" + g.name + "\" is declared twice");
            set->groups_.push_back(std::move(g));
        }
        std::vector<std::pair<std::string, Gait>> shared;
        const Json& states = objectMember(doc, "states", "", false);
        for (auto it = states.begin(); it != states.end(); ++it) {
            Gait g;
            readGait(*it, member("states", it.key()), g, set->groups_);
            shared.emplace_back(it.key(), g);
        }
        const Json& models = objectMember(doc, "models", "", true);
        for (auto it = models.begin(); it != models.end(); ++it) {
            const std::string where = member("models", it.key());
            requireObject(*it, where, {"limbs", "states"});
            ModelPoseDesc m;
            m.model = it.key();
            // Each model gets its own copy of the shared states, so its overrides can't leak into
            // the next model. With a shared Walk of swing 22 and bounce 0.02, a model that sets
            // swing 18 keeps the bounce, and other models keep 22.
            m.states = shared;
            if (find(*it, "limbs")) {
                const std::vector<std::string> chosen = names(*it, "limbs", where);
                for (size_t k = 0; k < chosen.size(); ++k) {
                    int found = -1;
                    for (size_t g = 0; g < set->groups_.size(); ++g)
                        if (set->groups_[g].name == chosen[k]) found = static_cast<int>(g);
                    if (found < 0)
                        fail(element(member(where, "limbs"), k),
                             "\"" + chosen[k] + "\" is not a declared limb group");
                    m.groups.push_back(found);
                }
            } else {
                for (size_t g = 0; g < set->groups_.size(); ++g) m.groups.push_back(static_cast<int>(g));
            }
            const Json& own = objectMember(*it, "states", where, false);
            for (auto s = own.begin(); s != own.end(); ++s) {
                Gait* g = nullptr;
                for (auto& [name, gait] : m.states)
                    if (name == s.key()) g = &gait;
                // A state unknown to the shared list starts from a default Gait and belongs to
                // this model alone. The pointer into m.states is used up before the next pass can
                // grow the vector and move its elements.
                if (!g) g = &m.states.emplace_back(s.key(), Gait{}).second;
                readGait(*s, member(member(where, "states"), s.key()), *g, set->groups_);
            }
            set->models_.push_back(std::move(m));
        }
    } catch (const CheckError& e) {
        // CheckError is the one type caught, so the readers test a value's JSON type before
        // get<>(); the JSON library's own type exception would pass straight through.
        LoadResult<PoseSet> r;
        r.error = formatError(source, e);
        return r;
    }
    LoadResult<PoseSet> r;
    r.value = std::move(set);
    return r;
}

LoadResult<PoseSet> PoseSet::parse(std::string_view text, std::string_view source) {
    return detail::parseDescription<PoseSet>(text, source);
}

LoadResult<PoseSet> PoseSet::load(const std::string& path) {
    return detail::loadDescription<PoseSet>(path);
}

}  // namespace anim
