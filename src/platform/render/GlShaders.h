/*
 * Holds the GLSL source strings for a shadow pass, a lit and a sky pass, and the bright, blur and
 * post passes that finish the picture. The lit and sky fragment shaders come in pieces: the head
 * carries the #version line, kSkyCommon follows with finish(), skyRadiance() and the sun uniforms,
 * and the body that calls them goes last. The sky and the screen passes take vNdc from the
 * full-screen vertex shader. The bright pass multiplies by uExposure itself, so the post pass
 * tone-maps the bloom without exposing it a second time.
 */
#pragma once
// The renderer's GLSL, in one place. Everything is lit and blended in linear light into a
// floating-point target; the post pass applies exposure, bloom and the filmic curve and encodes
// sRGB for the screen. Textures hold sRGB bytes (the UI draws the same ones as they are), so the
// 3D shaders decode them when they sample.

namespace render::shaders {

// The sky and the fog share one function, so that distant ground fades into exactly the sky
// behind it. uSun* point toward the sun.
inline constexpr const char* kSkyCommon = R"(
uniform bool uDirect;
uniform float uExposure;
// Without the floating-point target (the cheaper presets) each shader applies exposure, the filmic
// curve and sRGB itself, straight into the screen's 8-bit framebuffer.
vec3 finish(vec3 c) {
    if (!uDirect) return c;
    vec3 x = c * uExposure;
    x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    return mix(x * 12.92, 1.055 * pow(x, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, x));
}
uniform vec3 uSunToward;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uGlow;
uniform float uSunDisc;
vec3 skyRadiance(vec3 dir, bool disc) {
    float up = dir.y;
    vec3 c;
    if (up >= 0.0) {
        // Thicker air toward the horizon: the zenith colour gives way to the horizon's.
        c = mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.35));
    } else {
        c = mix(uHorizon, uGround, clamp(pow(-up, 0.35) * 1.3, 0.0, 1.0));
    }
    float mu = max(dot(dir, uSunToward), 0.0);
    // Forward scattering around the sun (wide and tight lobes), stronger near the horizon.
    float horizonBoost = 1.0 + 1.5 * (1.0 - abs(up));
    c += uGlow * (pow(mu, 6.0) * 0.35 * horizonBoost + pow(mu, 48.0) * 0.8);
    if (disc && uSunDisc > 0.0 && up > -0.02)
        c += uGlow * uSunDisc * smoothstep(0.99965, 0.99985, mu);
    return c;
}
)";

// The world position goes to the fragment shader as well as the clip position, because shadows,
// fog, point lights and the terrain's texture coordinates are all worked out in world space.
// uNormalMat is separate from uModel and has to be set along with it, or the lighting follows the
// wrong orientation. The normal leaves here at any length, since interpolation would shorten it
// anyway, and the fragment shader normalises it. uTiling multiplies the mesh's coordinates: a
// tiling of 4 turns 0..1 into 0..4, which repeats only on a wrapping texture.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 wp = uModel * vec4(aPos, 1.0);
    vWorld = wp.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uTiling;
    gl_Position = uViewProj * wp;
}
)";

// Lit surfaces: sun with cascaded shadows, a sky/ground hemisphere ambient, a few point lights, a
// faint highlight, fog toward the sky's colour. Terrain blends detail layers by slope and height.
inline constexpr const char* kLitFragmentHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTex;
uniform bool uHasTex;
uniform vec4 uColor;
uniform bool uUnlit;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform vec2 uFog;
uniform bool uFogOn;
uniform sampler2DArrayShadow uShadow;
uniform int uCascades;
uniform mat4 uShadowMat[3];
uniform float uSplit[3];
uniform float uShadowTexel[3];
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform int uTerrain;
uniform sampler2D uPatchTex;
uniform sampler2D uRockTex;
uniform vec2 uTerrainHeights;
uniform float uPatchCover;
out vec4 fragColor;
vec3 toLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
)";

// uCascades may be at most 3 and uPointCount at most 4, the array sizes. With splits 10, 30 and
// 80, a depth of 25 passes the first and stops at cascade 1; the fade starts at 68, so depth 74 is
// half faded. uShadowMat must yield plain clip space, as the 0..1 remap is done here. A point
// light's w is its radius and must not be zero; at half of it the light is a quarter. With fog
// from 50 to 150, a distance of 100 gives x = 0.5 and about 46% fog, and the end distance about
// 92%. Unlit surfaces return before any fog.
inline constexpr const char* kLitFragmentBody = R"(
float shadowAt(vec3 n, float ndl) {
    if (uCascades == 0) return 1.0;
    float depth = dot(vWorld - uCamPos, uCamForward);
    int i = 0;
    while (i < uCascades - 1 && depth > uSplit[i]) ++i;
    if (depth > uSplit[uCascades - 1]) return 1.0;
    // Pushed out along the normal by about a texel, more at grazing light: no acne, and the
    // offset is too small to lift a shadow off its caster.
    float texel = uShadowTexel[i];
    vec3 p = vWorld + n * texel * (1.2 + 1.5 * (1.0 - ndl));
    vec4 s = uShadowMat[i] * vec4(p, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float ref = c.z - 0.0006;
    vec2 t = vec2(1.0) / vec2(textureSize(uShadow, 0).xy);
    // Four filtered taps on a rotated square: soft edges of about two texels.
    float sum = texture(uShadow, vec4(c.xy + vec2(-0.6, -1.4) * t, float(i), ref))
              + texture(uShadow, vec4(c.xy + vec2(1.4, -0.6) * t, float(i), ref))
              + texture(uShadow, vec4(c.xy + vec2(0.6, 1.4) * t, float(i), ref))
              + texture(uShadow, vec4(c.xy + vec2(-1.4, 0.6) * t, float(i), ref));
    float lit = sum * 0.25;
    // The last cascade fades out instead of ending in a line.
    float fadeFrom = uSplit[uCascades - 1] * 0.85;
    return mix(lit, 1.0, clamp((depth - fadeFrom) / (uSplit[uCascades - 1] - fadeFrom), 0.0, 1.0));
}

vec3 terrainAlbedo(vec3 n, vec3 base) {
    // Ground seen near and far: patches of the second layer where a broad noise (the base texture
    // at a large scale) says so, more of them higher up; steep ground is rock. Four texture reads at
    // most, as a software rasteriser pays for each over most of the screen.
    vec2 wuv = vWorld.xz;
    float broad = dot(toLinear(texture(uTex, wuv * 0.0073 + 0.37).rgb), vec3(0.33)) / max(dot(base, vec3(0.33)), 0.02);
    float h = clamp((vWorld.y - uTerrainHeights.x) / max(uTerrainHeights.y - uTerrainHeights.x, 0.01), 0.0, 1.0);
    float m = clamp((broad - 1.0) * 3.0 + 0.5 + (h - 0.5) * 0.3, 0.0, 1.0);
    float w = smoothstep(0.85 - uPatchCover, 1.15 - uPatchCover, m);
    vec3 c = base;
    if (w > 0.0) c = mix(c, toLinear(texture(uPatchTex, wuv * 0.21).rgb), w);
    float steep = smoothstep(0.78, 0.6, n.y);
    if (steep > 0.0) c = mix(c, toLinear(texture(uRockTex, vec2(wuv.x + vWorld.y, wuv.y) * 0.17).rgb), steep);
    // Macro variation so tiles do not repeat at 300 m.
    return c * (0.8 + 0.4 * clamp(broad * 0.5, 0.0, 1.0));
}

void main() {
    vec4 albedo = uColor;
    if (uHasTex) {
        vec4 t = texture(uTex, vUv);
        albedo *= vec4(toLinear(t.rgb), t.a);
    }
    if (uUnlit) {
        fragColor = vec4(finish(albedo.rgb * 2.0), albedo.a);  // a little above white: the bloom picks it up
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uTerrain == 1) albedo.rgb = uColor.rgb * terrainAlbedo(n, albedo.rgb);
    float ndl = dot(n, uSunToward);
    float sun = max(ndl, 0.0) * shadowAt(n, max(ndl, 0.0));
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * sun;
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float r = uPointPos[i].w;
        float fall = clamp(1.0 - dist / r, 0.0, 1.0);
        light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-3)), 0.0);
    }
    vec3 c = albedo.rgb * light;
    // A faint sheen toward the sun: form reads on animals and props, not plastic.
    vec3 v = normalize(uCamPos - vWorld);
    vec3 hv = normalize(v + uSunToward);
    c += uSunColor * sun * 0.04 * pow(max(dot(n, hv), 0.0), 24.0);
    if (uFogOn) {
        float dist = length(vWorld - uCamPos);
        // Squared exponential: clear near the player, thick toward the end distance.
        float x = max(dist - uFog.x, 0.0) / max(uFog.y - uFog.x, 0.001);
        float f = 1.0 - exp(-x * x * 2.5);
        vec3 dir = -v;
        vec3 fogC = skyRadiance(normalize(vec3(dir.x, max(dir.y, 0.0) * 0.25, dir.z)), false);
        c = mix(c, fogC, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(finish(c), albedo.a);
}
)";

// Needs no vertex buffer, just a draw of three vertices: ids 0, 1 and 2 give (-1,-1), (3,-1) and
// (-1,3), whose overhang is clipped, so vNdc runs from -1 to 1 over the visible part. Core profile
// still wants a vertex array object bound. With z equal to w the triangle lies on the far plane,
// so a depth test against a buffer cleared to 1.0 has to accept equal values for it to show.
inline constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Has to come first in the assembled source, since #version may not follow other code. Only the
// uniforms that kSkyCommon lacks are declared here; uCamPos stays out of the common part because
// the lit head declares its own, and a second declaration in one shader would clash.
inline constexpr const char* kSkyFragmentHead = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec4 fragColor;
)";

// Turns the pixel back into a view ray: the point on the far plane is unprojected, divided by w,
// and the camera position is subtracted. uInvViewProj and uCamPos must therefore belong to the
// same camera, or the sky slides against the scene. The direction is normalised because
// skyRadiance() reads its y as height and its dot product as the cosine to the sun. The disc is
// asked for here and not by the fog, which would otherwise paint the sun onto distant ground.
inline constexpr const char* kSkyFragmentBody = R"(
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    fragColor = vec4(finish(skyRadiance(dir, true)), 1.0);
}
)";

// Reads the position from location 0, as kLitVertex does, so the same vertex layout serves both
// passes. uModel has to be the one used for the lit draw, and uLightViewProj the matrix the lit
// pass receives in uShadowMat for that layer; if either differs, shadows come away from their
// casters.
inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Depth is written by the fixed pipeline, so there is nothing to compute. No texture is read and
// nothing is discarded, so a surface with transparent texels casts the shadow of its whole
// triangles.
inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Bright parts at a quarter of the size, for the bloom.
inline constexpr const char* kBrightFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uScene;
uniform float uExposure;
out vec4 fragColor;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec2 t = 1.0 / vec2(textureSize(uScene, 0));
    vec3 c = (texture(uScene, uv + t * vec2(-1, -1)).rgb + texture(uScene, uv + t * vec2(1, -1)).rgb +
              texture(uScene, uv + t * vec2(-1, 1)).rgb + texture(uScene, uv + t * vec2(1, 1)).rgb) * 0.25 * uExposure;
    float l = max(c.r, max(c.g, c.b));
    fragColor = vec4(c * clamp((l - 1.0) / max(l, 1e-4), 0.0, 1.0), 1.0);
}
)";

// Blurs along one direction per run: uStep is one texel along an axis, for example (1/320, 0) for
// an image 320 wide, and a second run along the other axis completes a round blur. The offsets
// 1.38 and 3.23 fall between texels, so linear filtering lets five reads cover nine texels; with
// nearest filtering the weights would no longer fit. The weights add up to 0.227 + 2 * 0.316 + 2 *
// 0.070 = 0.999, so repeated runs hardly change the brightness. The target must not be the image
// being read.
inline constexpr const char* kBlurFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uImage;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 c = texture(uImage, uv).rgb * 0.227;
    c += (texture(uImage, uv + uStep * 1.38).rgb + texture(uImage, uv - uStep * 1.38).rgb) * 0.316;
    c += (texture(uImage, uv + uStep * 3.23).rgb + texture(uImage, uv - uStep * 3.23).rgb) * 0.070;
    fragColor = vec4(c, 1.0);
}
)";

// Exposure, bloom, the filmic curve (ACES, fitted), sRGB, and FXAA where there is no MSAA.
inline constexpr const char* kPostFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform bool uBloomOn;
uniform float uBloomStrength;
uniform float uExposure;
uniform bool uFxaa;
out vec4 fragColor;
vec3 aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 toSrgb(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 scene(vec2 uv) { return aces(texture(uScene, uv).rgb * uExposure); }
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 c = scene(uv);
    if (uFxaa) {
        // A small FXAA: blend along the edge where the local contrast is high.
        vec2 t = 1.0 / vec2(textureSize(uScene, 0));
        vec3 nw = scene(uv + vec2(-t.x, -t.y)), ne = scene(uv + vec2(t.x, -t.y));
        vec3 sw = scene(uv + vec2(-t.x, t.y)), se = scene(uv + vec2(t.x, t.y));
        float lNW = luma(nw), lNE = luma(ne), lSW = luma(sw), lSE = luma(se), lM = luma(c);
        float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
        float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
        if (hi - lo > max(0.04, hi * 0.12)) {
            vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
            float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
            dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * t;
            vec3 a = 0.5 * (scene(uv + dir * (1.0 / 3.0 - 0.5)) + scene(uv + dir * (2.0 / 3.0 - 0.5)));
            vec3 b = a * 0.5 + 0.25 * (scene(uv - dir * 0.5) + scene(uv + dir * 0.5));
            float lB = luma(b);
            c = (lB < lo || lB > hi) ? a : b;
        }
    }
    if (uBloomOn) c += aces(texture(uBloom, uv).rgb) * uBloomStrength;
    fragColor = vec4(toSrgb(clamp(c, 0.0, 1.0)), 1.0);
}
)";

}  // namespace render::shaders
