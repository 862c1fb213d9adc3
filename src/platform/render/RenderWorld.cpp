/*
 * Keeps lists of the render components that are switched on and turns them into what a frame
 * needs: ordered cameras, a list of meshes to draw, the scene's environment and the full-screen
 * overlays. The lists hold plain pointers and own nothing, so a component has to be removed before
 * it is destroyed. Both collect() overloads end in collectIn(), which builds one DrawItem per mesh
 * or model part, refuses broken transforms, culls against a frustum and puts opaque items before
 * transparent ones. Refused renderers are remembered in reportedBroken_ until they are removed, so
 * that each is logged once.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/assets/TextureRecipe.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RainEffect.h"
#include "platform/render/ScreenTint.h"

namespace render {

RenderWorld& world() {
    return eng::engine().system<RenderWorld>();
}

namespace {
template <class T>
void addOnce(std::vector<T*>& v, T* p) {
    // Null and already listed pointers are ignored, so adding twice cannot draw something twice.
    // New entries go to the back, which keeps each list in the order of switching on; mainLight()
    // depends on that.
    if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void removeFrom(std::vector<T*>& v, T* p) {
    std::erase(v, p);
}

eng::Color mul(const eng::Color& a, const eng::Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

void RenderWorld::add(MeshRenderer* r) {
    addOnce(renderers_, r);
}
void RenderWorld::remove(MeshRenderer* r) {
    removeFrom(renderers_, r);
    // Dropping the report too means a renderer that is switched off and on again can be reported
    // afresh, and no pointer to a destroyed renderer stays behind in the list.
    std::erase(reportedBroken_, r);
}
void RenderWorld::add(Camera* c) {
    addOnce(cameras_, c);
}
void RenderWorld::remove(Camera* c) {
    removeFrom(cameras_, c);
}
void RenderWorld::add(Light* l) {
    addOnce(lights_, l);
}
void RenderWorld::remove(Light* l) {
    removeFrom(lights_, l);
}
void RenderWorld::add(RainEffect* r) {
    addOnce(rain_, r);
}
void RenderWorld::remove(RainEffect* r) {
    removeFrom(rain_, r);
}
void RenderWorld::add(ScreenTint* t) {
    addOnce(tints_, t);
}
void RenderWorld::remove(ScreenTint* t) {
    removeFrom(tints_, t);
}
void RenderWorld::add(ParticleEmitter* e) {
    addOnce(emitters_, e);
}
void RenderWorld::remove(ParticleEmitter* e) {
    removeFrom(emitters_, e);
}
void RenderWorld::add(CursorRelease* c) {
    addOnce(releases_, c);
}
void RenderWorld::remove(CursorRelease* c) {
    removeFrom(releases_, c);
}

std::vector<Camera*> RenderWorld::camerasInDepthOrder() const {
    std::vector<Camera*> out(cameras_.begin(), cameras_.end());
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        // std::sort is not stable and cameras_ follows switching on, not creation, so equal depths
        // need this tie-break to come out in a fixed order.
        return a->sequence() < b->sequence();
    });
    return out;
}

Camera* RenderWorld::mainCamera() const {
    Camera* best = nullptr;
    // The whole list is scanned because its order is that of switching on: tagged cameras with
    // sequences 7, 3 and 5 give the one with 3.
    for (Camera* c : cameras_)
        if (c->gameObject().compareTag("MainCamera") && (!best || c->sequence() < best->sequence())) best = c;
    return best;
}

Light* RenderWorld::mainLight() const {
    // A directional light that is switched off and on moves to the back of the list, so another
    // one may become the main light.
    for (Light* l : lights_)
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

// ---- culling and the guard against broken transforms -----------------------------------------

Frustum::Frustum(const glm::mat4& m) {
    // Gribb and Hartmann: each plane is the fourth row of the matrix plus or minus another row.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // The order is left, right, bottom, top, near, far, with clip depth running from -w to w. The
    // planes are not normalised; that is enough for intersects(), which looks only at the sign of
    // the result.
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// A box is refused only when it lies wholly outside a single plane. One near a corner of the
// frustum can pass although it is out of view, which costs a draw but never loses a visible mesh.
bool Frustum::intersects(const assets::Bounds& b) const {
    if (b.empty) return false;
    for (const glm::vec4& p : planes) {
        // The corner of the box farthest along the plane's normal.
        const glm::vec3 far(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
                            p.z >= 0 ? b.max.z : b.min.z);
        // If even the farthest corner is outside, the whole box is. For the plane (1, 0, 0, 5), a
        // box from x = -9 to -6 gives -6 + 5 = -1 and is refused; one reaching x = -4 gives 1 and
        // goes on to the next plane.
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
    }
    return true;
}

namespace {

assets::Bounds transformBounds(const assets::Bounds& b, const glm::mat4& m) {
    assets::Bounds out;
    if (b.empty) return out;
    // Arvo's method: the box of a transformed box from the matrix's entries, without the corners.
    const glm::vec3 c = b.center(), h = b.size() * 0.5f;
    const glm::vec3 wc = glm::vec3(m * glm::vec4(c, 1.0f));
    // Each world half size is the sum of the local half sizes weighted by the absolute entries of
    // that matrix row (glm indexes the column first). Half sizes (1, 2, 3) turned 90 degrees about
    // z become (2, 1, 3).
    glm::vec3 wh(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) wh[i] += std::fabs(m[j][i]) * h[j];
    out.min = wc - wh;
    out.max = wc + wh;
    out.empty = false;
    return out;
}

// Why a world matrix cannot be drawn; null when it can.
const char* brokenTransform(const glm::mat4& m) {
    // This has to be caught before culling: comparisons with NaN are false, so intersects() would
    // let such a box through.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return "its world transform is not finite";
    return nullptr;
}

const char* brokenBounds(const assets::Bounds& b) {
    if (b.empty) return nullptr;
    // A finite matrix can still overflow to infinite bounds. Finiteness is tested before the
    // extent because a NaN would pass the comparison with kMaxWorldExtent.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(b.min[i]) || !std::isfinite(b.max[i])) return "its world bounds are not finite";
    for (int i = 0; i < 3; ++i)
        if (std::fabs(b.min[i]) > kMaxWorldExtent || std::fabs(b.max[i]) > kMaxWorldExtent)
            return "it reaches past 100 km from the origin";
    return nullptr;
}

}  // namespace

std::vector<DrawItem> RenderWorld::collect(const Camera& camera, float aspect) const {
    if (aspect > 0)
        return collectIn(camera, Frustum(camera.projectionMatrix(aspect) * camera.viewMatrix()), true);
    // Without an aspect ratio there is no projection to cull with. The identity frustum only fills
    // the parameter, since collectIn() ignores it when cull is false; layers and broken transforms
    // are still checked.
    return collectIn(camera, Frustum(glm::mat4(1.0f)), false);
}

std::vector<DrawItem> RenderWorld::collect(const Camera& camera, const Frustum& volume) const {
    return collectIn(camera, volume, true);
}

std::vector<DrawItem> RenderWorld::collectIn(const Camera& camera, const Frustum& frustum, bool cull) const {
    std::vector<DrawItem> opaque, transparent;
    const MeshRenderer* broken = nullptr;
    const char* why = nullptr;
    // Checks and files one item. The broken test comes before culling, so a bad renderer is
    // noticed wherever the camera looks. Here the problem is only noted in broken and why; the
    // renderer loop calls report() once it has finished with that renderer.
    auto push = [&](DrawItem&& d) {
        if (!d.mesh) return;
        const char* bad = brokenTransform(d.world);
        if (!bad) {
            d.worldBounds = transformBounds(d.mesh->bounds, d.world);
            bad = brokenBounds(d.worldBounds);
        }
        if (bad) {
            if (!broken) broken = d.renderer, why = bad;
            return;
        }
        if (cull && !frustum.intersects(d.worldBounds)) return;
        // The alpha is a product of material, part and renderer colours, so the limit sits a
        // little below 1: 0.9995 still counts as opaque.
        d.transparent = d.color.a < 0.999f;
        // Terrain receives shadows but does not cast them: its low hills would only shade themselves,
        // at the price of its whole mesh in every cascade.
        d.castShadows =
            d.renderer && d.renderer->castShadows && !d.transparent && !d.unlit && !d.mesh->heightField;
        (d.transparent ? transparent : opaque).push_back(std::move(d));
    };
    auto report = [&] {
        // The parts already pushed of a broken renderer go too: it is drawn whole or not at all.
        auto drop = [&](std::vector<DrawItem>& v) {
            std::erase_if(v, [&](const DrawItem& d) { return d.renderer == broken; });
        };
        drop(opaque);
        drop(transparent);
        // reportedBroken_ is mutable so that this const path can remember what it has logged;
        // without the check, each collect() would log the same renderer again.
        if (std::find(reportedBroken_.begin(), reportedBroken_.end(), broken) == reportedBroken_.end()) {
            reportedBroken_.push_back(broken);
            const eng::GameObject& o = broken->gameObject();
            eng::Log::error("render: \"" + o.engine().pathOf(o) + "\" is not drawn: " + why);
        }
        // Cleared for the next renderer, whose part loop would otherwise stop after its first
        // part.
        broken = nullptr;
    };
    // Without a material the tint alone is the colour, and texture, tiling and unlit keep the
    // defaults of DrawItem.
    auto fromMaterial = [](DrawItem& d, const assets::MaterialRef& m, const eng::Color& tint) {
        d.material = m;
        d.color = tint;
        if (m) {
            d.color = mul(m->color(), tint);
            d.texture = m->mainTexture();
            d.tiling = m->tiling();
            d.unlit = m->unlit();
        }
    };
    // Reused from renderer to renderer without clearing, so only the first hingeCount entries
    // belong to the model at hand. It has room for kMax hinges, which count() must not exceed.
    std::array<glm::mat4, assets::PoseHinges::kMax> turn;  // the hinges of the posed model at hand
    for (const MeshRenderer* r : renderers_) {
        if (!camera.sees(r->gameObject().layer())) continue;
        const glm::mat4 world = r->transform().localToWorld();
        if (r->model) {
            // A posed model: every hinge's turn once, then each part with the turn of its hinge.
            const bool posed = r->posed() && r->part.empty();
            const glm::mat4 posedWorld = posed ? world * r->rootPose() : world;
            const assets::PoseHinges* hinges = posed ? r->poseHinges() : nullptr;
            const size_t hingeCount = hinges ? hinges->count() : 0;
            for (size_t h = 0; h < hingeCount; ++h) {
                const int up = hinges->hinges[h].parent;  // always an earlier hinge
                // Turns accumulate from parent to child: hinge 2 with parent 0 gets turn[0] times
                // its own matrix. A parent that is negative or not earlier in the list would have
                // no turn for this model yet, so the hinge then hangs from the posed root.
                turn[h] = (up >= 0 && up < static_cast<int>(h) ? turn[up] : posedWorld) *
                          assets::hingeMatrix(hinges->hinges[h], r->hingeAngle(h));
            }
            const auto& parts = r->model->parts;
            for (size_t i = 0; i < parts.size(); ++i) {
                const assets::ModelPart& p = parts[i];
                // An empty part name draws every part that has a mesh; otherwise each part with
                // that name is drawn.
                if (!p.mesh || (!r->part.empty() && p.name != r->part)) continue;
                DrawItem d;
                d.mesh = p.mesh;
                if (posed) {
                    // A part beyond the end of hingeOfPart, or without a valid hinge, moves with
                    // the posed root alone.
                    const int h = hinges && i < hinges->hingeOfPart.size() ? hinges->hingeOfPart[i] : -1;
                    d.world =
                        (h >= 0 && static_cast<size_t>(h) < hingeCount ? turn[h] : posedWorld) * p.local;
                } else {
                    d.world = world * assets::partMatrix(p, !r->part.empty());
                }
                d.renderer = r;
                // The renderer's material takes the place of the model's default one only.
                assets::MaterialRef m = (p.usesModelMaterial && r->material) ? r->material : p.material;
                fromMaterial(d, m, mul(p.color, r->color));
                push(std::move(d));
                // One bad part condemns the whole renderer, so the remaining parts need not be
                // built.
                if (broken) break;
            }
        } else if (r->mesh) {
            DrawItem d;
            d.mesh = r->mesh;
            d.world = world;
            d.renderer = r;
            fromMaterial(d, r->material, r->color);
            push(std::move(d));
        }
        if (broken) report();
    }
    // Transparent items come last so that they blend over the opaque ones. Within each half the
    // items keep the order of the renderers; nothing is sorted by distance here.
    opaque.insert(opaque.end(), std::make_move_iterator(transparent.begin()),
                  std::make_move_iterator(transparent.end()));
    return opaque;
}

// ---- environment ----------------------------------------------------------------------------

Environment readEnvironment(const eng::Json& env, std::string& err) {
    Environment e;
    // Anything but an object, null included, gives the defaults without an error.
    if (!env.is_object()) return e;
    auto colour = [&](const eng::Json& j, const char* key, eng::Color& out, const std::string& where) {
        if (!j.contains(key)) return;
        eng::Color c;
        std::string why;
        if (assets::readColor(j[key], c, why))
            out = c;
        else if (err.empty())
            err = "'" + where + key + "': " + why;
    };
    auto number = [&](const eng::Json& j, const char* key, float& out, const std::string& where) {
        if (!j.contains(key)) return;
        if (j[key].is_number() && std::isfinite(j[key].get<double>()))
            out = j[key].get<float>();
        else if (err.empty())
            err = "'" + where + key + "': expected a number";
    };
    colour(env, "ambient", e.ambient, "");
    // Read before the separate "overcast" and "exposure" keys, so those can override the preset:
    // "dusk" with "overcast" 0.5 ends with cover 0.5 and exposure 1.15.
    if (env.contains("timeOfDay")) {
        // Cloud cover and exposure of each time of day; the sun's height comes from the light.
        static const struct {
            const char* name;
            float overcast, exposure;
        } kTimes[] = {
            {"noon", 0.0f, 0.85f}, {"day", 0.05f, 1.0f}, {"overcast", 0.9f, 1.0f}, {"dusk", 0.0f, 1.15f}};
        const eng::Json& t = env["timeOfDay"];
        bool known = false;
        for (const auto& k : kTimes)
            if (t.is_string() && t.get<std::string>() == k.name) {
                e.timeOfDay = k.name;
                e.overcast = k.overcast;
                e.exposure = k.exposure;
                known = true;
            }
        if (!known && err.empty()) err = "'timeOfDay': expected \"noon\", \"day\", \"overcast\" or \"dusk\"";
    }
    number(env, "overcast", e.overcast, "");
    // Out-of-range cover is clamped without an error: 1.5 becomes 1.
    e.overcast = std::clamp(e.overcast, 0.0f, 1.0f);
    number(env, "exposure", e.exposure, "");
    if (!(e.exposure > 0)) {
        if (err.empty()) err = "'exposure': expected a number above 0";
        // The fallback is 1, not the exposure of the chosen time of day.
        e.exposure = 1.0f;
    }
    if (env.contains("sky")) {
        const eng::Json& s = env["sky"];
        if (s.is_object()) {
            colour(s, "top", e.skyTop, "sky.");
            colour(s, "horizon", e.skyHorizon, "sky.");
            colour(s, "bottom", e.skyBottom, "sky.");
        } else if (err.empty()) {
            err = "'sky': expected {\"top\", \"horizon\", \"bottom\"}";
        }
    }
    if (env.contains("fog")) {
        const eng::Json& f = env["fog"];
        // A plain true keeps the default colour and distances; an object switches fog on and
        // changes just the keys it holds.
        if (f.is_boolean()) {
            e.fog = f.get<bool>();
        } else if (f.is_object()) {
            e.fog = true;
            colour(f, "color", e.fogColor, "fog.");
            number(f, "start", e.fogStart, "fog.");
            number(f, "end", e.fogEnd, "fog.");
            // Moves the end past the start without an error: a start of 500 with the default end
            // of 400 gives an end of 501.
            if (e.fogEnd <= e.fogStart) e.fogEnd = e.fogStart + 1;
        } else if (err.empty()) {
            err = "'fog': expected false or {\"color\", \"start\", \"end\"}";
        }
    }
    return e;
}

const Environment& RenderWorld::environment() {
    if (!eng::Engine::exists()) return environment_;
    const eng::Scene& s = eng::engine().activeScene();
    // The scene's handle is the cache key, so parsing and its error line happen once per change of
    // scene. Editing the environment of the scene that is already active has no effect here until
    // another scene has been active.
    if (s.handle != environmentScene_) {
        environmentScene_ = s.handle;
        std::string err;
        environment_ = readEnvironment(s.environment, err);
        if (!err.empty()) eng::Log::error("scene \"" + s.name + "\": environment " + err);
    }
    return environment_;
}

// ---- overlays -----------------------------------------------------------------------------

int RenderWorld::addOverlay(std::string name, OverlayLayer layer, int order,
                            std::function<void(Painter&)> draw) {
    // Ids start at 1, so 0 can mean that nothing was added.
    if (!draw) return 0;
    int id = nextOverlayId_++;
    overlays_.push_back({id, std::move(name), layer, order, std::move(draw)});
    return id;
}

bool RenderWorld::removeOverlay(int id) {
    auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const Overlay& o) { return o.id == id; });
    if (it == overlays_.end()) return false;
    overlays_.erase(it);
    return true;
}

int RenderWorld::addPointerTaker(std::string name, PointerTaker taker) {
    const int id = nextTakerId_++;
    // Empty functions are accepted here; pointerHolder() passes over a taker without `holds`.
    takers_.push_back({id, std::move(name), std::move(taker)});
    return id;
}

bool RenderWorld::removePointerTaker(int id) {
    auto it = std::find_if(takers_.begin(), takers_.end(), [id](const Taker& t) { return t.id == id; });
    if (it == takers_.end()) return false;
    takers_.erase(it);
    return true;
}

// The result points into takers_, so it is good only until a taker is added or removed. For the
// same reason a `holds` callback must not change the list.
const RenderWorld::PointerTaker* RenderWorld::pointerHolder() const {
    for (const Taker& t : takers_)
        if (t.taker.holds && t.taker.holds()) return &t.taker;
    return nullptr;
}

std::vector<std::string> RenderWorld::overlayNames() const {
    std::vector<std::string> out;
    for (auto& o : overlays_) out.push_back(o.name);
    return out;
}

void RenderWorld::drawOverlays(Painter& painter, OverlayLayer layer) {
    // Rain is drawn straight away, before the sorted entries, so even an overlay with a negative
    // order lies over it.
    if (layer == OverlayLayer::UnderUI && eng::Engine::exists()) {
        const double t = eng::engine().time().unscaledTime;
        for (const RainEffect* r : rain_) r->draw(painter, t);
    }
    // Hooks and tints share one order; ties go to whoever came first (hooks by id, tints by
    // creation), hooks before tints.
    struct Entry {
        int order;
        int kind;
        uint64_t seq;
        std::function<void()> run;
    };
    // Each entry holds its own copy of the hook's function, so a hook may add or remove overlays
    // while it runs. Such changes show from the next call on; a hook removed during this pass is
    // still drawn in it. Tints are held by pointer and must survive the pass.
    std::vector<Entry> entries;
    for (const Overlay& o : overlays_)
        if (o.layer == layer)
            entries.push_back(
                {o.order, 0, static_cast<uint64_t>(o.id), [&painter, fn = o.draw] { fn(painter); }});
    for (const ScreenTint* t : tints_)
        if ((t->overUI ? OverlayLayer::OverUI : OverlayLayer::UnderUI) == layer)
            entries.push_back({t->order, 1, t->sequence(), [&painter, t] { t->draw(painter); }});
    // A hook and a tint of order 10 and a tint of order 5 are drawn as tint 5, hook 10, tint 10.
    // Overlay ids and tint sequences come from separate counters, so seq is compared only between
    // entries of the same kind.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.seq < b.seq;
    });
    for (auto& e : entries) e.run();
}

}  // namespace render
