#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"

namespace render {

namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uCamPos;
uniform vec2 uTiling;
out vec3 vNormal;
out vec2 vUv;
out float vDist;
void main() {
    vec4 wp = uModel * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uTiling;
    vDist = length(wp.xyz - uCamPos);
    gl_Position = uViewProj * wp;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in float vDist;
uniform sampler2D uTex;
uniform bool uHasTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uUnlit;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uFogOn;
out vec4 fragColor;
void main() {
    vec4 albedo = uColor;
    if (uHasTex) albedo *= texture(uTex, vUv);
    vec3 c = albedo.rgb;
    if (!uUnlit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -uLightDir), 0.0);
        // A little more ambient from the sky than from the ground.
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        c = albedo.rgb * (ambient + uLightColor * diffuse);
        if (uFogOn) c = mix(c, uFogColor, clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0));
    }
    fragColor = vec4(c, albedo.a);
}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uBottom, pow(-dir.y, 0.4));
    float sun = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(sun, 400.0) * 1.5 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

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

const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in float vDist;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform bool uFogOn;
uniform bool uAdditive;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    if (r >= 1.0) discard;
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    vec3 c = vColor.rgb;
    if (uFogOn) {
        float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        if (uAdditive) a *= 1.0 - f; else c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, a);
}
)";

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

void setColor3(GLint loc, const eng::Color& c, float k = 1.0f) {
    glUniform3f(loc, c.r * k, c.g * k, c.b * k);
}

}  // namespace

GlRenderer::~GlRenderer() {
    shutdown();
}

bool GlRenderer::init(std::string& err) {
    litProgram_ = link(kLitVertex, kLitFragment, err);
    if (!litProgram_) return false;
    skyProgram_ = link(kSkyVertex, kSkyFragment, err);
    if (!skyProgram_) return false;
    auto L = [&](const char* n) { return glGetUniformLocation(litProgram_, n); };
    lit_ = {L("uModel"),   L("uViewProj"), L("uNormalMat"), L("uCamPos"),   L("uTiling"),
            L("uTex"),     L("uHasTex"),   L("uColor"),     L("uLightDir"), L("uLightColor"),
            L("uAmbient"), L("uUnlit"),    L("uFogColor"),  L("uFog"),      L("uFogOn")};
    auto S = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    sky_ = {S("uInvViewProj"), S("uCamPos"), S("uTop"),     S("uHorizon"),
            S("uBottom"),      S("uSunDir"), S("uSunColor")};
    glGenVertexArrays(1, &skyVao_);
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

float GlRenderer::anisotropy() const {
    if (!repeatSampler_ || !epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) return 1.0f;
    GLfloat v = 1.0f;
    glGetSamplerParameterfv(repeatSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, &v);
    return v;
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR "})
        if (glRenderer.find(name) != std::string_view::npos) return true;
    return false;
}

void GlRenderer::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ebo) glDeleteBuffers(1, &g.ebo);
    g.vao = g.vbo = g.ebo = 0;
}

void GlRenderer::shutdown() {
    for (auto& [k, g] : meshes_) release(g);
    meshes_.clear();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.name);
    textures_.clear();
    if (litProgram_) glDeleteProgram(litProgram_);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (particleProgram_) glDeleteProgram(particleProgram_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleQuad_) glDeleteBuffers(1, &particleQuad_);
    if (particleInstances_) glDeleteBuffers(1, &particleInstances_);
    particleProgram_ = particleVao_ = particleQuad_ = particleInstances_ = 0;
    if (repeatSampler_) glDeleteSamplers(1, &repeatSampler_);
    litProgram_ = skyProgram_ = skyVao_ = repeatSampler_ = 0;
}

GlRenderer::GpuMesh* GlRenderer::mesh(const assets::MeshRef& m) {
    if (!m || m->indices.empty()) return nullptr;
    GpuMesh& g = meshes_[m.get()];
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

GLuint GlRenderer::texture(const assets::Texture& t) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<size_t>(t.width) * t.height * 4)
        return 0;
    GpuTexture& g = textures_[&t];
    if (!g.name || g.id != t.id || g.version != t.version) {
        if (!g.name) glGenTextures(1, &g.name);
        ++uploads_;
        glBindTexture(GL_TEXTURE_2D, g.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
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

void GlRenderer::beginFrame(int width, int height) {
    ++frame_;
    stats_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::drawSky(const Camera& camera, const Environment& env, const glm::mat4& viewProj,
                         const eng::vec3& sunDir) {
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    eng::vec3 cam = camera.transform().position();
    glUniform3f(sky_.camPos, cam.x, cam.y, cam.z);
    setColor3(sky_.top, env.skyTop);
    setColor3(sky_.horizon, env.skyHorizon);
    setColor3(sky_.bottom, env.skyBottom);
    glUniform3f(sky_.sunDir, sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(sky_.sunColor, 1.0f, 0.95f, 0.8f);
    // At the far plane, where the depth buffer still holds its clear value.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawCamera(const Camera& camera, RenderWorld& world, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const Environment& env = world.environment();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 viewProj = camera.projectionMatrix(aspect) * camera.viewMatrix();
    const eng::vec3 camPos = camera.transform().position();

    eng::vec3 lightDir(0.3f, -0.8f, 0.5f);
    eng::Color lightColor{0, 0, 0, 1};
    if (const Light* l = world.mainLight()) {
        lightDir = l->direction();
        lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
    }
    lightDir = glm::normalize(lightDir);

    glViewport(0, 0, width, height);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);  // the sky fills every pixel that no opaque draw covers
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    setLitState(viewProj, camPos, lightDir, lightColor, env);
    // Opaque items nearest first, so that the depth test spares the rasteriser what they hide;
    // see-through ones farthest first, so that each blends over what lies behind it.
    std::vector<DrawItem> items = world.collect(camera, aspect);
    const eng::vec3 forward = camera.transform().rotation() * eng::vec3(0, 0, 1);
    std::vector<std::pair<float, size_t>> order(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const float depth = glm::dot(items[i].worldBounds.center() - camPos, forward);
        order[i] = {items[i].transparent ? -depth : depth, i};
    }
    const auto firstTransparent = std::stable_partition(
        order.begin(), order.end(), [&](const auto& o) { return !items[o.second].transparent; });
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(order.begin(), firstTransparent, byKey);
    std::stable_sort(firstTransparent, order.end(), byKey);
    bool blending = false;
    auto draw = [&](auto from, auto to) {
        for (auto it = from; it != to; ++it)
            if (GpuMesh* g = mesh(items[it->second].mesh)) drawItem(items[it->second], *g, blending);
    };
    draw(order.begin(), firstTransparent);
    // The sky after the opaque draws, behind all of them: only the pixels it shows are shaded.
    if (camera.clearFlags == CameraClearFlags::Skybox) {
        drawSky(camera, env, viewProj, lightDir);
        setLitState(viewProj, camPos, lightDir, lightColor, env);
    }
    draw(firstTransparent, order.end());
    drawParticles(camera, world, viewProj, camPos, env);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
}

void GlRenderer::setLitState(const glm::mat4& viewProj, const eng::vec3& camPos, const eng::vec3& lightDir,
                             const eng::Color& lightColor, const Environment& env) {
    glUseProgram(litProgram_);
    glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(lit_.camPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(lit_.lightDir, lightDir.x, lightDir.y, lightDir.z);
    setColor3(lit_.lightColor, lightColor);
    setColor3(lit_.ambient, env.ambient);
    setColor3(lit_.fogColor, env.fogColor);
    glUniform2f(lit_.fog, env.fogStart, env.fogEnd);
    glUniform1i(lit_.fogOn, env.fog ? 1 : 0);
    glUniform1i(lit_.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, repeatSampler_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::drawItem(const DrawItem& d, GpuMesh& g, bool& blending) {
    if (d.transparent && !blending) {
        blending = true;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    // Our view space is left-handed, so triangles that wind counter-clockwise around their
    // outward normal appear clockwise on screen; a mirroring scale turns that round again.
    const glm::mat3 m3(d.world);
    const float det = glm::determinant(m3);
    if (det == 0.0f) return;  // flattened to nothing: no area to draw
    glFrontFace(det < 0 ? GL_CCW : GL_CW);
    glUniformMatrix4fv(lit_.model, 1, GL_FALSE, glm::value_ptr(d.world));
    const glm::mat3 normalMat = glm::transpose(glm::inverse(m3));
    glUniformMatrix3fv(lit_.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform2f(lit_.tiling, d.tiling.x, d.tiling.y);
    glUniform4f(lit_.color, d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform1i(lit_.unlit, d.unlit ? 1 : 0);
    GLuint tex = d.texture ? texture(*d.texture) : 0;
    glUniform1i(lit_.hasTex, tex ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += g.count / 3;
}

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
    setLitState(glm::mat4(1.0f), eng::vec3(0.0f), eng::vec3(0, -1, 0), {1, 1, 1, 1}, env);
    bool blending = false;
    kinds.insert(kinds.begin(), nullptr);
    for (float alpha : {1.0f, 0.5f})
        for (float mirror : {1.0f, -1.0f})
            for (const std::shared_ptr<assets::Texture>& t : kinds) {
                DrawItem d;
                d.world = glm::scale(glm::mat4(1.0f), eng::vec3(mirror, 1.0f, 1.0f) * 1e-3f);
                d.texture = t;
                d.color.a = alpha;
                d.transparent = alpha < 1.0f;
                drawItem(d, *smallest, blending);
            }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    stats_ = {};
}

bool GlRenderer::initParticles(std::string& err) {
    particleProgram_ = link(kParticleVertex, kParticleFragment, err);
    if (!particleProgram_) return false;
    auto P = [&](const char* n) { return glGetUniformLocation(particleProgram_, n); };
    particle_ = {P("uViewProj"), P("uRight"), P("uUp"),    P("uCamPos"),
                 P("uFogColor"), P("uFog"),   P("uFogOn"), P("uAdditive")};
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
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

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
    setColor3(particle_.fogColor, env.fogColor);
    glUniform2f(particle_.fog, env.fogStart, env.fogEnd);
    glUniform1i(particle_.fogOn, env.fog ? 1 : 0);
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
            order.push_back({glm::dot(d, d), i});
        }
        if (!e->additive)
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
        particleData_.clear();
        for (const auto& [d2, i] : order) {
            const auto& p = ps[i];
            const eng::vec3 w = e->worldPosition(p);
            particleData_.insert(particleData_.end(),
                                 {w.x, w.y, w.z, std::max(0.0f, p.size), p.color.r, p.color.g, p.color.b,
                                  std::clamp(p.color.a, 0.0f, 1.0f)});
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)),
                     particleData_.data(), GL_STREAM_DRAW);
        glUniform1i(particle_.additive, e->additive ? 1 : 0);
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

void GlRenderer::endFrame() {
    // Keep a GPU copy for a few seconds after its last use, so that panels switched on and off
    // do not upload again each time.
    constexpr uint64_t kKeepFrames = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired() ||
            (!it->second.pinned && frame_ - it->second.lastUsed > kKeepFrames)) {
            release(it->second);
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
