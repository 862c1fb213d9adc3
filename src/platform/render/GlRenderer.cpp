/*
 * Draws the scene with OpenGL, camera by camera: sun shadows where they apply, opaque items, sky,
 * see-through items and particles, into a half-float target or straight to the screen. init comes
 * first; then a frame is beginFrame, drawCamera per camera in drawing order, present and endFrame.
 * drawCamera leaves its exposure, sun and sky in members that the later passes read. Meshes and
 * textures are uploaded on first use, stamped with the frame number and dropped by endFrame when
 * long unused, unless prepare pinned them. The GL context must be current throughout, shutdown
 * included.
 */
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/assets/AssetLibrary.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"

namespace render {

namespace {

// Particles: one quad per particle, instanced; a soft disc that fades with the fog.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamPos;
out vec2 vCorner;
out vec4 vColor;
out float vDist;
void main() {
    vec3 wp = aPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aPosSize.w);
    vCorner = aCorner;
    vColor = aColor;
    vDist = length(wp - uCamPos);
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// The disc is solid up to 0.35 of its radius and fades to nothing at the rim. With fog from 20 to
// 120, a particle 70 away has f = 0.5: an additive one loses half its alpha, since mixing in fog
// colour would add light, and a covering one turns half fog-coloured. finish applies exposure,
// tone curve and sRGB encoding when no post pass will: 1.0 at exposure 1 becomes about 0.80,
// encoded as about 0.91.
const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in float vDist;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uFogOn;
uniform bool uAdditive;
uniform bool uDirect;
uniform float uExposure;
out vec4 fragColor;
vec3 finish(vec3 c) {
    if (!uDirect) return c;
    vec3 x = c * uExposure;
    x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    return mix(x * 12.92, 1.055 * pow(x, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, x));
}
void main() {
    float r = length(vCorner);
    if (r >= 1.0) discard;
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    vec3 c = vColor.rgb;
    if (uFogOn) {
        float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        if (uAdditive) a *= 1.0 - f; else c = mix(c, uFogColor, f);
    }
    fragColor = vec4(finish(c), a);
}
)";

// Returns the shader's name, or 0 with the compiler's log in err (cut to what the buffer holds). A
// failed shader is deleted here, so the caller has nothing to free.
GLuint compile(GLenum type, const char* src, std::string& err) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        err = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a linked program that the caller owns, or 0 with the reason in err. Every failing path
// deletes what was made up to that point.
GLuint link(const char* vs, const char* fs, std::string& err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader just marks it: GL frees it together with the program, so later
    // code has one name per program to look after.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        err = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void setVec3(GLint loc, const eng::vec3& v) {
    glUniform3f(loc, v.x, v.y, v.z);
}

// The fragment shader of a program that uses the sky function: its head, the sky, its body.
std::string withSky(const char* head, const char* body) {
    // GLSL wants a function declared before its use, so the shared sky code has to stand ahead of
    // the body that calls it.
    return std::string(head) + shaders::kSkyCommon + body;
}

}  // namespace

GlRenderer::~GlRenderer() {
    shutdown();
}

// Builds the programs, uniform tables and fixed GL objects. It stops at the first failure with err
// filled in; the names made so far stay in their members, where shutdown finds and deletes them.
bool GlRenderer::init(std::string& err) {
    // Kept in a named local because link reads the text through c_str, which is valid as long as
    // the string lives.
    const std::string litFragment = withSky(shaders::kLitFragmentHead, shaders::kLitFragmentBody);
    litProgram_ = link(shaders::kLitVertex, litFragment.c_str(), err);
    if (!litProgram_) return false;
    const std::string skyFragment = withSky(shaders::kSkyFragmentHead, shaders::kSkyFragmentBody);
    skyProgram_ = link(shaders::kFullScreenVertex, skyFragment.c_str(), err);
    if (!skyProgram_) return false;
    shadowProgram_ = link(shaders::kShadowVertex, shaders::kShadowFragment, err);
    if (!shadowProgram_) return false;
    brightProgram_ = link(shaders::kFullScreenVertex, shaders::kBrightFragment, err);
    if (!brightProgram_) return false;
    blurProgram_ = link(shaders::kFullScreenVertex, shaders::kBlurFragment, err);
    if (!blurProgram_) return false;
    postProgram_ = link(shaders::kFullScreenVertex, shaders::kPostFragment, err);
    if (!postProgram_) return false;
    auto L = [&](const char* n) { return glGetUniformLocation(litProgram_, n); };
    // Filled by position, so this list must follow the order of the struct's fields: a swap still
    // compiles but sends values to the wrong uniforms. A name the linker dropped gives -1, which
    // the glUniform calls ignore.
    lit_ = {L("uModel"),       L("uViewProj"),      L("uNormalMat"),      L("uTiling"),     L("uTex"),
            L("uHasTex"),      L("uColor"),         L("uUnlit"),          L("uSunToward"),  L("uSunColor"),
            L("uSkyAmbient"),  L("uGroundAmbient"), L("uCamPos"),         L("uCamForward"), L("uFog"),
            L("uFogOn"),       L("uZenith"),        L("uHorizon"),        L("uGround"),     L("uGlow"),
            L("uSunDisc"),     L("uShadow"),        L("uCascades"),       L("uShadowMat"),  L("uSplit"),
            L("uShadowTexel"), L("uPointCount"),    L("uPointPos"),       L("uPointColor"), L("uTerrain"),
            L("uPatchTex"),    L("uRockTex"),       L("uTerrainHeights"), L("uPatchCover")};
    sky_ = {glGetUniformLocation(skyProgram_, "uInvViewProj"), glGetUniformLocation(skyProgram_, "uCamPos")};
    shadowU_ = {glGetUniformLocation(shadowProgram_, "uLightViewProj"),
                glGetUniformLocation(shadowProgram_, "uModel")};
    bright_ = {glGetUniformLocation(brightProgram_, "uScene"),
               glGetUniformLocation(brightProgram_, "uExposure")};
    blur_ = {glGetUniformLocation(blurProgram_, "uImage"), glGetUniformLocation(blurProgram_, "uStep")};
    auto P = [&](const char* n) { return glGetUniformLocation(postProgram_, n); };
    post_ = {P("uScene"), P("uBloom"), P("uBloomOn"), P("uBloomStrength"), P("uExposure"), P("uFxaa")};
    // Texture units of the lit program: 0 the surface, 1 the shadow maps, 2 and 3 terrain layers.
    glUseProgram(litProgram_);
    // Sampler units are stored in the program, so setting them once is enough, but the program
    // must be in use at that moment. Left at the default unit 0, the shadow array and the plain 2D
    // textures would share a unit, and GL refuses to draw with two sampler types on one unit.
    glUniform1i(lit_.tex, 0);
    glUniform1i(lit_.shadow, 1);
    glUniform1i(lit_.patchTex, 2);
    glUniform1i(lit_.rockTex, 3);
    glUseProgram(0);
    // The full-screen passes feed no vertex attributes, yet the core profile refuses to draw
    // without a vertex array bound, so they share this empty one.
    glGenVertexArrays(1, &fullScreenVao_);
    if (!initParticles(err)) return false;
    // The 3D view repeats textures (tiled ground); the UI samples the same textures clamped.
    glGenSamplers(1, &repeatSampler_);
    glSamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(repeatSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(repeatSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Ground seen at a low angle stays sharp instead of smearing into streaks. Not on a software
    // rasteriser: Mesa's llvmpipe (as in Debian 12) filters anisotropically with an elliptical
    // average over every texel under a pixel's footprint, so ground seen near the horizon costs
    // one raster thread seconds per frame (the dusk chase camera took 7 s for the terrain alone).
    software_ = isSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!software_ && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glSamplerParameterf(repeatSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
    return true;
}

// Just stores the preset. The next beginFrame compares it with the existing targets and shadow
// maps and rebuilds what differs. Change it between frames: renderShadows and present read it too
// and expect the targets made for it.
void GlRenderer::setQuality(const QualityPreset& q) {
    quality_ = q;
}

// Reads the value back from the sampler, so it tells what is in effect and not what was asked for.
// It is 1 before init, without the extension, and on a software rasteriser, where init leaves the
// sampler's default.
float GlRenderer::anisotropy() const {
    if (!repeatSampler_ || !epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) return 1.0f;
    GLfloat v = 1.0f;
    glGetSamplerParameterfv(repeatSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, &v);
    return v;
}

// A case-sensitive substring search, because the renderer string usually carries more than the
// name: "llvmpipe (LLVM ...)" matches through its first word.
bool isSoftwareRasteriser(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR "})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

// Zeroing the names makes a second release do nothing and makes mesh() see the entry as not
// uploaded.
void GlRenderer::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ebo) glDeleteBuffers(1, &g.ebo);
    g.vao = g.vbo = g.ebo = 0;
}

// May run twice, by hand and again from the destructor: the caches are emptied and the names
// zeroed, so the second run finds nothing of theirs to delete.
void GlRenderer::shutdown() {
    for (auto& [k, g] : meshes_) release(g);
    meshes_.clear();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.name);
    textures_.clear();
    releaseTargets();
    releaseShadowMaps();
    for (GLuint* p : {&litProgram_, &skyProgram_, &shadowProgram_, &brightProgram_, &blurProgram_,
                      &postProgram_, &particleProgram_})
        if (*p) glDeleteProgram(*p), *p = 0;
    if (fullScreenVao_) glDeleteVertexArrays(1, &fullScreenVao_);
    if (repeatSampler_) glDeleteSamplers(1, &repeatSampler_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleQuad_) glDeleteBuffers(1, &particleQuad_);
    if (particleInstances_) glDeleteBuffers(1, &particleInstances_);
    fullScreenVao_ = repeatSampler_ = particleVao_ = particleQuad_ = particleInstances_ = 0;
}

// ---- render targets ---------------------------------------------------------------------------

void GlRenderer::releaseTargets() {
    Targets& t = targets_;
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.resolveFbo) glDeleteFramebuffers(1, &t.resolveFbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.resolveTex) glDeleteTextures(1, &t.resolveTex);
    // GL skips zero names in these arrays, so targets that were not created need no test.
    glDeleteFramebuffers(2, t.brightFbo);
    glDeleteTextures(2, t.brightTex);
    // Also resets the stored size and sample count, so that ensureTargets cannot take the released
    // targets for current ones.
    t = {};
}

// Makes the framebuffers fit the size and quality, and returns early when they already do. Without
// HDR, fbo stays 0, which is the screen's own framebuffer, so the rest of the renderer can bind
// targets_.fbo in both modes.
void GlRenderer::ensureTargets(int width, int height) {
    if (!quality_.hdr) {
        // Straight into the screen's framebuffer: no target to keep.
        if (targets_.fbo) releaseTargets();
        targets_.width = width;
        targets_.height = height;
        return;
    }
    int samples = std::max(0, quality_.msaaSamples);
    if (samples > 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // Capped before the comparison below: a request for 8 samples on a driver that allows 4 is
        // stored as 4 and compared as 4. Comparing the raw request would rebuild the targets every
        // frame.
        samples = std::min(samples, static_cast<int>(most));
    }
    Targets& t = targets_;
    if (t.fbo && t.width == width && t.height == height && t.samples == samples) return;
    releaseTargets();
    t.width = width;
    t.height = height;
    t.samples = samples;
    // The colour the cameras draw: half floats, so that the sun disc and flames can be brighter
    // than white until the tone curve.
    auto colorTexture = [](GLuint& tex, int w, int h) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Storage without contents: the cameras or the bloom passes draw into it before it is
        // read.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    colorTexture(t.resolveTex, width, height);
    glGenFramebuffers(1, &t.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.resolveTex, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    if (samples > 0) {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        // Colour and depth must have the same sample count, or the framebuffer is incomplete and
        // nothing can be drawn into it.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    } else {
        // No MSAA: the cameras draw straight into the texture the post pass reads.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        t.fbo = t.resolveFbo;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // A 1920x1080 picture gets 480x270 bloom buffers. The lower bound keeps a window under 4
    // pixels wide or high from asking for a texture of size 0.
    t.bloomW = std::max(1, width / 4);
    t.bloomH = std::max(1, height / 4);
    for (int i = 0; i < 2; ++i) {
        colorTexture(t.brightTex[i], t.bloomW, t.bloomH);
        glGenFramebuffers(1, &t.brightFbo[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, t.brightFbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.brightTex[i], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (t.fbo == t.resolveFbo) t.resolveFbo = 0;  // one framebuffer: released once
}

void GlRenderer::releaseShadowMaps() {
    Shadows& s = shadows_;
    if (s.tex) glDeleteTextures(1, &s.tex);
    glDeleteFramebuffers(3, s.fbo);
    // Clears the drawn flags as well, so that new maps get all their cascades drawn before the
    // every-other-frame scheme starts.
    s = {};
}

// Keeps one depth layer per cascade. The preset's values are clamped first, to at most 3 cascades
// (the fixed arrays hold 3) and 256 to 4096 texels a side, and the clamped values are what is
// compared, so an out-of-range preset does not rebuild the maps each frame.
void GlRenderer::ensureShadowMaps() {
    const int layers = std::clamp(quality_.shadowCascades, 0, 3);
    const int size = std::clamp(quality_.shadowMapSize, 256, 4096);
    Shadows& s = shadows_;
    if (layers == 0) {
        if (s.tex) releaseShadowMaps();
        return;
    }
    if (s.tex && s.layers == layers && s.size == size) return;
    releaseShadowMaps();
    s.layers = layers;
    s.size = size;
    glGenTextures(1, &s.tex);
    glBindTexture(GL_TEXTURE_2D_ARRAY, s.tex);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, layers, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler with linear filtering: each tap is already a 2x2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup hands in its own depth and gets back the share of texels it passes: lit where that
    // depth is less than or equal to the stored one, shadowed where a caster lies nearer the sun.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(layers, s.fbo);
    for (int i = 0; i < layers; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo[i]);
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, s.tex, 0, i);
        // These framebuffers have depth and no colour, so drawing and reading of colour are
        // switched off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- frame --------------------------------------------------------------------------------------

void GlRenderer::beginFrame(int width, int height) {
    ++frame_;
    stats_ = {};
    ensureTargets(std::max(1, width), std::max(1, height));
    ensureShadowMaps();
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.fbo);
    glViewport(0, 0, width, height);
    // The scissor box and the depth mask also limit glClear, so whatever an earlier pass left in
    // them must be undone before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Shared by the lit and sky programs, so locations are looked up by name for the given program.
// That program must already be in use, because glUniform writes to the current one; names it lacks
// yield -1 and are ignored.
void GlRenderer::setSkyUniforms(GLuint program, const SkyLight& sky, const eng::vec3& sunToward) {
    auto U = [&](const char* n) { return glGetUniformLocation(program, n); };
    glUniform1i(U("uDirect"), direct() ? 1 : 0);
    glUniform1f(U("uExposure"), exposure_);
    setVec3(U("uSunToward"), sunToward);
    setVec3(U("uZenith"), sky.zenith);
    setVec3(U("uHorizon"), sky.horizon);
    setVec3(U("uGround"), sky.ground);
    setVec3(U("uGlow"), sky.glow);
    glUniform1f(U("uSunDisc"), sky.sunDisc);
}

void GlRenderer::drawSky(const Camera& camera, const glm::mat4& viewProj) {
    glUseProgram(skyProgram_);
    // The inverse leads from clip space back to the world, which gives the full-screen triangle a
    // view direction per pixel.
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    setVec3(sky_.camPos, camera.transform().position());
    setSkyUniforms(skyProgram_, skyLight_, sunToward_);
    // At the far plane, where the depth buffer still holds its clear value.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared value, so "less or equal" lets it pass on untouched
    // pixels, where "less" would reject it everywhere. Depth writes are off because the sky must
    // not hide what is drawn later.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(fullScreenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Draws the depth of the casters as seen from the sun, one map per slice of the camera's view. The
// cascade count stays 0 on the early returns, and setLitState passes it on, so the lit shader then
// reads no shadow map.
void GlRenderer::renderShadows(const Camera& camera, RenderWorld& world, float aspect,
                               const eng::vec3& lightDir) {
    Shadows& s = shadows_;
    s.cascades = 0;
    if (!s.tex || s.layers == 0) return;
    const eng::Transform& ct = camera.transform();
    const eng::vec3 camPos = ct.position(), fwd = ct.forward(), right = ct.right(), up = ct.up();
    const float nearD = std::max(0.05f, camera.nearClipPlane);
    // Shadows end at the preset's distance even when the camera sees farther; spreading the maps
    // over the whole view would make their texels too coarse.
    const float farD = std::min(camera.farClipPlane, quality_.shadowDistance);
    if (farD <= nearD) return;
    // Half the view angle, so the clamp keeps the tangent finite: 180 degrees would ask for the
    // tangent of 90.
    const float tanY = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float tanX = tanY * aspect;
    // Split the view between the cascades: mostly logarithmic, so the near one is sharp.
    float from = nearD;
    const eng::vec3 L = glm::normalize(lightDir);
    // lookAt needs an up vector that is not parallel to the view direction. With the sun almost
    // overhead, world up would be parallel, so Z takes its place.
    const eng::vec3 lightUp = std::fabs(L.y) > 0.99f ? eng::vec3(0, 0, 1) : eng::vec3(0, 1, 0);
    glUseProgram(shadowProgram_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin parts (leaves, ears) cast from either side
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun. Without it a lit surface would compare
    // against its own rounded depth and break out in dark stripes.
    glPolygonOffset(1.6f, 2.0f);
    glViewport(0, 0, s.size, s.size);
    for (int i = 0; i < s.layers; ++i) {
        const float k = static_cast<float>(i + 1) / static_cast<float>(s.layers);
        const float logSplit = nearD * std::pow(farD / nearD, k);
        const float linSplit = nearD + (farD - nearD) * k;
        // From 0.3 to 120 m in three cascades, the first split is 0.75 * 2.21 + 0.25 * 40.2, about
        // 11.7 m, and the second about 32.2 m. Purely logarithmic splits would end the first at
        // 2.2 m and waste a map on the ground at one's feet. The last split is set to farD itself,
        // free of rounding error.
        const float to = i + 1 == s.layers ? farD : 0.75f * logSplit + 0.25f * linSplit;
        // The sphere around this slice of the view: its size does not change as the camera turns,
        // so shadow edges do not crawl.
        eng::vec3 corners[8];
        int c = 0;
        for (float d : {from, to})
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f})
                    corners[c++] = camPos + fwd * d + right * (sx * d * tanX) + up * (sy * d * tanY);
        eng::vec3 center(0.0f);
        for (const eng::vec3& p : corners) center += p / 8.0f;
        float radius = 0;
        for (const eng::vec3& p : corners) radius = std::max(radius, glm::length(p - center));
        // Rounded up to a sixteenth of a metre, 10.03 to 10.0625 for example, so that float noise
        // in the corners does not alter the texel size from frame to frame and undo the snapping
        // below.
        radius = std::ceil(radius * 16.0f) / 16.0f;
        const float texelWorld = 2.0f * radius / static_cast<float>(s.size);
        // Casters up to 50 m toward the sun still reach into the slice (a 7 m tree under a sun 8
        // degrees high).
        const float back = 50.0f;
        // The eye stands 50 m sunward of the sphere. With a radius of 20 m it is 70 m from the
        // centre, the sphere spans depths 50 to 90, and the projection's far plane, 2 * 20 + 50,
        // ends exactly behind it.
        glm::mat4 view = glm::lookAt(center - L * (radius + back), center, lightUp);
        // Whole texels only, so the map does not shimmer as the camera moves.
        glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
        // Measures where the world origin falls on the map and moves the view so that it falls on
        // a whole texel. With texels of 0.25 m an origin at 3.4 goes to 3.5, a shift of 0.1.
        // Static geometry then covers the same texels from one frame to the next.
        const glm::vec2 snapped = glm::round(glm::vec2(origin) / texelWorld) * texelWorld;
        view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0)) * view;
        const glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + back);
        // The outer cascades are drawn every other frame (their texels are large: a frame's lag
        // does not show); the matrix they are read with stays the one they were drawn with.
        const bool redraw = i == 0 || !s.drawn[i] || ((frame_ + static_cast<uint64_t>(i)) & 1u) == 0;
        s.drawn[i] = true;
        // Moved on before the skip, because the next slice starts where this one ends whether or
        // not this one is redrawn.
        from = to;
        if (!redraw) continue;
        // Matrix, split and texel size are stored together and just when the map is redrawn: they
        // describe what the map holds, and setLitState sends them to the shader as a set.
        s.viewProj[i] = proj * view;
        s.split[i] = to;
        s.texel[i] = texelWorld;
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo[i]);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(shadowU_.lightViewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj[i]));
        // Small parts (an ear, a hoof, a stone) cast nothing one would miss at a glance, and each
        // would be a draw of its own.
        const float smallest = std::max(texelWorld * 3.0f, 0.5f);
        for (const DrawItem& d : world.collect(camera, Frustum(s.viewProj[i]))) {
            if (!d.castShadows || glm::determinant(glm::mat3(d.world)) == 0.0f) continue;
            const glm::vec3 size = d.worldBounds.size();
            if (std::max(size.x, std::max(size.y, size.z)) < smallest) continue;
            GpuMesh* g = mesh(d.mesh);
            if (!g) continue;
            glUniformMatrix4fv(shadowU_.model, 1, GL_FALSE, glm::value_ptr(d.world));
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            ++stats_.shadowDrawCalls;
            stats_.triangles += g->count / 3;
        }
    }
    s.cascades = s.layers;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.fbo);
}

// Picks the lights by strength, range and closeness and sends them to the lit program, which must
// be in use. Directional lights are left out, as the sun comes in through the sky values.
void GlRenderer::setPointLights(RenderWorld& world, const eng::vec3& camPos) {
    // The four strongest near the camera light the scene; a faded flash no longer counts.
    struct Near {
        float score;
        eng::vec4 pos;
        eng::vec3 color;
    };
    std::vector<Near> near;
    for (const Light* l : world.lights()) {
        if (l->type == LightType::Directional) continue;
        const float intensity = l->currentIntensity();
        if (intensity <= 0 || l->range <= 0) continue;
        const eng::vec3 p = l->transform().position();
        const float d = glm::length(p - camPos);
        // Beyond its range plus 150 m a light is dropped outright. The margin keeps a distant
        // light that still brightens ground in view.
        if (d > l->range + 150.0f) continue;
        // The score is intensity times range over distance: intensity 3 and range 20 at 9 m gives
        // 60 / 10 = 6, which beats intensity 8 and range 20 at 39 m with 160 / 40 = 4. The colour
        // is already multiplied by the intensity here.
        near.push_back(
            {intensity * l->range / (1.0f + d), eng::vec4(p, l->range), toLinear(l->color) * intensity});
    }
    std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.score > b.score; });
    const int n = static_cast<int>(std::min<size_t>(near.size(), 4));
    // The arrays are sent at full length, with unused entries at zero; the count sent along tells
    // the shader how many are in use.
    GLfloat pos[16] = {0}, col[12] = {0};
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k) pos[i * 4 + k] = near[static_cast<size_t>(i)].pos[k];
        for (int k = 0; k < 3; ++k) col[i * 3 + k] = near[static_cast<size_t>(i)].color[k];
    }
    glUniform1i(lit_.pointCount, n);
    glUniform4fv(lit_.pointPos, 4, pos);
    glUniform3fv(lit_.pointColor, 4, col);
}

// Draws one camera over what earlier cameras left. The order is fixed: light and sky values first,
// since the shadow and lit passes read them, then shadows, the clear, opaque items, sky,
// see-through items and particles.
void GlRenderer::drawCamera(const Camera& camera, RenderWorld& world, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const Environment& env = world.environment();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 viewProj = camera.projectionMatrix(aspect) * camera.viewMatrix();
    const eng::vec3 camPos = camera.transform().position();
    const eng::vec3 forward = camera.transform().forward();

    // A placeholder with a real length, so that normalising works in a scene without a main light;
    // the intensity of 0 that goes with it also rules out shadows.
    eng::vec3 lightDir(0.3f, -0.8f, 0.5f);
    eng::Color lightColor{0, 0, 0, 1};
    float intensity = 0;
    if (const Light* l = world.mainLight()) {
        lightDir = l->direction();
        lightColor = l->color;
        intensity = l->currentIntensity();
    }
    lightDir = glm::normalize(lightDir);
    sunToward_ = -lightDir;
    skyLight_ = skyLight(sunToward_, lightColor, intensity, env);
    // Kept in a member because present needs it after the cameras are done: the whole picture is
    // developed with the exposure of the camera drawn last.
    exposure_ = skyLight_.exposure;

    // The sun's shadows, for the cameras that draw the world (not a weapon camera over it).
    shadows_.cascades = 0;
    // A sun at or below the horizon casts no shadows, so its maps are not drawn.
    if (camera.clearFlags != CameraClearFlags::Depth && camera.clearFlags != CameraClearFlags::Nothing &&
        intensity > 0 && sunToward_.y > 0.0f)
        renderShadows(camera, world, aspect, lightDir);

    glBindFramebuffer(GL_FRAMEBUFFER, targets_.fbo);
    glViewport(0, 0, width, height);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);  // the sky fills every pixel that no opaque draw covers
            break;
        case CameraClearFlags::SolidColor: {
            const eng::Color& b = camera.backgroundColor;
            // The target holds linear light that the post pass encodes later, so the colour is
            // converted to linear for it. On the screen directly nothing encodes it afterwards,
            // and it goes in as given.
            const eng::vec3 c = direct() ? eng::vec3(b.r, b.g, b.b) : toLinear(b);
            glClearColor(c.x, c.y, c.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    setLitState(viewProj, camPos, forward, env);
    setPointLights(world, camPos);
    // Opaque items nearest first, so that the depth test spares the rasteriser what they hide;
    // see-through ones farthest first, so that each blends over what lies behind it.
    std::vector<DrawItem> items = world.collect(camera, aspect);
    std::vector<std::pair<float, size_t>> order(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const float depth = glm::dot(items[i].worldBounds.center() - camPos, forward);
        // The depth along the view direction becomes a sort key, negated for see-through items so
        // that one ascending sort serves both groups. Opaque items at 5 and 12 m sort as 5, 12;
        // see-through ones as -12, -5, farthest first. Equal keys keep the order of the list, so
        // overlapping items do not swap between frames.
        order[i] = {items[i].transparent ? -depth : depth, i};
    }
    const auto firstTransparent = std::stable_partition(
        order.begin(), order.end(), [&](const auto& o) { return !items[o.second].transparent; });
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(order.begin(), firstTransparent, byKey);
    std::stable_sort(firstTransparent, order.end(), byKey);
    // Shared by both draw calls: drawItem turns blending on at the first see-through item and
    // notes it here, so the state is switched once.
    bool blending = false;
    auto draw = [&](auto from, auto to) {
        for (auto it = from; it != to; ++it)
            if (GpuMesh* g = mesh(items[it->second].mesh)) drawItem(items[it->second], *g, blending);
    };
    draw(order.begin(), firstTransparent);
    // The sky after the opaque draws, behind all of them: only the pixels it shows are shaded.
    if (camera.clearFlags == CameraClearFlags::Skybox) {
        drawSky(camera, viewProj);
        // The sky pass changed the program and switched face culling and depth writes around, so
        // the lit state is set up afresh before the see-through items.
        setLitState(viewProj, camPos, forward, env);
        setPointLights(world, camPos);
    }
    draw(firstTransparent, order.end());
    drawParticles(camera, world, viewProj, camPos, env);
    glBindVertexArray(0);
    // A bound sampler overrides the settings of a texture, so it is taken off for code that relies
    // on the texture's own clamping. The depth mask goes back on because a later depth clear would
    // otherwise do nothing.
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
}

// Puts the lit program in use with the camera, sky, fog and shadow values, and sets the GL state
// that drawItem expects: depth test on, culling on, blending off. Call it before setPointLights
// and drawItem, which write to the current program.
void GlRenderer::setLitState(const glm::mat4& viewProj, const eng::vec3& camPos, const eng::vec3& camForward,
                             const Environment& env) {
    glUseProgram(litProgram_);
    glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(lit_.camPos, camPos);
    setVec3(lit_.camForward, camForward);
    setSkyUniforms(litProgram_, skyLight_, sunToward_);
    setVec3(lit_.sunColor, skyLight_.sunColor);
    setVec3(lit_.skyAmbient, skyLight_.skyAmbient);
    setVec3(lit_.groundAmbient, skyLight_.groundAmbient);
    glUniform2f(lit_.fog, env.fogStart, env.fogEnd);
    glUniform1i(lit_.fogOn, env.fog ? 1 : 0);
    const Shadows& s = shadows_;
    glUniform1i(lit_.cascades, s.cascades);
    if (s.cascades > 0) {
        // One call sends the matrices of the active cascades, reading on from the first element,
        // so they must lie next to each other in the array.
        glUniformMatrix4fv(lit_.shadowMat, s.cascades, GL_FALSE, glm::value_ptr(s.viewProj[0]));
        glUniform1fv(lit_.split, s.cascades, s.split);
        glUniform1fv(lit_.shadowTexel, s.cascades, s.texel);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, s.tex);
    glActiveTexture(GL_TEXTURE0);
    // Unit 1 is left out on purpose: a sampler object would replace the shadow texture's own
    // settings, and with them the depth comparison its lookups depend on.
    for (GLuint unit : {0u, 2u, 3u}) glBindSampler(unit, repeatSampler_);
    glUniform1i(lit_.terrain, 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Binds the patch texture to unit 2 and rock to unit 3 and switches the shader's terrain mode on
// for the next draw. If either texture cannot be had, the mode stays off and the ground shows its
// base texture alone.
void GlRenderer::bindTerrainLayers(const DrawItem& d) {
    // The layers that go with the ground's own texture: dry grass on sand, mud in grass, rock
    // showing through snow; steep ground is rock everywhere.
    const std::string base = d.texture ? d.texture->name : "";
    const char* patch = base == "sand" ? "grass_dry" : base == "snow" ? "rock" : "dirt";
    glUniform1f(lit_.patchCover, base == "sand" ? 0.4f : base == "snow" ? 0.15f : 0.1f);
    std::string err;
    auto& lib = assets::library();
    auto patchTex = lib.texture(patch, err);
    auto rockTex = lib.texture("rock", err);
    glUniform1i(lit_.terrain, patchTex && rockTex ? 1 : 0);
    if (!patchTex || !rockTex) return;
    const assets::Bounds& b = d.worldBounds;
    // The lowest and highest point of the ground in the world, which give the shader the height
    // range to work with.
    glUniform2f(lit_.terrainHeights, b.min.y, b.max.y);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, texture(*patchTex));
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, texture(*rockTex));
    // Other code binds the surface texture without choosing a unit, so unit 0 must be the active
    // one again.
    glActiveTexture(GL_TEXTURE0);
}

// Draws one item with the lit program, which setLitState must have set up. Blending goes on but
// not off here, so opaque items have to come before see-through ones.
void GlRenderer::drawItem(const DrawItem& d, GpuMesh& g, bool& blending) {
    if (d.transparent && !blending) {
        blending = true;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces do not write depth; otherwise one would hide another drawn after it
        // instead of blending with it.
        glDepthMask(GL_FALSE);
    }
    // Our view space is left-handed, so triangles that wind counter-clockwise around their
    // outward normal appear clockwise on screen; a mirroring scale turns that round again.
    const glm::mat3 m3(d.world);
    // The sign tells mirroring and zero tells a scale of 0 along some axis. The early return also
    // protects the inverse below, which would divide by zero.
    const float det = glm::determinant(m3);
    if (det == 0.0f) return;  // flattened to nothing: no area to draw
    glFrontFace(det < 0 ? GL_CCW : GL_CW);
    glUniformMatrix4fv(lit_.model, 1, GL_FALSE, glm::value_ptr(d.world));
    // Normals need the inverse transpose under uneven scale. Stretched by 2 along X, a slope along
    // (1, -1) becomes (2, -1); its normal (1, 1) becomes (0.5, 1), still at right angles, whereas
    // plain scaling would give (2, 1).
    const glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
    glUniformMatrix3fv(lit_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform2f(lit_.tiling, d.tiling.x, d.tiling.y);
    // Colour goes in as linear light, while alpha is a plain blend weight and stays as it is.
    const eng::vec3 c = toLinear(d.color);
    glUniform4f(lit_.color, c.x, c.y, c.z, d.color.a);
    glUniform1i(lit_.unlit, d.unlit ? 1 : 0);
    GLuint tex = d.texture ? texture(*d.texture) : 0;
    glUniform1i(lit_.hasTex, tex ? 1 : 0);
    // Done after texture(), which may itself bind while uploading, and needed when it did not,
    // since a cached texture is returned without being bound.
    glBindTexture(GL_TEXTURE_2D, tex);
    const bool terrain = d.mesh && d.mesh->heightField && tex;
    if (terrain) bindTerrainLayers(d);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    // Terrain mode belongs to this one draw; left on, it would paint the next item with the
    // ground's layers.
    if (terrain) glUniform1i(lit_.terrain, 0);
    ++stats_.drawCalls;
    stats_.triangles += g.count / 3;
}

// Turns the cameras' linear picture into the one on the screen: resolves the samples, makes the
// bloom, then runs the post pass with the exposure. In direct mode it has nothing to do.
void GlRenderer::present(int width, int height) {
    Targets& t = targets_;
    if (direct() || width <= 0 || height <= 0) return;  // the cameras drew on the screen already
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    GLuint sceneTex = t.resolveTex;
    if (t.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolveFbo);
        // A multisampled renderbuffer cannot be read as a texture, so its samples are averaged
        // into resolveTex first. Without multisampling the cameras drew into that texture
        // themselves.
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindVertexArray(fullScreenVao_);
    glActiveTexture(GL_TEXTURE0);
    // The repeating sampler must go: its mipmap filter would make these textures, which have no
    // mipmaps, incomplete, and repeating would let one edge of the picture bleed into the opposite
    // one.
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    if (quality_.bloom) {
        // What is brighter than white, at a quarter of the size, blurred both ways.
        glViewport(0, 0, t.bloomW, t.bloomH);
        glBindFramebuffer(GL_FRAMEBUFFER, t.brightFbo[0]);
        glUseProgram(brightProgram_);
        glUniform1i(bright_.scene, 0);
        glUniform1f(bright_.exposure, exposure_);
        glBindTexture(GL_TEXTURE_2D, sceneTex);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glUseProgram(blurProgram_);
        glUniform1i(blur_.image, 0);
        // Each pass blurs sideways from buffer 0 into 1, then upright from 1 back into 0, so no
        // draw reads the texture it writes and the result ends in buffer 0, which the post pass
        // reads. The step is one texel: 1/480 and 1/270 for a 480x270 buffer.
        for (int pass = 0; pass < 2; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, t.brightFbo[1]);
            glBindTexture(GL_TEXTURE_2D, t.brightTex[0]);
            glUniform2f(blur_.step, 1.0f / static_cast<float>(t.bloomW), 0.0f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindFramebuffer(GL_FRAMEBUFFER, t.brightFbo[0]);
            glBindTexture(GL_TEXTURE_2D, t.brightTex[1]);
            glUniform2f(blur_.step, 0.0f, 1.0f / static_cast<float>(t.bloomH));
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glUseProgram(postProgram_);
    glUniform1i(post_.scene, 0);
    glUniform1i(post_.bloom, 1);
    glUniform1i(post_.bloomOn, quality_.bloom ? 1 : 0);
    glUniform1f(post_.bloomStrength, 0.6f);
    glUniform1f(post_.exposure, exposure_);
    // Multisampling has smoothed the edges already, so the filter that smooths them in the
    // finished picture runs without it alone.
    glUniform1i(post_.fxaa, quality_.fxaa && t.samples == 0 ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, sceneTex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.brightTex[0]);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

// Returns the GPU copy of a mesh, uploading it when new or changed and marking it as used in this
// frame. Null for no mesh or one without indices, which callers skip.
GlRenderer::GpuMesh* GlRenderer::mesh(const assets::MeshRef& m) {
    if (!m || m->indices.empty()) return nullptr;
    GpuMesh& g = meshes_[m.get()];
    // The key is an address, which a new mesh can inherit from a freed one. The weak pointer tells
    // the two apart: it has expired and so does not equal m. A raised version means the same mesh
    // with edited contents.
    if (g.source.lock() != m || g.version != m->version || !g.vao) {
        release(g);
        ++uploads_;
        g.source = m;
        g.version = m->version;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(assets::Vertex)),
                     m->vertices.data(), GL_STATIC_DRAW);
        // The index buffer's binding is recorded in the vertex array, so it must happen while that
        // is bound; drawing later needs the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                     m->indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(assets::Vertex),
                              reinterpret_cast<void*>(offsetof(assets::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(assets::Vertex),
                              reinterpret_cast<void*>(offsetof(assets::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(assets::Vertex),
                              reinterpret_cast<void*>(offsetof(assets::Vertex, uv)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(m->indices.size());
    }
    g.lastUsed = frame_;
    return &g;
}

// Returns the GL name for a texture, or 0 when its size or data will not do. An upload binds it to
// the active unit and leaves it there; a cached one is not bound, so callers bind the result
// themselves.
GLuint GlRenderer::texture(const assets::Texture& t) {
    // Four bytes a pixel: a 2x3 texture needs 24. With less, GL would read past the end of the
    // data.
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<size_t>(t.width) * t.height * 4)
        return 0;
    GpuTexture& g = textures_[&t];
    // The id guards against another texture at a reused address, the version against edited
    // pixels. In both cases the existing GL name is kept and its contents are replaced.
    if (!g.name || g.id != t.id || g.version != t.version) {
        if (!g.name) glGenTextures(1, &g.name);
        ++uploads_;
        glBindTexture(GL_TEXTURE_2D, g.name);
        // The rows follow one another without padding. An alignment of 8 left by other code would
        // make GL expect the 12 bytes of a 3-pixel row to take 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
        // The texture's own filter ignores the smaller levels; they serve the repeating sampler of
        // the 3D view, whose filter reads them.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g.id = t.id;
        g.version = t.version;
    }
    g.lastUsed = frame_;
    return g.name;
}

// Uploads a scene's assets ahead of play and makes one tiny draw per shader and state combination,
// so that drivers which compile on first use do it now. The pins hold until the next call, which
// clears the old ones first.
void GlRenderer::prepare(const std::vector<assets::MeshRef>& meshes,
                         const std::vector<std::shared_ptr<assets::Texture>>& textures) {
    for (auto& [k, g] : meshes_) g.pinned = false;
    for (auto& [k, t] : textures_) t.pinned = false;
    GpuMesh* smallest = nullptr;
    for (const assets::MeshRef& m : meshes)
        if (GpuMesh* g = mesh(m)) {
            g->pinned = true;
            if (!smallest || g->count < smallest->count) smallest = g;
        }
    // One texture of each kind the rasteriser tells apart (power-of-two sides or not).
    std::vector<std::shared_ptr<assets::Texture>> kinds;
    auto kind = [](const assets::Texture& t) {
        auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
        // Two bits, one per side: 256x100 gives 1, 100x256 gives 2, 256x256 gives 3 and 100x100
        // gives 0. seenKinds then has a bit for each of these four values.
        return (pot(t.width) ? 1 : 0) | (pot(t.height) ? 2 : 0);
    };
    int seenKinds = 0;
    for (const std::shared_ptr<assets::Texture>& t : textures) {
        if (!t || !texture(*t)) continue;
        textures_[t.get()].pinned = true;
        if (!(seenKinds & (1 << kind(*t)))) {
            seenKinds |= 1 << kind(*t);
            kinds.push_back(t);
        }
    }
    // The warm-up draws go where play draws: the 3D target (beginFrame comes first) and, for the
    // shadow shader, a shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.fbo);
    // The particle shader's two blends, likewise, so the first shot's flash does not compile them.
    glViewport(0, 0, 1, 1);
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particle_.viewProj, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
    glUniform3f(particle_.right, 1, 0, 0);
    glUniform3f(particle_.up, 0, 1, 0);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    // One particle in the layout initParticles describes: position, size, then colour with alpha.
    const float one[] = {0, 0, 0, 1e-3f, 1, 1, 1, 0.5f};
    glBufferData(GL_ARRAY_BUFFER, sizeof(one), one, GL_STREAM_DRAW);
    for (bool additive : {false, true}) {
        glUniform1i(particle_.additive, additive ? 1 : 0);
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (!smallest) return;
    // The draws the scene's items make, once each into one pixel: untextured and with each kind of
    // texture, opaque and blended, either winding. beginFrame clears what they leave.
    glViewport(0, 0, 1, 1);
    Environment env;
    setLitState(glm::mat4(1.0f), eng::vec3(0.0f), eng::vec3(0, 0, 1), env);
    bool blending = false;
    // The null entry in front stands for "untextured". It also means that the last entry is null
    // when no texture was usable, which the terrain step below tests.
    kinds.insert(kinds.begin(), nullptr);
    // Opaque comes first, because drawItem does not turn blending off again once a see-through
    // draw has turned it on.
    for (float alpha : {1.0f, 0.5f})
        for (float mirror : {1.0f, -1.0f})
            for (const std::shared_ptr<assets::Texture>& t : kinds) {
                DrawItem d;
                // Tiny but not zero: the determinant is about 1e-9 either way, so drawItem does
                // not skip the draw, and its sign picks the winding.
                d.world = glm::scale(glm::mat4(1.0f), eng::vec3(mirror, 1.0f, 1.0f) * 1e-3f);
                d.texture = t;
                d.color.a = alpha;
                d.transparent = alpha < 1.0f;
                drawItem(d, *smallest, blending);
            }
    // Terrain layers, and a shadow caster.
    if (!kinds.empty() && kinds.back()) {
        DrawItem d;
        d.world = glm::scale(glm::mat4(1.0f), eng::vec3(1e-3f));
        d.texture = kinds.back();
        glUniform1i(lit_.terrain, 1);
        // Looks up the ground layers, which uploads them too, and sets the terrain mode according
        // to whether they were found.
        bindTerrainLayers(d);
        glBindTexture(GL_TEXTURE_2D, texture(*d.texture));
        glUniform1i(lit_.hasTex, 1);
        glBindVertexArray(smallest->vao);
        glDrawElements(GL_TRIANGLES, smallest->count, GL_UNSIGNED_INT, nullptr);
        glUniform1i(lit_.terrain, 0);
    }
    if (shadows_.tex) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadows_.fbo[0]);
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(shadowU_.lightViewProj, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
        glUniformMatrix4fv(shadowU_.model, 1, GL_FALSE,
                           glm::value_ptr(glm::scale(glm::mat4(1.0f), eng::vec3(1e-3f))));
        glBindVertexArray(smallest->vao);
        glDrawElements(GL_TRIANGLES, smallest->count, GL_UNSIGNED_INT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, targets_.fbo);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    // The warm-up draws went through the counters in drawItem and must not show up as part of the
    // frame.
    stats_ = {};
}

// Builds the particle program and a vertex array with two sources: four corners shared by the
// particles, and a stream of eight floats per particle that drawParticles fills.
bool GlRenderer::initParticles(std::string& err) {
    particleProgram_ = link(kParticleVertex, kParticleFragment, err);
    if (!particleProgram_) return false;
    auto P = [&](const char* n) { return glGetUniformLocation(particleProgram_, n); };
    particle_ = {P("uViewProj"), P("uRight"), P("uUp"),    P("uCamPos"),
                 P("uFogColor"), P("uFog"),   P("uFogOn"), P("uAdditive")};
    // In triangle strip order: the first three corners make one triangle, the last three the
    // other.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleInstances_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    // A divisor of 1 moves on once per particle instead of once per corner, so the four corners
    // share one position, size and colour.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Draws the emitters the camera can see, one instanced call each. It comes last in drawCamera,
// when opaque depth is complete: particles are tested against it but do not write it.
void GlRenderer::drawParticles(const Camera& camera, RenderWorld& world, const glm::mat4& viewProj,
                               const eng::vec3& camPos, const Environment& env) {
    // Farthest emitter first, and within a covering one farthest particle first, so that each
    // blends over what lies behind it; additive ones add up in any order.
    std::vector<std::pair<float, const ParticleEmitter*>> emitters;
    for (const ParticleEmitter* e : world.emitters())
        if (!e->particles().empty() && camera.sees(e->gameObject().layer()))
            emitters.push_back({glm::length(e->transform().position() - camPos), e});
    if (emitters.empty()) return;
    std::stable_sort(emitters.begin(), emitters.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const eng::vec3 right = camera.transform().right(), up = camera.transform().up();
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particle_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(particle_.right, right.x, right.y, right.z);
    glUniform3f(particle_.up, up.x, up.y, up.z);
    glUniform3f(particle_.camPos, camPos.x, camPos.y, camPos.z);
    // Covering particles fade into the horizon colour of the current sky.
    setVec3(particle_.fogColor, skyLight_.horizon);
    glUniform2f(particle_.fog, env.fogStart, env.fogEnd);
    glUniform1i(particle_.fogOn, env.fog ? 1 : 0);
    glUniform1i(glGetUniformLocation(particleProgram_, "uDirect"), direct() ? 1 : 0);
    glUniform1f(glGetUniformLocation(particleProgram_, "uExposure"), exposure_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    std::vector<std::pair<float, size_t>> order;
    for (const auto& [distance, e] : emitters) {
        const auto& ps = e->particles();
        order.clear();
        for (size_t i = 0; i < ps.size(); ++i) {
            const eng::vec3 p = e->worldPosition(ps[i]);
            const glm::vec3 d = p - camPos;
            // The squared distance sorts the same way as the distance and saves a square root per
            // particle.
            order.push_back({glm::dot(d, d), i});
        }
        if (!e->additive)
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
        particleData_.clear();
        for (const auto& [d2, i] : order) {
            const auto& p = ps[i];
            const eng::vec3 w = e->worldPosition(p);
            const eng::vec3 c = toLinear(p.color);
            // Must match the attribute layout: position and size, then linear colour and alpha. A
            // negative size is held at 0, since it would turn the quad inside out instead of
            // hiding it.
            particleData_.insert(particleData_.end(), {w.x, w.y, w.z, std::max(0.0f, p.size), c.x, c.y, c.z,
                                                       std::clamp(p.color.a, 0.0f, 1.0f)});
        }
        // Fresh storage for each emitter lets the driver keep the old contents for draws still
        // under way instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)),
                     particleData_.data(), GL_STREAM_DRAW);
        glUniform1i(particle_.additive, e->additive ? 1 : 0);
        // Additive particles add their light to the picture; the others cover it in proportion to
        // their alpha.
        glBlendFunc(GL_SRC_ALPHA, e->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        const GLsizei n = static_cast<GLsizei>(order.size());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
        ++stats_.drawCalls;
        stats_.triangles += 2 * n;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Drops GPU copies nobody needs. A mesh goes as soon as its source is gone, even if pinned;
// otherwise pinned copies stay and the rest go by age: one last used in frame 100 survives frame
// 700 and is deleted at the end of frame 701.
void GlRenderer::endFrame() {
    // Keep a GPU copy for a few seconds after its last use, so that panels switched on and off
    // do not upload again each time.
    constexpr uint64_t kKeepFrames = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired() ||
            (!it->second.pinned && frame_ - it->second.lastUsed > kKeepFrames)) {
            release(it->second);
            // erase returns the next entry, so the loop must not step forward again after it.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (!it->second.pinned && frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
