/*
 * Turns controller JSON into a finished AnimatorController and answers lookups on it. load() reads
 * a file and sends it to variantOf() when it has "basedOn", otherwise to parseDescription().
 * fromJson() fills parameters, then states, then transitions, because transitions resolve their
 * names against the first two. A failed check leaves through fail() as a CheckError, which
 * fromJson() and variantOf() turn into the result's error line. Transitions end up in one flat
 * array grouped by source state; groupStart_ holds the bounds that anyStateTransitions() and
 * transitionsFrom() slice by.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <filesystem>

#include "platform/anim/JsonCheck.h"

namespace anim {

using namespace detail;

std::string_view paramKindName(ParamKind kind) {
    switch (kind) {
        case ParamKind::Bool:
            return "bool";
        case ParamKind::Trigger:
            return "trigger";
        case ParamKind::Float:
            return "float";
        case ParamKind::Int:
            return "int";
    }
    // Reached only for a value outside the enum. The switch has no default case, so a compiler can
    // warn when a new kind is not handled.
    return "?";
}

namespace {

constexpr std::string_view kAnyName = "*";

// Maps the file's word to the enum; the words must stay in step with paramKindName(). The last
// line relies on fail() not returning, since there is no kind to give back.
ParamKind readKind(const Json& p, const std::string& where) {
    std::string k = requireName(p, "kind", where);
    if (k == "bool") return ParamKind::Bool;
    if (k == "trigger") return ParamKind::Trigger;
    if (k == "float") return ParamKind::Float;
    if (k == "int") return ParamKind::Int;
    fail(member(where, "kind"), "must be \"bool\", \"trigger\", \"float\" or \"int\", found \"" + k + "\"");
}

Parameter readParameter(const Json& p, const std::string& where) {
    requireObject(p, where, {"name", "kind", "default"});
    Parameter out;
    out.name = requireName(p, "name", where);
    out.kind = readKind(p, where);
    // The kind decides how "default" is read, so it has to be known first. Only the field of that
    // kind is set; a missing default gives false, 0.0 or 0.
    switch (out.kind) {
        case ParamKind::Bool:
        case ParamKind::Trigger:
            out.defaultBool = optionalBool(p, "default", where, false);
            break;
        case ParamKind::Float:
            out.defaultFloat = optionalNumber(p, "default", where).value_or(0.0f);
            break;
        case ParamKind::Int:
            out.defaultInt = optionalInteger(p, "default", where).value_or(0);
            break;
    }
    return out;
}

AnimState readState(const Json& s, const std::string& where) {
    requireObject(s, where, {"name", "clip", "length", "loop", "speed"});
    AnimState out;
    out.name = requireName(s, "name", where);
    if (out.name == kAnyName) fail(member(where, "name"), "\"*\" is reserved for \"any state\"");
    out.clip = requireName(s, "clip", where);
    out.length = requireNumber(s, "length", where);
    // Written as a negated comparison so that NaN is refused too; a test for length <= 0 would let
    // it through.
    if (!(out.length > 0)) fail(member(where, "length"), "must be greater than 0 seconds");
    out.loop = optionalBool(s, "loop", where, false);
    out.speed = optionalNumber(s, "speed", where).value_or(1.0f);
    if (!(out.speed > 0)) fail(member(where, "speed"), "must be greater than 0");
    return out;
}

// Looks the word up in a table, then checks that its row allows the parameter's kind. "equals" on
// an int parameter returns Equals, while on a float parameter it fails because that row has
// forFloat false.
ConditionTest readTest(const Json& c, const std::string& where, const Parameter& p) {
    std::string t = requireName(c, "test", where);
    struct Row {
        std::string_view word;
        ConditionTest test;
        bool forBool, forTrigger, forFloat, forInt;
    };
    // The four flags follow the order bool, trigger, float, int. A new test needs a row here and a
    // mention in the list of words in the error below.
    static constexpr Row rows[] = {
        {"true", ConditionTest::True, true, false, false, false},
        {"false", ConditionTest::False, true, false, false, false},
        {"set", ConditionTest::Set, false, true, false, false},
        {"greater", ConditionTest::Greater, false, false, true, true},
        {"less", ConditionTest::Less, false, false, true, true},
        {"equals", ConditionTest::Equals, false, false, false, true},
        {"notEquals", ConditionTest::NotEquals, false, false, false, true},
    };
    for (const Row& r : rows) {
        if (r.word != t) continue;
        bool fits = (p.kind == ParamKind::Bool && r.forBool) ||
                    (p.kind == ParamKind::Trigger && r.forTrigger) ||
                    (p.kind == ParamKind::Float && r.forFloat) || (p.kind == ParamKind::Int && r.forInt);
        if (!fits)
            fail(member(where, "test"), "\"" + t + "\" does not apply to " +
                                            std::string(paramKindName(p.kind)) + " parameter \"" + p.name +
                                            "\"");
        return r.test;
    }
    // Reached only when no row has the word; a known word of the wrong kind has already failed
    // with its own message.
    fail(member(where, "test"),
         "unknown test \"" + t + "\" (true, false, set, greater, less, equals, notEquals)");
}

}  // namespace

std::span<const Transition> AnimatorController::anyStateTransitions() const {
    // groupStart_ stays empty until fromJson() groups the transitions, so entries 0 and 1 exist
    // only after that.
    if (groupStart_.empty()) return {};
    return std::span(transitions_).subspan(groupStart_[0], groupStart_[1] - groupStart_[0]);
}

// State s is group s + 1, because group 0 belongs to any-state. With 3 states groupStart_ has 5
// entries, and state 2 spans entries 3 to 4. An index out of range, kAnyState included, gives an
// empty span.
std::span<const Transition> AnimatorController::transitionsFrom(int32_t state) const {
    if (state < 0 || static_cast<size_t>(state) >= states_.size()) return {};
    const uint32_t b = groupStart_[state + 1], e = groupStart_[state + 2];
    return std::span(transitions_).subspan(b, e - b);
}

// Returns the position in declared order, which is what Condition::parameter stores. fromJson()
// also calls it on the half-filled list to detect duplicates.
int32_t AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t AnimatorController::findState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Builds into a private object and hands it over only at the end, so a CheckError on the way
// leaves a result with an error and no controller.
LoadResult<AnimatorController> AnimatorController::fromJson(const nlohmann::json& doc,
                                                            std::string_view source) {
    LoadResult<AnimatorController> result;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AnimatorController> c(new AnimatorController);
    try {
        requireType(doc, "controller");
        requireObject(doc, "",
                      {"type", "name", "ikPass", "parameters", "states", "defaultState", "transitions"});
        c->name_ = optionalName(doc, "name", "").value_or(std::string());
        c->ikPass_ = optionalBool(doc, "ikPass", "", false);

        const Json& params = arrayMember(doc, "parameters", "", false);
        for (size_t i = 0; i < params.size(); ++i) {
            std::string where = element("parameters", i);
            Parameter p = readParameter(params[i], where);
            // The search must come before the push_back, or each parameter would find itself and
            // count as a duplicate.
            if (c->findParameter(p.name) >= 0)
                fail(member(where, "name"), "parameter \"" + p.name + "\" is declared twice");
            c->parameters_.push_back(std::move(p));
        }

        const Json& states = arrayMember(doc, "states", "", true);
        if (states.empty()) fail("states", "must declare at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            std::string where = element("states", i);
            AnimState s = readState(states[i], where);
            if (c->findState(s.name) >= 0)
                fail(member(where, "name"), "state \"" + s.name + "\" is declared twice");
            c->states_.push_back(std::move(s));
        }

        std::string def = requireName(doc, "defaultState", "");
        // The default state is kept as an index, so it can be resolved only after all states have
        // been read.
        c->defaultState_ = c->findState(def);
        if (c->defaultState_ < 0) fail("defaultState", "\"" + def + "\" is not a declared state");

        // Read in declared order, then group by source with a stable sort so that evaluation
        // order within a group is the file's order.
        struct Pending {
            Transition t;
            std::vector<Condition> conds;
        };
        // Conditions stay with their transition until the order is final. Writing them to
        // conditions_ now would lay them out in file order rather than in group order.
        std::vector<Pending> pending;
        const Json& transitions = arrayMember(doc, "transitions", "", false);
        for (size_t i = 0; i < transitions.size(); ++i) {
            std::string where = element("transitions", i);
            const Json& tj = transitions[i];
            requireObject(tj, where, {"from", "to", "conditions", "exitTime", "blend", "toSelf"});
            Pending p;
            std::string from = requireName(tj, "from", where);
            // kAnyState is -1, the same value findState() returns for an unknown name. "*" is
            // therefore handled first, and a miss must fail here or it would pass as an any-state
            // transition.
            if (from == kAnyName) {
                p.t.from = kAnyState;
            } else {
                p.t.from = c->findState(from);
                if (p.t.from < 0) fail(member(where, "from"), "\"" + from + "\" is not a declared state");
            }
            std::string to = requireName(tj, "to", where);
            // "*" is no valid target: readState() refuses it as a state name, so the lookup misses
            // and the check below fails.
            p.t.to = c->findState(to);
            if (p.t.to < 0) fail(member(where, "to"), "\"" + to + "\" is not a declared state");

            // hasExitTime records that the key was present, so an absent exit time is not mistaken
            // for a time of 0.
            if (std::optional<float> e = optionalNumber(tj, "exitTime", where)) {
                if (!(*e > 0)) fail(member(where, "exitTime"), "must be greater than 0");
                p.t.hasExitTime = true;
                p.t.exitTime = *e;
            }
            p.t.blend = optionalNumber(tj, "blend", where).value_or(0.0f);
            if (p.t.blend < 0) fail(member(where, "blend"), "must not be negative");
            p.t.toSelf = optionalBool(tj, "toSelf", where, false);
            if (p.t.toSelf && p.t.from != kAnyState)
                fail(member(where, "toSelf"), "applies only to transitions from \"*\"");

            const Json& conds = arrayMember(tj, "conditions", where, false);
            for (size_t k = 0; k < conds.size(); ++k) {
                std::string cw = element(member(where, "conditions"), k);
                const Json& cj = conds[k];
                requireObject(cj, cw, {"parameter", "test", "value"});
                std::string pname = requireName(cj, "parameter", cw);
                Condition cond;
                cond.parameter = c->findParameter(pname);
                if (cond.parameter < 0)
                    fail(member(cw, "parameter"), "\"" + pname + "\" is not a declared parameter");
                // The reference stays valid because parameters_ no longer grows once transitions
                // are being read.
                const Parameter& param = c->parameters_[cond.parameter];
                cond.test = readTest(cj, cw, param);
                // Bool and trigger tests say everything in their word; number tests also need
                // something to compare with.
                const bool needsValue = param.kind == ParamKind::Float || param.kind == ParamKind::Int;
                if (needsValue) {
                    if (param.kind == ParamKind::Int) {
                        std::optional<int> v = optionalInteger(cj, "value", cw);
                        // This tests whether the optional holds anything, not the number in it, so
                        // a threshold of 0 is accepted.
                        if (!v) fail(member(cw, "value"), "is missing");
                        cond.intValue = *v;
                    } else {
                        cond.floatValue = requireNumber(cj, "value", cw);
                    }
                } else if (find(cj, "value")) {
                    fail(member(cw, "value"),
                         "has no meaning for a " + std::string(paramKindName(param.kind)) + " test");
                }
                p.conds.push_back(cond);
            }
            // Without a condition or an exit time a transition would fire on every update.
            if (p.conds.empty() && !p.t.hasExitTime)
                fail(where, "needs at least one condition or an exitTime");
            // Catches what the check above lets through: an any-state transition with an exitTime
            // but no condition.
            if (p.conds.empty() && p.t.from == kAnyState)
                fail(where, "a transition from \"*\" needs at least one condition");
            pending.push_back(std::move(p));
        }

        // any-state is -1 and so sorts ahead of state 0, which makes it group 0. Sources declared
        // as 1, -1, 0, 1 become -1, 0, 1, 1, and the two from state 1 keep their order.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending& a, const Pending& b) { return a.t.from < b.t.from; });
        const size_t nStates = c->states_.size();
        // One entry for any-state, one per state and one for the end. With 2 states and sorted
        // sources -1, 0, 1, 1, the loop below ends with 0, 1, 2, 4: any-state owns [0,1), state 0
        // owns [1,2) and state 1 owns [2,4).
        c->groupStart_.assign(nStates + 2, 0);
        for (const Pending& p : pending) {
            Transition t = p.t;
            // Must be taken before the insert, while the size is still the index of this
            // transition's first condition. Transitions with 2 and then 1 conditions get first
            // indices 0 and 2.
            t.firstCondition = static_cast<uint32_t>(c->conditions_.size());
            t.conditionCount = static_cast<uint32_t>(p.conds.size());
            c->conditions_.insert(c->conditions_.end(), p.conds.begin(), p.conds.end());
            c->transitions_.push_back(t);
            // group g = from + 1 (any-state is group 0); every later group starts after this one
            for (size_t g = static_cast<size_t>(t.from + 1) + 1; g < nStates + 2; ++g) c->groupStart_[g]++;
        }
    } catch (const CheckError& e) {
        result.error = formatError(source, e);
        return result;
    }
    result.value = std::move(c);
    return result;
}

LoadResult<AnimatorController> AnimatorController::parse(std::string_view text, std::string_view source) {
    return detail::parseDescription<AnimatorController>(text, source);
}

namespace {
// Added to the "basedOn" name, so "deer" means deer.controller.json.
constexpr const char* kSuffix = ".controller.json";
}  // namespace

// Copies the whole base controller and changes states in place. States are neither added nor
// reordered, so the copied transitions, conditions, groupStart_ and default state index still fit.
// ikPass comes from the base as well.
LoadResult<AnimatorController> AnimatorController::variantOf(const nlohmann::json& doc,
                                                             const std::string& path) {
    LoadResult<AnimatorController> result;
    try {
        requireType(doc, "controller");
        requireObject(doc, "", {"type", "name", "basedOn", "states"});
        const std::string baseName = requireName(doc, "basedOn", "");
        // Tested before the name becomes part of a path; "sub/deer" and "../deer" both fail here.
        if (baseName.find('/') != std::string::npos || baseName.find("..") != std::string::npos)
            fail("basedOn", "\"" + baseName + "\" is not the name of a controller in this folder");
        const std::string basePath =
            (std::filesystem::path(path).parent_path() / (baseName + kSuffix)).string();
        std::string text, why;
        if (!readFile(basePath, text, why)) fail("basedOn", why);
        Json baseDoc;
        if (!eng::parseJsonText(text, baseDoc, why)) fail("basedOn", basePath + ": " + why);
        // One level only: a chain (or a loop) of variants would hide where a state comes from.
        if (baseDoc.is_object() && find(baseDoc, "basedOn"))
            fail("basedOn", "\"" + baseName + "\" is itself based on another controller");
        // fromJson() does not log, so a fault in the base is logged once, by load(), inside the
        // variant's own error line.
        LoadResult<AnimatorController> base = fromJson(baseDoc, basePath);
        if (!base) fail("basedOn", base.error);

        std::shared_ptr<AnimatorController> c(new AnimatorController(*base.value));
        // The base's name is not inherited: a variant without "name" ends up with an empty one.
        c->name_ = optionalName(doc, "name", "").value_or(std::string());
        if (const Json* states = find(doc, "states")) {
            if (!states->is_object()) fail("states", "must be an object of state name -> changes");
            for (auto it = states->begin(); it != states->end(); ++it) {
                const std::string where = member("states", it.key());
                const int32_t i = c->findState(it.key());
                if (i < 0) fail(where, "\"" + it.key() + "\" is not a state of \"" + baseName + "\"");
                requireObject(it.value(), where, {"clip", "length", "speed"});
                AnimState& st = c->states_[static_cast<size_t>(i)];
                // A key that is absent leaves the base's value in place.
                if (auto clip = optionalName(it.value(), "clip", where)) st.clip = *clip;
                if (auto len = optionalNumber(it.value(), "length", where)) {
                    // These overrides do not pass through readState(), so its limits on length and
                    // speed are repeated here.
                    if (!(*len > 0)) fail(member(where, "length"), "must be greater than 0 seconds");
                    st.length = *len;
                }
                if (auto speed = optionalNumber(it.value(), "speed", where)) {
                    if (!(*speed > 0)) fail(member(where, "speed"), "must be greater than 0");
                    st.speed = *speed;
                }
            }
        }
        result.value = std::move(c);
    } catch (const CheckError& e) {
        result.error = formatError(path, e);
    } catch (const std::exception& e) {
        // Turns other standard exceptions, such as those of the JSON library or std::filesystem,
        // into an error line too.
        result.error = path + ": " + eng::jsonErrorText(e);
    }
    return result;
}

LoadResult<AnimatorController> AnimatorController::load(const std::string& path) {
    LoadResult<AnimatorController> r;
    std::string text;
    // On failure readFile() leaves its reason in r.error, which the log line at the end picks up.
    if (readFile(path, text, r.error)) {
        Json doc;
        std::string why;
        // Parsed here to look for "basedOn". A plain controller is then handed on as text, a
        // variant as the parsed document.
        if (!eng::parseJsonText(text, doc, why))
            r.error = path + ": " + why;
        else if (doc.is_object() && find(doc, "basedOn"))
            r = variantOf(doc, path);
        else
            r = detail::parseDescription<AnimatorController>(text, path);
    }
    // The single place that logs, so every branch above only has to fill r.error.
    if (!r) eng::Log::error(r.error);
    return r;
}

}  // namespace anim
