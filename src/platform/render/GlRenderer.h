#pragma once
// The forward renderer: OpenGL 3.3 core through libepoxy. Linear light into a floating-point
// target: the sun with cascaded shadow maps, a sky/ground hemisphere ambient, point lights, a sky
// drawn from the sun's direction with fog that fades into it, terrain blended from detail layers
// by slope and height, particles; then bloom, exposure, a filmic tone curve, FXAA or MSAA, and
// sRGB for the screen (present()). A camera draws only what lies in its view; a cascade draws
// only what casts into it. GPU copies of a scene's meshes and textures are made while it loads
// (prepare), others on first use; each is refreshed when its version changes.
// Needs a current GL context for everything but construction.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/Mesh.h"
#include "platform/assets/Texture.h"
#include "platform/render/Camera.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Sky.h"

namespace render {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders. False with `err` when the driver refuses them.
    bool init(std::string& err);
    void shutdown();

    // The quality preset drawn with (shadows, anti-aliasing, bloom); takes effect at the next frame.
    void setQuality(const QualityPreset& q);
    const QualityPreset& quality() const { return quality_; }

    // Starts a frame of w x h pixels in the 3D target (cleared to black: nothing shows where no
    // camera draws).
    void beginFrame(int width, int height);
    // Draws what one camera sees over the whole frame, after its clear.
    void drawCamera(const Camera& camera, RenderWorld& world, int width, int height);
    // Puts the 3D picture on the screen's framebuffer (tone-mapped, with bloom and anti-aliasing);
    // the UI draws over it afterwards.
    void present(int width, int height);
    // Drops GPU copies whose mesh or texture is gone, or that were not used for a while and were
    // not uploaded by prepare().
    void endFrame();

    // Uploads every mesh and texture a scene may draw and builds the shader variants they need (a
    // software rasteriser compiles one per kind of texture and blending on its first draw), so
    // that play creates no GL object for what the scene holds. What prepare uploads stays until
    // the next prepare. Call it while the scene loads, before its first frame is drawn.
    void prepare(const std::vector<assets::MeshRef>& meshes,
                 const std::vector<std::shared_ptr<assets::Texture>>& textures);
    // GPU meshes and textures made or refreshed so far (uploads during play should not move it).
    uint64_t uploads() const { return uploads_; }

    // The GPU texture of `t`, uploaded or refreshed as needed (also for the UI's images).
    GLuint texture(const assets::Texture& t);

    // What the 3D view of the last frame cost: draw calls and triangles over every camera.
    struct FrameStats {
        int drawCalls = 0;
        int64_t triangles = 0;
        int shadowDrawCalls = 0;  // of drawCalls, into the shadow maps
    };
    const FrameStats& frameStats() const { return stats_; }

    // Whether the driver rasterises on the CPU (llvmpipe and the like), and the anisotropy of the
    // sampler the 3D view draws textures with (1: none).
    bool softwareRasteriser() const { return software_; }
    float anisotropy() const;

private:
    struct GpuMesh {
        std::weak_ptr<assets::Mesh> source;
        uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        uint64_t lastUsed = 0;
        bool pinned = false;  // uploaded by prepare(): kept until the next one
    };
    struct GpuTexture {
        uint64_t id = 0;
        uint64_t version = 0;
        GLuint name = 0;
        uint64_t lastUsed = 0;
        bool pinned = false;
        int width = 0, height = 0;
    };
    // The lit program's uniforms.
    struct LitUniforms {
        GLint model, viewProj, normalMat, tiling, tex, hasTex, color, unlit;
        GLint sunToward, sunColor, skyAmbient, groundAmbient, camPos, camForward, fog, fogOn;
        GLint zenith, horizon, ground, glow, sunDisc;
        GLint shadow, cascades, shadowMat, split, shadowTexel;
        GLint pointCount, pointPos, pointColor;
        GLint terrain, patchTex, rockTex, terrainHeights, patchCover;
    };
    struct Targets {
        int width = 0, height = 0, samples = 0;
        GLuint fbo = 0, color = 0, depth = 0;  // what the cameras draw into (MSAA renderbuffers when samples)
        GLuint resolveFbo = 0, resolveTex = 0;                // single-sample copy for the post pass
        GLuint brightFbo[2] = {0, 0}, brightTex[2] = {0, 0};  // bloom at a quarter of the size
        int bloomW = 0, bloomH = 0;
    };
    struct Shadows {
        int size = 0, layers = 0;
        GLuint tex = 0;
        GLuint fbo[3] = {0, 0, 0};
        int cascades = 0;
        glm::mat4 viewProj[3];
        float split[3] = {0, 0, 0};
        float texel[3] = {0, 0, 0};
        bool drawn[3] = {false, false, false};  // since the maps were made
    };

    GpuMesh* mesh(const assets::MeshRef& m);
    void drawSky(const Camera& camera, const glm::mat4& viewProj);
    static void release(GpuMesh& g);
    void setSkyUniforms(GLuint program, const SkyLight& sky, const eng::vec3& sunToward);
    void setLitState(const glm::mat4& viewProj, const eng::vec3& camPos, const eng::vec3& camForward,
                     const Environment& env);
    void drawItem(const DrawItem& d, GpuMesh& g, bool& blending);
    bool initParticles(std::string& err);
    void drawParticles(const Camera& camera, RenderWorld& world, const glm::mat4& viewProj,
                       const eng::vec3& camPos, const Environment& env);
    void ensureTargets(int width, int height);
    // Drawing straight into the screen's framebuffer, tone-mapped in each shader (no HDR target).
    bool direct() const { return targets_.fbo == 0; }
    void releaseTargets();
    void ensureShadowMaps();
    void releaseShadowMaps();
    void renderShadows(const Camera& camera, RenderWorld& world, float aspect, const eng::vec3& lightDir);
    void setPointLights(RenderWorld& world, const eng::vec3& camPos);
    void bindTerrainLayers(const DrawItem& d);

    GLuint litProgram_ = 0, skyProgram_ = 0, fullScreenVao_ = 0, repeatSampler_ = 0;
    GLuint shadowProgram_ = 0, brightProgram_ = 0, blurProgram_ = 0, postProgram_ = 0;
    LitUniforms lit_{};
    struct {
        GLint invViewProj, camPos;
    } sky_{};
    struct {
        GLint lightViewProj, model;
    } shadowU_{};
    struct {
        GLint scene, exposure;
    } bright_{};
    struct {
        GLint image, step;
    } blur_{};
    struct {
        GLint scene, bloom, bloomOn, bloomStrength, exposure, fxaa;
    } post_{};
    GLuint particleProgram_ = 0, particleVao_ = 0, particleQuad_ = 0, particleInstances_ = 0;
    struct {
        GLint viewProj, right, up, camPos, fogColor, fog, fogOn, additive;
    } particle_{};
    std::vector<float> particleData_;  // per-instance position, size and colour, reused
    std::unordered_map<const assets::Mesh*, GpuMesh> meshes_;
    std::unordered_map<const assets::Texture*, GpuTexture> textures_;
    QualityPreset quality_;
    Targets targets_;
    Shadows shadows_;
    SkyLight skyLight_;
    eng::vec3 sunToward_{0, 1, 0};
    float exposure_ = 1;
    uint64_t frame_ = 0;
    FrameStats stats_;
    bool software_ = false;
    uint64_t uploads_ = 0;
};

// True for the GL_RENDERER strings of Mesa's CPU rasterisers ("llvmpipe (LLVM 15.0.6, 256 bits)").
bool isSoftwareRasteriser(std::string_view glRenderer);

}  // namespace render
