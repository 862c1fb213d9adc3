/*
 * Turns a JSON recipe into RGBA8 pixels. The recipe's type selects an entry in a table of base
 * patterns; its painter reads the keys through a Reader and fills a buffer of float colours. The
 * listed shapes are then parsed one at a time into signed distance functions and drawn over that
 * buffer in list order, so later shapes cover earlier ones. Bytes are produced last, and the
 * output texture stays untouched until everything has succeeded. Failures travel up as false plus
 * a message, to which each level adds where it happened.
 */
#include "platform/assets/TextureRecipe.h"

#include "platform/assets/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace assets {

using eng::Color;
using eng::Json;
using eng::vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- small helpers ------------------------------------------------------------------------

Color mix(const Color& a, const Color& b, float t) {
    // Alpha is interpolated like the other channels, and t is not clamped here: callers pass 0..1.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Changes brightness only; alpha is kept. The clamp matters because fur and coat pass factors
// above 1.
Color scaled(const Color& c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f),
            c.a};
}

// Uses floor rather than truncation, so negative input still lands in 0..1: -0.25 gives 0.75. The
// wood pattern relies on this where its warp pushes the coordinate below zero.
float fract(float v) {
    return v - std::floor(v);
}

using noise::hashUnit;
using noise::valueNoise;

// Fractal sum of `octaves` layers of tiling value noise over a w x h image whose base cell is
// `cellX` x `cellY` pixels; 0..1.
struct Fbm {
    int w, h;
    float cellX, cellY;
    int octaves;
    uint32_t seed;
    int px = 1, py = 1;

    Fbm(int w_, int h_, float cx, float cy, int oct, uint32_t s) : w(w_), h(h_), octaves(oct), seed(s) {
        // The requested cell is rounded to a whole number of cells per side, at least one. For w =
        // 64 and cx = 24, 64 / 24 = 2.67 becomes 3 cells, and the real cell is then 21.33 pixels
        // wide.
        px = std::max(1, static_cast<int>(std::lround(w / std::max(1.0f, cx))));
        py = std::max(1, static_cast<int>(std::lround(h / std::max(1.0f, cy))));
        cellX = float(w) / px;  // snapped so that the lattice repeats exactly across the image
        cellY = float(h) / py;
    }
    float operator()(float x, float y) const {
        // Each octave has half the weight of the one before. Dividing by the sum of the weights
        // brings the result back to 0..1 for whatever octave count, which must be at least 1 or
        // norm stays zero.
        float sum = 0, amp = 0.5f, norm = 0;
        float u = x / cellX, v = y / cellY;
        int qx = px, qy = py;
        for (int o = 0; o < octaves; ++o) {
            sum += amp * valueNoise(u, v, qx, qy, seed + 101u * static_cast<uint32_t>(o));
            norm += amp;
            amp *= 0.5f;
            u *= 2;
            v *= 2;
            // The repeat count doubles together with the frequency. If it did not, the finer
            // octaves would repeat several times inside one image.
            qx *= 2;
            qy *= 2;
        }
        return sum / norm;
    }
};

// ---- reading keys -----------------------------------------------------------------------

struct Reader {
    // Both members are references, so a Reader must not outlive the recipe or the message string.
    // The methods are const and can still write the message through err.
    const Json& j;
    std::string& err;

    bool has(const char* k) const { return j.contains(k); }
    // Like the other readers here, stores the default first and treats a missing key as success,
    // so optional keys need no extra test by the caller. On failure the comma expression sets the
    // message, prefixed with the key, and returns false.
    bool color(const char* k, Color& out, Color def) const {
        out = def;
        if (!has(k)) return true;
        if (!readColor(j[k], out, err)) return err = std::string("'") + k + "': " + err, false;
        return true;
    }
    bool number(const char* k, float& out, float def, float lo, float hi) const {
        out = def;
        if (!has(k)) return true;
        const Json& v = j[k];
        if (!v.is_number()) return err = std::string("'") + k + "': expected a number", false;
        double d = v.get<double>();
        // The limits are inclusive. They are tested on the double, before the value is narrowed to
        // float.
        if (!std::isfinite(d) || d < lo || d > hi)
            return err = std::string("'") + k + "': must be from " + fmtNum(lo) + " to " + fmtNum(hi), false;
        out = static_cast<float>(d);
        return true;
    }
    bool integer(const char* k, int& out, int def, int lo, int hi) const {
        out = def;
        if (!has(k)) return true;
        const Json& v = j[k];
        if (!v.is_number_integer()) return err = std::string("'") + k + "': expected a whole number", false;
        // Read as 64 bits so that the range test sees the whole value. Narrowed to int first,
        // 4294967297 would usually turn into 1 and pass.
        int64_t i = v.get<int64_t>();
        if (i < lo || i > hi)
            return err = std::string("'") + k + "': must be from " + std::to_string(lo) + " to " +
                         std::to_string(hi),
                   false;
        out = static_cast<int>(i);
        return true;
    }
    bool seed(uint32_t& out) const {
        int s = 1;
        if (!integer("seed", s, 1, 0, 1 << 30)) return false;
        out = static_cast<uint32_t>(s);
        return true;
    }
    // Shortens a limit for messages: "0.500000" becomes "0.5" and "16.000000" becomes "16".
    // Stripping zeros stops at the decimal point at the latest, so 100 keeps its own zeros.
    static std::string fmtNum(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

// Requires exactly n entries. The list is cleared before filling, which lets readShape use one
// vector for every point of a polygon.
bool readNumberList(const Json& j, std::vector<float>& out, size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n)
        return err = "expected a list of " + std::to_string(n) + " numbers", false;
    out.clear();
    for (auto& v : j) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) return err = "expected numbers", false;
        out.push_back(v.get<float>());
    }
    return true;
}

// ---- shapes -----------------------------------------------------------------------------

struct Shape {
    // Negative inside, zero on the edge, positive outside. drawShape presets the fade factor to 1,
    // so a shape that does not fade may leave it alone; of the shapes here, just the arc writes
    // it.
    std::function<float(vec2, float&)> sdf;  // signed distance in pixels; sets a 0..1 fade factor
    Color color;
    // drawShape visits no pixel outside this box, so it has to include the stroke and the soft
    // edge. A box that is too small cuts the shape off; one that is too large merely costs time.
    float minX, minY, maxX, maxY;  // where it can cover anything
    bool replace = false;          // paints the colour itself, alpha too (cut-outs)
};

// Projects p onto the line, clamps the projection to the segment and measures from there. With a =
// (0, 0) and b = (10, 0), the point (5, 3) is 3 away, while (14, 3) clamps to b and is 5 away. The
// clamp is what rounds the ends of a drawn line. When a equals b, h is 0 and the result is the
// distance to that point.
float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float len2 = glm::dot(ba, ba);
    float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h);
}

// Keeps the smallest squared distance to an edge and takes a single root at the end. The sign
// starts as outside and flips at every edge crossed by a horizontal ray from p, so the winding of
// the points does not matter, and an area enclosed twice counts as outside.
float sdPolygon(vec2 p, const std::vector<vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        vec2 e = v[j] - v[i];
        vec2 w = p - v[i];
        vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // One end is compared with >= and the other with <, so a ray passing exactly through a
        // shared corner does not count both edges by mistake.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Fills `out` from one entry of the recipe's shape list. The distance functions capture their
// numbers by value because they are called after this function has returned.
bool readShape(const Json& sj, Shape& out, std::string& err) {
    if (!sj.is_object()) return err = "expected an object", false;
    static const std::set<std::string> kKeys = {"circle", "rect",   "line",   "arc",   "polygon",
                                                "color",  "stroke", "radius", "width", "from",
                                                "to",     "fade",   "replace"};
    // Unknown keys are refused, so a misspelt one gives an error instead of being silently
    // ignored.
    for (auto it = sj.begin(); it != sj.end(); ++it)
        if (!kKeys.count(it.key())) return err = "unknown key '" + it.key() + "'", false;
    Reader r{sj, err};
    if (!r.color("color", out.color, {1, 1, 1, 1})) return false;
    if (sj.contains("replace")) {
        if (!sj["replace"].is_boolean()) return err = "'replace': expected true or false", false;
        out.replace = sj["replace"].get<bool>();
    }
    float stroke = 0;
    if (!r.number("stroke", stroke, 0, 0, 4096)) return false;
    std::vector<float> n;
    // A stroke turns a filled shape into an outline centred on its edge. With stroke 4, a point 3
    // pixels outside has distance 3 - 2 = 1, and one 10 pixels inside has 10 - 2 = 8, so the
    // middle stays empty. Circle, rect and polygon use it; line and arc have a width of their own.
    auto withStroke = [stroke](float d) { return stroke > 0 ? std::abs(d) - stroke * 0.5f : d; };
    // Half the stroke lies outside the edge and the soft border adds half a pixel, so this margin
    // is wide enough.
    const float pad = stroke + 2;

    int kinds = int(sj.contains("circle")) + int(sj.contains("rect")) + int(sj.contains("line")) +
                int(sj.contains("arc")) + int(sj.contains("polygon"));
    // The branches below depend on this: the last one takes a polygon for granted.
    if (kinds != 1) return err = "a shape needs exactly one of circle, rect, line, arc, polygon", false;

    if (sj.contains("circle")) {
        if (!readNumberList(sj["circle"], n, 3, err)) return err = "'circle': " + err, false;
        vec2 c(n[0], n[1]);
        float rad = n[2];
        out.sdf = [c, rad, withStroke](vec2 p, float&) { return withStroke(glm::length(p - c) - rad); };
        out.minX = c.x - rad - pad, out.maxX = c.x + rad + pad, out.minY = c.y - rad - pad,
        out.maxY = c.y + rad + pad;
    } else if (sj.contains("rect")) {
        if (!readNumberList(sj["rect"], n, 4, err)) return err = "'rect': " + err, false;
        float radius = 0;
        if (!r.number("radius", radius, 0, 0, 4096)) return false;
        vec2 half(n[2] * 0.5f, n[3] * 0.5f);
        vec2 c(n[0] + half.x, n[1] + half.y);
        // A corner cannot be rounder than half the shorter side. For a 20 x 10 rect, a radius of 8
        // is cut to 5, which gives fully round ends.
        radius = std::min(radius, std::min(half.x, half.y));
        out.sdf = [c, half, radius, withStroke](vec2 p, float&) {
            // Measures to a box shrunk by the radius, then subtracts the radius again to round the
            // corners. The length term is the distance outside that inner box; the min term is the
            // negative depth within it. With half = (10, 5) and radius 2, the offset (12, 0) gives
            // q = (4, -3), so d = 4 + 0 - 2 = 2.
            vec2 q = glm::abs(p - c) - (half - vec2(radius));
            float d = glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            return withStroke(d);
        };
        out.minX = n[0] - pad, out.maxX = n[0] + n[2] + pad, out.minY = n[1] - pad,
        out.maxY = n[1] + n[3] + pad;
    } else if (sj.contains("line")) {
        if (!readNumberList(sj["line"], n, 4, err)) return err = "'line': " + err, false;
        float width = 1;
        if (!r.number("width", width, 1, 0, 4096)) return false;
        vec2 a(n[0], n[1]), b(n[2], n[3]);
        out.sdf = [a, b, width](vec2 p, float&) { return sdSegment(p, a, b) - width * 0.5f; };
        out.minX = std::min(a.x, b.x) - width - 2, out.maxX = std::max(a.x, b.x) + width + 2;
        out.minY = std::min(a.y, b.y) - width - 2, out.maxY = std::max(a.y, b.y) + width + 2;
    } else if (sj.contains("arc")) {
        if (!readNumberList(sj["arc"], n, 3, err)) return err = "'arc': " + err, false;
        float from = 0, to = 360, width = 1;
        if (!r.number("from", from, 0, -3600, 3600) || !r.number("to", to, 360, -3600, 3600) ||
            !r.number("width", width, 1, 0, 4096))
            return false;
        // The type is tested before the value is taken, and a value of another type is reported
        // just below.
        bool fade = sj.contains("fade") && sj["fade"].is_boolean() && sj["fade"].get<bool>();
        if (sj.contains("fade") && !sj["fade"].is_boolean())
            return err = "'fade': expected true or false", false;
        vec2 c(n[0], n[1]);
        float rad = n[2];
        float span = to - from;
        if (span <= 0) return err = "'to' must be greater than 'from'", false;
        // Anything beyond a full turn adds nothing, and the fade must run over at most one turn.
        span = std::min(span, 360.0f);
        // Brings the start into one turn, negative angles included: -90 becomes 270. Angles begin
        // at the right and grow towards the bottom of the image, because y points down.
        float start = std::fmod(std::fmod(from, 360.0f) + 360.0f, 360.0f);
        vec2 e0 = c + rad * vec2(std::cos(start * kPi / 180), std::sin(start * kPi / 180));
        vec2 e1 = c + rad * vec2(std::cos((start + span) * kPi / 180), std::sin((start + span) * kPi / 180));
        out.sdf = [=](vec2 p, float& f) {
            vec2 d = p - c;
            float ang = std::atan2(d.y, d.x) * 180 / kPi;
            // Angle past the start, in 0..360. atan2 gives -180..180 and start can be nearly 360,
            // so 720 is added to keep the argument of fmod positive. With start 270 and ang -45,
            // 405 wraps to 45 degrees into the arc.
            float rel = std::fmod(ang - start + 720.0f, 360.0f);
            if (rel <= span) {
                f = fade ? rel / span : 1.0f;
                return std::abs(glm::length(d) - rad) - width * 0.5f;
            }
            // Beyond the span the nearest end point decides, which gives the arc round caps. Each
            // cap takes the fade of its own end: 0 at the start, 1 at the finish. A full circle
            // never gets here, since rel stays below 360.
            float d0 = glm::length(p - e0), d1 = glm::length(p - e1);
            f = fade ? (d0 < d1 ? 0.0f : 1.0f) : 1.0f;
            return std::min(d0, d1) - width * 0.5f;
        };
        out.minX = c.x - rad - width - 2, out.maxX = c.x + rad + width + 2;
        out.minY = c.y - rad - width - 2, out.maxY = c.y + rad + width + 2;
    } else {
        const Json& pj = sj["polygon"];
        if (!pj.is_array() || pj.size() < 3)
            return err = "'polygon': expected 3 or more [x, y] points", false;
        std::vector<vec2> pts;
        // Starts as an inverted box, so the first point sets all four sides.
        out.minX = out.minY = 1e9f;
        out.maxX = out.maxY = -1e9f;
        for (auto& pt : pj) {
            if (!readNumberList(pt, n, 2, err)) return err = "'polygon': " + err, false;
            pts.emplace_back(n[0], n[1]);
            out.minX = std::min(out.minX, n[0] - pad), out.maxX = std::max(out.maxX, n[0] + pad);
            out.minY = std::min(out.minY, n[1] - pad), out.maxY = std::max(out.maxY, n[1] + pad);
        }
        out.sdf = [pts, withStroke](vec2 p, float&) { return withStroke(sdPolygon(p, pts)); };
    }
    return true;
}

// Straight-alpha "over".
void blend(Color& dst, const Color& src, float coverage) {
    // The weighted sum is divided by the resulting alpha because colours are not premultiplied.
    // Over a fully transparent pixel this yields the source colour itself, with nothing of the
    // hidden colour underneath. White at alpha 0.5 over opaque black gives 0.5 grey with alpha 1.
    float sa = src.a * coverage;
    // A transparent source leaves the pixel as it is, so holes cannot be cut this way; a shape
    // with `replace` does that.
    if (sa <= 0) return;
    float oa = sa + dst.a * (1 - sa);
    if (oa <= 0) return;
    dst.r = (src.r * sa + dst.r * dst.a * (1 - sa)) / oa;
    dst.g = (src.g * sa + dst.g * dst.a * (1 - sa)) / oa;
    dst.b = (src.b * sa + dst.b * dst.a * (1 - sa)) / oa;
    dst.a = oa;
}

// A bound from recipe numbers, clamped while still a float: a huge or NaN one must not reach an int.
int toPixel(float v, int lo, int hi) {
    return std::isnan(v) ? lo
                         : static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}

void drawShape(std::vector<Color>& px, int w, int h, const Shape& s) {
    // The limits -1 and w lie one step outside the image on purpose. A shape entirely to the left
    // ends at x1 = -1 and one entirely to the right starts at x0 = w, so in both cases the loop
    // runs zero times.
    int x0 = std::max(0, toPixel(std::floor(s.minX), -1, w)),
        x1 = std::min(w - 1, toPixel(std::ceil(s.maxX), -1, w));
    int y0 = std::max(0, toPixel(std::floor(s.minY), -1, h)),
        y1 = std::min(h - 1, toPixel(std::ceil(s.maxY), -1, h));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float fade = 1.0f;
            // Sampled at the pixel's centre, so a whole-number coordinate in a recipe falls on the
            // border between two pixels.
            float d = s.sdf(vec2(x + 0.5f, y + 0.5f), fade);
            // Turns distance into a one-pixel soft edge: full cover from 0.5 inside, half where
            // the edge runs through the centre, none from 0.5 outside.
            float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cov <= 0) continue;
            Color& dst = px[static_cast<size_t>(y) * w + x];
            if (s.replace)
                dst = mix(dst, s.color, cov * fade);
            else
                blend(dst, s.color, cov * fade);
        }
}

// ---- base patterns ------------------------------------------------------------------------

using Pixels = std::vector<Color>;
using Pattern = std::function<bool(const Reader&, int w, int h, Pixels&)>;

// Passes whole pixel indices to f; patterns that sample at the centre add 0.5 themselves.
template <class F>
void fill(Pixels& px, int w, int h, F f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = f(x, y);
}

// Maps each recipe type to the keys it accepts and the painter that reads them. buildTexture
// checks the keys against the set before the painter runs, so a key read by a painter but absent
// from its set can never be used. The table is built on first use and then shared.
const std::map<std::string, std::pair<std::set<std::string>, Pattern>>& patterns() {
    static const std::map<std::string, std::pair<std::set<std::string>, Pattern>> kPatterns = {
        {"solid",
         {{"color"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color c;
              if (!r.color("color", c, {1, 1, 1, 1})) return false;
              fill(px, w, h, [&](int, int) { return c; });
              return true;
          }}},
        {"gradient",
         {{"from", "to", "direction"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color a, b;
              if (!r.color("from", a, {0, 0, 0, 1}) || !r.color("to", b, {1, 1, 1, 1})) return false;
              std::string dir = "vertical";
              if (r.has("direction")) {
                  if (!r.j["direction"].is_string()) return r.err = "'direction': expected a name", false;
                  dir = r.j["direction"].get<std::string>();
              }
              if (dir != "vertical" && dir != "horizontal" && dir != "radial")
                  return r.err = "'direction': expected vertical, horizontal or radial", false;
              fill(px, w, h, [&](int x, int y) {
                  float t;
                  if (dir == "vertical")
                      t = h > 1 ? float(y) / (h - 1) : 0.0f;
                  else if (dir == "horizontal")
                      t = w > 1 ? float(x) / (w - 1) : 0.0f;
                  else {
                      // Measured in fractions of the image, so a non-square texture gets an
                      // ellipse. The gradient reaches `to` at the middle of each side, and the
                      // corners beyond are held there.
                      vec2 d((x + 0.5f) / w - 0.5f, (y + 0.5f) / h - 0.5f);
                      t = std::min(1.0f, glm::length(d) * 2.0f);
                  }
                  return mix(a, b, t);
              });
              return true;
          }}},
        {"checker",
         {{"a", "b", "cell"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color a, b;
              int cell;
              if (!r.color("a", a, {1, 1, 1, 1}) || !r.color("b", b, {0, 0, 0, 1}) ||
                  !r.integer("cell", cell, 8, 1, kMaxTextureSide))
                  return false;
              // Integer division numbers the cells. With cell 8, pixel (8, 0) is in cell 1 + 0 and
              // gets b, while (8, 8) is in 1 + 1 and gets a.
              fill(px, w, h, [&](int x, int y) { return ((x / cell + y / cell) % 2 == 0) ? a : b; });
              return true;
          }}},
        {"noise",
         {{"a", "b", "scale", "octaves", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color a, b;
              float scale;
              int oct;
              uint32_t seed;
              if (!r.color("a", a, {0, 0, 0, 1}) || !r.color("b", b, {1, 1, 1, 1}) ||
                  !r.number("scale", scale, 16, 1, kMaxTextureSide) || !r.integer("octaves", oct, 4, 1, 8) ||
                  !r.seed(seed))
                  return false;
              Fbm n(w, h, scale, scale, oct, seed);
              fill(px, w, h, [&](int x, int y) { return mix(a, b, n(x + 0.5f, y + 0.5f)); });
              return true;
          }}},
        {"stripes",
         {{"a", "b", "width", "angle"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color a, b;
              float width, angle;
              if (!r.color("a", a, {1, 1, 1, 1}) || !r.color("b", b, {0, 0, 0, 1}) ||
                  !r.number("width", width, 4, 0.5f, kMaxTextureSide) ||
                  !r.number("angle", angle, 0, -360, 360))
                  return false;
              float ca = std::cos(angle * kPi / 180), sa = std::sin(angle * kPi / 180);
              fill(px, w, h, [&](int x, int y) {
                  // Position along the direction in which the bands alternate: angle 0 gives
                  // upright stripes, 90 gives level ones.
                  float d = (x + 0.5f) * ca + (y + 0.5f) * sa;
                  // d is negative for some angles. floor keeps the band next to zero as wide as
                  // the rest, where truncation would merge -1 and 0 into a double one. An odd
                  // negative band leaves remainder -1, which is not 0 and so correctly selects b.
                  long band = static_cast<long>(std::floor(d / width));
                  return (band % 2 == 0) ? a : b;
              });
              return true;
          }}},
        {"camouflage",
         {{"colors", "scale", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              std::vector<Color> cols = {{0.33f, 0.38f, 0.22f, 1},
                                         {0.22f, 0.25f, 0.15f, 1},
                                         {0.52f, 0.47f, 0.32f, 1},
                                         {0.12f, 0.12f, 0.09f, 1}};
              if (r.has("colors")) {
                  const Json& cj = r.j["colors"];
                  if (!cj.is_array() || cj.size() < 2 || cj.size() > 6)
                      return r.err = "'colors': expected a list of 2 to 6 colours", false;
                  // A given list replaces the default colours instead of extending them.
                  cols.clear();
                  for (auto& c : cj) {
                      Color v;
                      if (!readColor(c, v, r.err)) return r.err = "'colors': " + r.err, false;
                      cols.push_back(v);
                  }
              }
              float scale;
              uint32_t seed;
              if (!r.number("scale", scale, 24, 1, kMaxTextureSide) || !r.seed(seed)) return false;
              // One blob field per colour; the strongest field wins, which gives the hard-edged
              // patches of a camouflage print.
              std::vector<Fbm> fields;
              for (size_t i = 0; i < cols.size(); ++i)
                  fields.emplace_back(w, h, scale, scale, 3, seed * 31u + 7u * i);
              fill(px, w, h, [&](int x, int y) {
                  size_t best = 0;
                  // Below the range of the noise, so the first field is always taken; on a tie the
                  // earlier colour stays.
                  float bv = -1;
                  for (size_t i = 0; i < fields.size(); ++i) {
                      float v = fields[i](x + 0.5f, y + 0.5f);
                      if (v > bv) bv = v, best = i;
                  }
                  return cols[best];
              });
              return true;
          }}},
        {"wood",
         {{"light", "dark", "rings", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color light, dark;
              float rings;
              uint32_t seed;
              if (!r.color("light", light, {0.72f, 0.52f, 0.32f, 1}) ||
                  !r.color("dark", dark, {0.45f, 0.29f, 0.15f, 1}) ||
                  !r.number("rings", rings, 6, 0.5f, 256) || !r.seed(seed))
                  return false;
              Fbm warp(w, h, w / 2.0f, h / 2.0f, 3, seed);
              // Cells 2 pixels wide and 24 high make streaks that run along the rings.
              Fbm grain(w, h, 2, 24, 2, seed + 5);
              fill(px, w, h, [&](int x, int y) {
                  // The warp moves the ring position by up to 0.175 of the width either way, so
                  // the rings waver instead of running straight.
                  float u = (x + 0.5f) / w + (warp(x + 0.5f, y + 0.5f) - 0.5f) * 0.35f;
                  float ring = fract(u * rings);
                  // Dark at the edge of a ring and light in its middle. The cube narrows the dark
                  // line: ring 0.9 gives 0.8, then 0.512, while 0.5 gives 0. Both ends of a ring
                  // give 1, so there is no jump between neighbours.
                  float t = std::pow(std::abs(ring * 2 - 1), 3.0f);
                  float g = grain(x + 0.5f, y + 0.5f);
                  return mix(light, dark, std::clamp(t * 0.65f + g * 0.35f, 0.0f, 1.0f));
              });
              return true;
          }}},
        {"fur",
         {{"base", "tip", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color base, tip;
              uint32_t seed;
              if (!r.color("base", base, {0.45f, 0.30f, 0.18f, 1}) ||
                  !r.color("tip", tip, {0.62f, 0.46f, 0.30f, 1}) || !r.seed(seed))
                  return false;
              // Narrow, tall cells draw the noise out into upright hairs.
              Fbm strands(w, h, 1.5f, 10, 3, seed);
              Fbm patches(w, h, 32, 32, 3, seed + 9);
              fill(px, w, h, [&](int x, int y) {
                  float s = strands(x + 0.5f, y + 0.5f);
                  float p = patches(x + 0.5f, y + 0.5f);
                  // Summed noise gathers around its middle, so it is stretched: below about 0.12
                  // is pure base, above about 0.88 pure tip. The broad patches then vary the
                  // brightness from 0.85 to 1.15.
                  return scaled(mix(base, tip, std::clamp(s * 1.3f - 0.15f, 0.0f, 1.0f)), 0.85f + 0.3f * p);
              });
              return true;
          }}},
        {"coat",
         {{"base", "back", "belly", "tip", "bellyLine", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              // An animal's coat on a side projection (top row: the spine, bottom row: the belly):
              // a darker back shading into the flanks, a light belly with a ragged line, and fur.
              Color base, back, belly, tip;
              float line;
              uint32_t seed;
              // `base` has to be read first, because it is the default of the other three colours.
              if (!r.color("base", base, {0.45f, 0.30f, 0.18f, 1}) || !r.color("back", back, base) ||
                  !r.color("belly", belly, base) || !r.color("tip", tip, base) ||
                  !r.number("bellyLine", line, 0.72f, 0, 1) || !r.seed(seed))
                  return false;
              Fbm strands(w, h, 1.5f, 8, 3, seed);
              Fbm patches(w, h, w / 4.0f, h / 4.0f, 3, seed + 9);
              Fbm edge(w, h, w / 8.0f, h / 8.0f, 2, seed + 17);
              fill(px, w, h, [&](int x, int y) {
                  const float t = h > 1 ? float(y) / (h - 1) : 0.0f;
                  const float s = strands(x + 0.5f, y + 0.5f), p = patches(x + 0.5f, y + 0.5f);
                  // Shifts the belly line by up to 0.06 of the height up or down.
                  const float e = (edge(x + 0.5f, y + 0.5f) - 0.5f) * 0.12f;
                  Color c = mix(back, base, std::clamp(t / 0.4f, 0.0f, 1.0f));
                  c = mix(c, belly, std::clamp((t + e - line) / 0.08f + 0.5f, 0.0f, 1.0f));
                  // The tip colour is capped at 0.6, so back and belly remain visible through the
                  // hairs.
                  c = mix(c, tip, std::clamp(s * 1.2f - 0.35f, 0.0f, 0.6f));
                  return scaled(c, 0.88f + 0.24f * p);
              });
              return true;
          }}},
        {"grass",
         {{"light", "dark", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color light, dark;
              uint32_t seed;
              if (!r.color("light", light, {0.42f, 0.60f, 0.22f, 1}) ||
                  !r.color("dark", dark, {0.20f, 0.36f, 0.11f, 1}) || !r.seed(seed))
                  return false;
              Fbm blades(w, h, 2, 4, 2, seed);
              Fbm patches(w, h, 40, 40, 4, seed + 3);
              fill(px, w, h, [&](int x, int y) {
                  float t = 0.55f * blades(x + 0.5f, y + 0.5f) + 0.45f * patches(x + 0.5f, y + 0.5f);
                  // Stretches the middle of the noise over both colours: 0.25 or less is all dark,
                  // 0.75 or more all light.
                  return mix(dark, light, std::clamp((t - 0.25f) * 2.0f, 0.0f, 1.0f));
              });
              return true;
          }}},
        {"sand",
         {{"light", "dark", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color light, dark;
              uint32_t seed;
              if (!r.color("light", light, {0.87f, 0.78f, 0.56f, 1}) ||
                  !r.color("dark", dark, {0.70f, 0.58f, 0.38f, 1}) || !r.seed(seed))
                  return false;
              Fbm dunes(w, h, 32, 32, 4, seed);
              // Twelve ripples per image height, but none shorter than 4 rows: h = 240 gives 20
              // rows each, h = 24 would give 2 and gets 4. From 48 rows up the count is exactly
              // twelve, so the ripples meet at top and bottom.
              float period = std::max(4.0f, h / 12.0f);
              fill(px, w, h, [&](int x, int y) {
                  float d = dunes(x + 0.5f, y + 0.5f);
                  // The dune noise shifts the phase by up to 10 pixels, which bends the ripples.
                  float ripple = 0.5f + 0.5f * std::sin(((y + 0.5f) + d * 10.0f) / period * 2 * kPi);
                  float grainv = hashUnit(x, y, seed + 77);
                  // The weights add up to 1; the last part is an independent value per pixel, for
                  // the grain.
                  return mix(dark, light, std::clamp(0.45f * d + 0.3f * ripple + 0.25f * grainv, 0.0f, 1.0f));
              });
              return true;
          }}},
        {"snow",
         {{"light", "shadow", "seed"},
          [](const Reader& r, int w, int h, Pixels& px) {
              Color light, shadow;
              uint32_t seed;
              if (!r.color("light", light, {0.96f, 0.97f, 1.0f, 1}) ||
                  !r.color("shadow", shadow, {0.78f, 0.83f, 0.92f, 1}) || !r.seed(seed))
                  return false;
              Fbm drifts(w, h, 48, 48, 4, seed);
              fill(px, w, h, [&](int x, int y) {
                  float d = drifts(x + 0.5f, y + 0.5f);
                  Color c = mix(shadow, light, std::clamp(d * 1.6f - 0.2f, 0.0f, 1.0f));
                  // About 4 pixels in 1000 pass this threshold. They become opaque white whatever
                  // colours the recipe gives.
                  if (hashUnit(x, y, seed + 13) > 0.996f) c = {1, 1, 1, 1};  // glints
                  return c;
              });
              return true;
          }}},
    };
    return kPatterns;
}

}  // namespace

// Leaves the accepted notations to the engine's own colour field reader, with a fresh load context
// for each call.
bool readColor(const Json& j, Color& out, std::string& err) {
    eng::LoadContext ctx;
    return eng::FieldTraits<Color>::read(j, out, ctx, err);
}

bool buildTexture(const Json& recipe, const std::string& name, Texture& out, std::string& err, bool pixels) {
    if (!recipe.is_object()) return err = "expected a recipe object", false;
    if (!recipe.contains("type") || !recipe["type"].is_string())
        return err = "'type': expected a recipe type", false;
    const std::string type = recipe["type"].get<std::string>();
    auto it = patterns().find(type);
    if (it == patterns().end()) return err = "unknown recipe type \"" + type + "\"", false;
    for (auto k = recipe.begin(); k != recipe.end(); ++k) {
        // These keys are allowed for every type, so the pattern sets do not list them.
        if (k.key() == "type" || k.key() == "size" || k.key() == "shapes" || k.key() == "about") continue;
        if (!it->second.first.count(k.key())) return err = "unknown key '" + k.key() + "' for " + type, false;
    }
    const Json* size = recipe.contains("size") ? &recipe["size"] : nullptr;
    if (!size || !size->is_array() || size->size() != 2 || !(*size)[0].is_number_integer() ||
        !(*size)[1].is_number_integer())
        return err = "'size': expected [width, height] in pixels", false;
    // Checked as 64-bit values before the conversion to int, so an oversized side is refused and
    // not wrapped.
    const int64_t w64 = (*size)[0].get<int64_t>(), h64 = (*size)[1].get<int64_t>();
    if (w64 < 1 || h64 < 1 || w64 > kMaxTextureSide || h64 > kMaxTextureSide)
        return err = "'size': each side must be from 1 to " + std::to_string(kMaxTextureSide), false;
    const int w = static_cast<int>(w64), h = static_cast<int>(h64);
    // Without pixels the result has its name and size but an empty buffer. By then the type, key
    // names and size have been checked, while pattern values and shapes have not, so such a recipe
    // can still fail when built in full.
    if (!pixels) {
        out.name = name;
        out.width = w;
        out.height = h;
        out.rgba.clear();
        out.touch();
        return true;
    }

    // Kept as floats until the end, so that overlapping shapes do not pile up rounding errors.
    Pixels px(static_cast<size_t>(w) * h);
    Reader r{recipe, err};
    if (!it->second.second(r, w, h, px)) return false;

    if (recipe.contains("shapes")) {
        const Json& list = recipe["shapes"];
        if (!list.is_array()) return err = "'shapes': expected a list", false;
        for (size_t i = 0; i < list.size(); ++i) {
            Shape s;
            // Adds the zero-based index, giving messages such as "shape 2: 'circle': expected a
            // list of 3 numbers".
            if (!readShape(list[i], s, err)) return err = "shape " + std::to_string(i) + ": " + err, false;
            drawShape(px, w, h, s);
        }
    }

    out.name = name;
    out.width = w;
    out.height = h;
    out.rgba.resize(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        const Color& c = px[i];
        out.rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
        out.rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
        out.rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        out.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
    }
    // Raises the version after the bytes are in place, so that holders of a copy can tell it is
    // stale.
    out.touch();
    return true;
}

}  // namespace assets
