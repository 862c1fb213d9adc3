#pragma once
// What there is to draw in the live engine: the enabled renderers, cameras and lights (they
// register themselves while active and enabled), the scene's environment, the full-screen
// overlays other areas hook in, and whether the game wants the mouse captured. No GL here: the
// window reads this, and headless tests read it the same way.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/engine/Engine.h"
#include "platform/render/Painter.h"

namespace render {

class Camera;
class CursorRelease;
class Light;
class MeshRenderer;
class ParticleEmitter;
class RainEffect;
class ScreenTint;

// The scene's look, from the "environment" object of its file:
//   "ambient": colour,
//   "sky": { "top": colour, "horizon": colour, "bottom": colour },
//   "fog": { "color": colour, "start": metres, "end": metres }   (or "fog": false)
//   "timeOfDay": "noon" | "day" | "overcast" | "dusk"   (sets the two below)
//   "overcast": 0..1 (cloud cover), "exposure": a multiplier of the picture's brightness
// Absent keys keep the defaults below; a bad value is reported once and the default kept. The
// window draws the sky from the sun's direction and the cloud cover, and fogs toward that sky, so
// the "sky" top and horizon and the fog colour only serve headless readers; "bottom" is the colour
// of the ground below the horizon.
struct Environment {
    eng::Color ambient{0.42f, 0.44f, 0.48f, 1};
    eng::Color skyTop{0.26f, 0.45f, 0.76f, 1};
    eng::Color skyHorizon{0.74f, 0.83f, 0.91f, 1};
    eng::Color skyBottom{0.40f, 0.38f, 0.34f, 1};
    bool fog = true;
    eng::Color fogColor{0.72f, 0.80f, 0.87f, 1};
    float fogStart = 80.0f;
    float fogEnd = 400.0f;
    std::string timeOfDay = "day";
    float overcast = 0.0f;
    float exposure = 1.0f;
};
// Reads what it knows of `env` over the defaults; `err` collects the first problem.
Environment readEnvironment(const eng::Json& env, std::string& err);

// One mesh to draw, in world space, with everything the shader needs.
struct DrawItem {
    assets::MeshRef mesh;
    glm::mat4 world{1.0f};
    std::shared_ptr<assets::Texture> texture;  // the material's "_MainTex", or none
    eng::Color color{1, 1, 1, 1};              // material colour x part colour x renderer tint
    eng::vec2 tiling{1, 1};
    bool unlit = false;
    bool transparent = false;      // colour alpha below 1: drawn after the opaque ones
    bool castShadows = true;       // the renderer's castShadows
    assets::MaterialRef material;  // the material drawn with (may be empty)
    const MeshRenderer* renderer = nullptr;
    assets::Bounds worldBounds;  // of the mesh under `world`
};

// Nothing a scene holds is this large or this far from the origin (metres); a draw beyond it comes
// from a broken transform and would only burn the rasteriser's time.
constexpr float kMaxWorldExtent = 1.0e5f;

// The planes of a view-projection matrix's frustum, to cull what a camera cannot see.
struct Frustum {
    std::array<glm::vec4, 6> planes{};  // inside: dot(plane.xyz, p) + plane.w >= 0
    explicit Frustum(const glm::mat4& viewProj);
    bool intersects(const assets::Bounds& b) const;
};

enum class OverlayLayer { UnderUI, OverUI };

class RenderWorld : public eng::Subsystem {
public:
    // ---- registration (the components call these) ----
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(RainEffect* r);
    void remove(RainEffect* r);
    void add(ScreenTint* t);
    void remove(ScreenTint* t);
    void add(CursorRelease* c);
    void remove(CursorRelease* c);
    void add(ParticleEmitter* e);
    void remove(ParticleEmitter* e);

    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    // The active and enabled particle emitters, in the order they were switched on.
    const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
    // The active and enabled cameras, lowest depth first (drawn in this order, so a higher depth
    // draws over a lower one); equal depths keep the order in which the cameras were created.
    std::vector<Camera*> camerasInDepthOrder() const;
    // The first active and enabled camera on an object tagged "MainCamera", in creation order.
    Camera* mainCamera() const;
    // The first active and enabled directional light; null when there is none.
    Light* mainLight() const;
    // The active and enabled lights, in the order they were switched on.
    const std::vector<Light*>& lights() const { return lights_; }

    // What `camera` sees: the renderers on layers in its culling mask, opaque items first. With an
    // aspect ratio, only what lies in the camera's view for that aspect. A renderer whose world
    // transform is not finite, or reaches past kMaxWorldExtent, is left out with one error line
    // naming its object (once while it stays registered).
    std::vector<DrawItem> collect(const Camera& camera, float aspect = 0.0f) const;
    // What `camera`'s layers hold inside another volume (a shadow cascade's), same rules otherwise.
    std::vector<DrawItem> collect(const Camera& camera, const Frustum& volume) const;
    // The registered renderers that collect() has left out for a broken transform.
    const std::vector<const MeshRenderer*>& refusedRenderers() const { return reportedBroken_; }

    // The active scene's environment (read again when the scene changes).
    const Environment& environment();

    // ---- full-screen overlays ----
    // `draw` is called every rendered frame with a painter over the whole screen. UnderUI
    // overlays are drawn over the 3D view and under the UI canvases (rain, blood); OverUI ones
    // over everything (the fader, the ad overlay, which register themselves). Lower `order`
    // first; equal orders in the order they were added. Returns an id for removeOverlay.
    int addOverlay(std::string name, OverlayLayer layer, int order, std::function<void(Painter&)> draw);
    bool removeOverlay(int id);
    std::vector<std::string> overlayNames() const;
    // Draws one layer: hooks and ScreenTint components, plus the rain under the UI.
    void drawOverlays(Painter& painter, OverlayLayer layer);

    // ---- pointer takers ----
    // A layer over everything (the full-screen ad) may take the pointer from the game: while its
    // `holds` answers true, the window frees the mouse and hands every left press to `press`
    // (the screen size and the press, in drawable pixels) instead of to the game and its UI.
    struct PointerTaker {
        std::function<bool()> holds;
        std::function<void(eng::vec2 screen, eng::vec2 px)> press;
    };
    int addPointerTaker(std::string name, PointerTaker taker);  // an id for removePointerTaker
    bool removePointerTaker(int id);
    // The first taker, in the order they were added, that holds the pointer now; null if none.
    const PointerTaker* pointerHolder() const;

    // ---- mouse capture ----
    // The game asks for a captured (relative) mouse during play and a free pointer in menus;
    // a shown CursorRelease (a dialog to click) frees it meanwhile. The window applies
    // cursorLocked(), and lets the player step out with Escape and back in with a click.
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorLockRequested() const { return cursorLocked_; }
    bool cursorLocked() const { return cursorLocked_ && releases_.empty(); }
    // A dialog to click (a shown CursorRelease) is up.
    bool dialogShown() const { return !releases_.empty(); }

    uint64_t nextSequence() { return ++sequence_; }

private:
    std::vector<DrawItem> collectIn(const Camera& camera, const Frustum& frustum, bool cull) const;
    struct Overlay {
        int id;
        std::string name;
        OverlayLayer layer;
        int order;
        std::function<void(Painter&)> draw;
    };
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RainEffect*> rain_;
    std::vector<ScreenTint*> tints_;
    std::vector<CursorRelease*> releases_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    struct Taker {
        int id;
        std::string name;
        PointerTaker taker;
    };
    std::vector<Taker> takers_;
    int nextTakerId_ = 1;
    bool cursorLocked_ = false;
    uint64_t sequence_ = 0;
    int environmentScene_ = -1;
    Environment environment_;
    mutable std::vector<const MeshRenderer*> reportedBroken_;  // told once each
};

// The render world of the live engine.
RenderWorld& world();

}  // namespace render
