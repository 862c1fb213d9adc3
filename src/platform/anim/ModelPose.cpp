/*
 * Turns animation state into limb angles and a root matrix for models made of parts. buildRig
 * sorts a model's parts into limbs, gives each limb a hinge and looks up a gait for each state
 * name. ModelPoser finds the renderer, fetches a cached rig and turns the playing states into
 * weighted samples, which applyPose mixes and writes out. Limb numbers agree across the rig's
 * limbs, its hinges and the angles, and gaits follow the order of the states or clips. The caches
 * are static maps without a lock, so calls must not overlap on different threads.
 */
#include "platform/anim/ModelPose.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include <glm/trigonometric.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/assets/Model.h"
#include "platform/engine/Engine.h"

namespace anim {

namespace {

constexpr float kTau = 6.28318531f;
constexpr float kRestAngle = 1e-4f;   // radians; below this a limb counts as at rest
constexpr float kRestOffset = 1e-5f;  // metres

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Grows out by the box b as placed by m. A rotation can make any corner the outermost, so all
// eight are taken: the bits of i choose min or max per axis, and i = 5 gives max x, min y, max z.
void includeBox(assets::Bounds& out, const assets::Bounds& b, const glm::mat4& m) {
    if (b.empty) return;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                          (i & 4) ? b.max.z : b.min.z);
        out.include(glm::vec3(m * glm::vec4(c, 1.0f)));
    }
}

}  // namespace

PoseRig buildRig(const PoseSet& set, const ModelPoseDesc& desc, const assets::Model& model,
                 std::span<const std::string_view> stateNames) {
    PoseRig rig;
    const auto groups = set.limbGroups();
    // (group, side) of each limb, and the limb of each part (-1: none).
    std::vector<std::pair<int, size_t>> keys;
    // Limbs are numbered in the order their (group, side) key is first met, so parts with the same
    // key share one limb.
    std::vector<int> limbOf(model.parts.size(), -1);
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const assets::ModelPart& p = model.parts[i];
        for (int g : desc.groups) {
            for (const std::string& prefix : groups[g].prefixes) {
                if (!startsWith(p.name, prefix)) continue;
                // What follows the prefix must equal a side's name exactly: with prefix "leg_",
                // the part "leg_L" has side "L". The first match wins, since the loop below stops
                // once the part has a limb.
                const std::string_view side = std::string_view(p.name).substr(prefix.size());
                for (size_t s = 0; s < groups[g].phases.size() && limbOf[i] < 0; ++s) {
                    if (groups[g].phases[s].first != side) continue;
                    const std::pair<int, size_t> key(g, s);
                    size_t k = 0;
                    while (k < keys.size() && keys[k] != key) ++k;
                    if (k == keys.size()) {
                        // At the limit no new limb is made, but parts can still join the existing
                        // ones.
                        if (keys.size() == PoseRig::kMaxLimbs) break;
                        keys.push_back(key);
                    }
                    limbOf[i] = static_cast<int>(k);
                }
            }
        }
        // A part hung on a limb part goes with it (parents always come earlier in the file).
        if (limbOf[i] < 0 && p.parent >= 0 && p.parent < static_cast<int>(i)) limbOf[i] = limbOf[p.parent];
    }
    auto hinges = std::make_shared<assets::PoseHinges>();
    hinges->hingeOfPart.assign(limbOf.begin(), limbOf.end());
    hinges->hinges.resize(keys.size());
    rig.limbs.resize(keys.size());
    std::vector<assets::Bounds> bounds(keys.size());
    for (size_t i = 0; i < model.parts.size(); ++i)
        if (limbOf[i] >= 0 && model.parts[i].mesh)
            includeBox(bounds[limbOf[i]], model.parts[i].mesh->bounds, model.parts[i].local);
    for (size_t k = 0; k < keys.size(); ++k) {
        const LimbGroup& g = groups[keys[k].first];
        const float phase = g.phases[keys[k].second].second;
        // Sine and cosine of the phase are stored so that applyPose can shift each limb without
        // more trigonometry. A phase of 0.5 gives about 0 and -1, which is the opposite swing.
        rig.limbs[k] = {std::sin(kTau * phase), std::cos(kTau * phase), g.swing, keys[k].first};
        const assets::Bounds& b = bounds[k];
        hinges->hinges[k].axis = g.axis;
        // The pivot is a fraction of the limb's box: 0.75 on an axis from 0.2 to 1.0 lands at 0.8.
        // A limb without any mesh bounds turns about the origin.
        hinges->hinges[k].pivot = b.empty ? glm::vec3(0.0f) : b.min + (b.max - b.min) * g.pivot;
    }
    // A limb whose first part hangs on a part of another limb turns with that limb as well.
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const int k = limbOf[i];
        // A limb that has found its parent keeps it; otherwise its next part is tried.
        if (k < 0 || hinges->hinges[k].parent >= 0) continue;
        for (int up = model.parts[i].parent; up >= 0; up = model.parts[up].parent)
            if (limbOf[up] >= 0 && limbOf[up] != k) {
                // Only a lower-numbered limb is accepted as parent, so parents come before their
                // children and hinges cannot form a cycle. The climb ends at the first foreign
                // limb either way.
                if (limbOf[up] < k) hinges->hinges[k].parent = static_cast<int16_t>(limbOf[up]);
                break;
            }
    }
    rig.hinges = std::move(hinges);
    const assets::Bounds& mb = model.bounds;
    if (!mb.empty) {
        // A fall turns about the z axis, so the pivot's position along z makes no difference.
        rig.leftPivot = glm::vec3(mb.min.x, mb.min.y, 0.0f);
        rig.rightPivot = glm::vec3(mb.max.x, mb.min.y, 0.0f);
    }
    rig.gaits.reserve(stateNames.size());
    for (std::string_view s : stateNames) {
        const Gait* g = PoseSet::gait(desc, s);
        // A name without a gait still gets an entry, because gaits are found by state index.
        rig.gaits.push_back(g ? *g : Gait{});
    }
    return rig;
}

void applyPose(const PoseRig& rig, std::span<const PoseSample> samples, assets::ModelInstance& renderer) {
    // Weights are divided by this total, so they need not add up to 1: weights of 3 and 1 count as
    // 0.75 and 0.25. Samples without a gait or a positive weight are left out of it.
    float total = 0;
    for (const PoseSample& s : samples)
        if (s.gait && s.weight > 0) total += s.weight;
    float fall = 0, bounce = 0;
    std::array<float, PoseRig::kMaxLimbs> angle{};
    const size_t limbs = std::min(rig.limbs.size(), PoseRig::kMaxLimbs);
    if (total > 0) {
        for (const PoseSample& s : samples) {
            if (!s.gait || !(s.weight > 0)) continue;
            const Gait& g = *s.gait;
            const float w = s.weight / total;
            // Past the end of a clip the pose holds at 1. Halfway through, at 0.5, a topple has
            // covered a quarter of its angle and a collapse three quarters of its depth.
            const float cycle = std::clamp(s.cycle, 0.0f, 1.0f);
            // A topple speeds up as it goes, like a body tipping over under its weight.
            if (g.fall != 0) fall += w * g.fall * cycle * cycle;
            // A collapse drops fast at first, as the legs give way.
            if (g.sink > 0) bounce -= w * g.sink * (1.0f - (1.0f - cycle) * (1.0f - cycle));
            for (const GroupMotion& m : g.groups) {
                // A group with its own motion adds a held angle and its own swing. This is done
                // before the early continue below, because a state may move such groups while its
                // general swing and bounce are zero.
                const float held = glm::radians(m.heldAt(cycle));
                const float st = kTau * cycle * static_cast<float>(m.strides);
                const float sn = std::sin(st), cs = std::cos(st);
                const float amp = glm::radians(m.swing);
                for (size_t i = 0; i < limbs; ++i) {
                    const PoseRig::Limb& l = rig.limbs[i];
                    if (l.group != m.group) continue;
                    // This is sin(st + phase) written out by the angle sum rule.
                    angle[i] += w * (held + amp * l.swing * (sn * l.phaseCos + cs * l.phaseSin));
                }
            }
            if (g.swing <= 0 && g.bounce <= 0) continue;
            // One sine and cosine per state; each limb's phase shift is a rotation of that pair.
            const float stride = kTau * cycle * static_cast<float>(g.strides);
            const float sn = std::sin(stride), cs = std::cos(stride);
            // The absolute value lifts the body twice per stride and never pushes it below rest.
            bounce += w * g.bounce * std::fabs(sn);
            const float amp = w * glm::radians(g.swing);
            for (size_t i = 0; i < limbs; ++i) {
                const PoseRig::Limb& l = rig.limbs[i];
                if (g.motionOf(l.group)) continue;  // that group moves its own way here
                angle[i] += amp * l.swing * (sn * l.phaseCos + cs * l.phaseSin);
            }
        }
    }
    // The thresholds absorb rounding: the sine after a full stride is tiny but not exactly zero,
    // and the model should still count as at rest.
    bool moving = std::fabs(fall) > kRestAngle || std::fabs(bounce) > kRestOffset;
    for (size_t i = 0; i < limbs && !moving; ++i) moving = std::fabs(angle[i]) > kRestAngle;
    if (!moving) {
        if (renderer.posed()) renderer.clearPose();
        return;
    }
    glm::mat4 root(1.0f);
    if (std::fabs(fall) > kRestAngle)
        root = assets::hingeMatrix({fall > 0 ? rig.leftPivot : rig.rightPivot, glm::vec3(0, 0, 1)},
                                   glm::radians(fall));
    // Added to the translation column after the turn, so the offset stays vertical even when the
    // body has tipped over.
    root[3].y += bounce;
    // Rigs are shared, so comparing the address is enough to tell whether the renderer already has
    // these hinges.
    if (renderer.poseHinges() != rig.hinges.get()) renderer.setPoseHinges(rig.hinges);
    const std::span<float> angles = renderer.beginPose(root);
    // Copies no more than the span can hold, should it be shorter than the limb count.
    std::copy(angle.begin(), angle.begin() + std::min(limbs, angles.size()), angles.begin());
}

const PoseSet* enginePoseSet() {
    // Keyed by the assets folder, as a test may run engines over different ones; a failure is
    // remembered so that its error line is written once.
    static std::map<std::string, std::shared_ptr<const PoseSet>> byDir;
    if (!eng::Engine::exists()) return nullptr;
    const std::filesystem::path dir = eng::engine().options().assetsDir;
    // The entry is made with a null set before loading is tried, and that null is what remembers a
    // failure.
    auto [it, fresh] = byDir.try_emplace(dir.string());
    if (fresh) {
        const std::filesystem::path file = dir / "anim" / "poses.json";
        // With an error code, exists returns false on a file system error where it would otherwise
        // throw. An absent file gives no error line and is not looked for again in this run.
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) it->second = PoseSet::load(file.string()).value;
    }
    return it->second.get();
}

namespace {

struct RigEntry {
    // Held so that the addresses in the key stay in use; the pose set lives in its own cache,
    // which never drops one.
    assets::ModelRef model;
    // Held without its type, as only its lifetime and address matter. Were it freed, a new source
    // at the same address would be given this rig with the wrong gaits.
    std::shared_ptr<const void> source;
    PoseRig rig;
};

// Returns the one rig for this pose set, model and source, building it on first request; states is
// read only then. desc is not in the key because the caller finds it from the set and the model's
// name. Map entries stay where they are and are not erased here, so callers may keep the pointer.
const PoseRig* sharedRig(const PoseSet& set, const ModelPoseDesc& desc, const assets::ModelRef& model,
                         const std::shared_ptr<const void>& source,
                         std::span<const std::string_view> states) {
    static std::map<std::tuple<const void*, const void*, const void*>, RigEntry> rigs;
    const auto key =
        std::make_tuple(static_cast<const void*>(&set), static_cast<const void*>(model.get()), source.get());
    auto [it, fresh] = rigs.try_emplace(key);
    if (fresh) {
        it->second.model = model;
        it->second.source = source;
        it->second.rig = buildRig(set, desc, *model, states);
    }
    return &it->second.rig;
}

}  // namespace

// A null renderer after the first search does not count as stale, so an object without one is not
// searched on each pose.
bool ModelPoser::stale(const assets::ModelInstance* current) const {
    return !resolved_ || (current && current->model.get() != model_);
}

void ModelPoser::resolve(eng::GameObject& owner, const std::shared_ptr<const void>& source,
                         std::span<const std::string_view> stateNames) {
    // Set before the early returns, so that a search that finds nothing also counts as done.
    resolved_ = true;
    rig_ = nullptr;
    model_ = nullptr;
    assets::ModelInstance* r = renderer_.get();
    if (!r) r = owner.getComponentInChildren<assets::ModelInstance>(true);
    renderer_ = r;
    if (!r) return;
    if (r->posed()) r->clearPose();  // its model changed: the old pose means nothing now
    const PoseSet* set = enginePoseSet();
    // Recorded before the checks below can return; otherwise a model with no pose description
    // would look stale and be resolved on every call.
    model_ = r->model.get();
    if (!model_ || !set || !source) return;
    if (const ModelPoseDesc* desc = set->findModel(model_->name))
        rig_ = sharedRig(*set, *desc, r->model, source, stateNames);
}

void ModelPoser::pose(eng::GameObject& owner, const Animator& animator,
                      const std::shared_ptr<const void>& source) {
    const AnimatorController* ctrl = animator.controller();
    if (!ctrl) return;
    const auto states = ctrl->states();
    assets::ModelInstance* r = renderer_.get();
    if (stale(r)) {
        std::vector<std::string_view> names;
        for (const AnimState& s : states) names.push_back(s.name);
        resolve(owner, source, names);
        // Read again, since resolve may have just found the renderer.
        r = renderer_.get();
    }
    if (!rig_) return;
    const int32_t current = animator.currentState();
    // The rig's gaits were built from the names seen at resolve time. If the number of states
    // differs now, the indices cannot be relied on and no pose is written.
    if (!r || current < 0 || rig_->gaits.size() != states.size()) return;
    std::array<PoseSample, 2> mix;
    size_t n = 0;
    // Seconds into a share of the clip: 0.5 s of a 2 s clip gives 0.25. applyPose clamps anything
    // above 1.
    const float cycle = animator.clipTime() / states[current].length;
    if (animator.inTransition()) {
        // The fade's weight belongs to the state being entered, and the one being left gets the
        // rest: 0.3 against 0.7.
        const CrossFadeInfo fade = animator.crossFade();
        mix[n++] = {&rig_->gaits[current], cycle, fade.weight};
        mix[n++] = {&rig_->gaits[fade.fromState], fade.fromClipTime / states[fade.fromState].length,
                    1.0f - fade.weight};
    } else {
        mix[n++] = {&rig_->gaits[current], cycle, 1.0f};
    }
    applyPose(*rig_, std::span(mix.data(), n), *r);
}

void ModelPoser::pose(eng::GameObject& owner, const ClipAnimation& clips,
                      const std::shared_ptr<const void>& source) {
    const ClipSet* set = clips.clipSet();
    if (!set) return;
    const auto list = set->clips();
    assets::ModelInstance* r = renderer_.get();
    if (stale(r)) {
        std::vector<std::string_view> names;
        for (const Clip& c : list) names.push_back(c.name);
        resolve(owner, source, names);
        r = renderer_.get();
    }
    if (!rig_) return;
    if (!r || rig_->gaits.size() != list.size()) return;
    // Up to eight clips are mixed; if more are playing, the ones with the lowest indices are used.
    std::array<PoseSample, 8> mix;
    size_t n = 0;
    // Entry i here is taken to be clip i of the set, and so gait i of the rig.
    const auto states = clips.states();
    for (size_t i = 0; i < states.size() && n < mix.size(); ++i)
        if (states[i].playing && states[i].weight > 0)
            mix[n++] = {&rig_->gaits[i], states[i].time / list[i].length, states[i].weight};
    // With no clip playing the span is empty, and applyPose then clears any pose left on the
    // renderer.
    applyPose(*rig_, std::span(mix.data(), n), *r);
}

}  // namespace anim
