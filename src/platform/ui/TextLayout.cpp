/*
 * Turns a string with tags into styled runs, then places those runs in a rectangle.
 * parseRichText() scans once, keeping the current style and a stack of open tags, and cuts a run
 * wherever a tag changes the style. layoutText() first splits the runs into words and gaps and
 * gathers them into lines, because alignment needs each line's width and the total height. A
 * second pass then gives each piece its position and joins neighbours of equal style.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {

// Returns -1 for a character that is no hex digit, which parseColor() tests for.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TagKind { Bold, Italic, Color, Size };

// Keeps the whole style from before the tag, so closing it restores that style even when tags of
// the same kind are nested.
struct OpenTag {
    TagKind kind;
    RunStyle before;
};

// Reads the tag starting at text[i] == '<'. Returns its length, 0 when it is no tag.
size_t readTag(std::string_view text, size_t i, bool& closing, TagKind& kind, std::string_view& arg) {
    // For "<color=red>" the body is "color=red", the name "color", the argument "red" and the
    // length 11. `arg` is a view into `text` and lives no longer than it.
    const size_t end = text.find('>', i);
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(i + 1, end - i - 1);
    closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    const size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    arg = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
    // A closing tag takes no argument, so "</color=red>" is not a tag.
    if (closing && eq != std::string_view::npos) return 0;
    if (name == "b")
        kind = TagKind::Bold;
    else if (name == "i")
        kind = TagKind::Italic;
    else if (name == "color")
        kind = TagKind::Color;
    else if (name == "size")
        kind = TagKind::Size;
    else
        return 0;
    const bool needsArg = kind == TagKind::Color || kind == TagKind::Size;
    // Refuses both "<color>" without an argument and "<b=1>" with one.
    if (!closing && needsArg != (eq != std::string_view::npos)) return 0;
    return end - i + 1;
}

}  // namespace

// Accepts a hex form or a lower-case name, either of them in matching quotes. `out` is written
// only on success.
bool parseColor(std::string_view s, eng::Color& out) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    if (!s.empty() && s[0] == '#') {
        s.remove_prefix(1);
        if (s.size() != 6 && s.size() != 8) return false;
        // Alpha starts at 1 and stays there for six digits. "#ff8000" gives 255/255 = 1, 128/255 =
        // about 0.5, and 0.
        float v[4] = {1, 1, 1, 1};
        for (size_t k = 0; k < s.size() / 2; ++k) {
            const int hi = hexDigit(s[2 * k]), lo = hexDigit(s[2 * k + 1]);
            if (hi < 0 || lo < 0) return false;
            v[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static const std::pair<const char*, eng::Color> names[] = {
        {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},       {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},  {"brown", {0.65f, 0.16f, 0.16f, 1}}};
    for (auto& [name, c] : names)
        if (s == name) return out = c, true;
    return false;
}

// "a<b>b</b>c" yields three runs: plain "a", bold "b" and plain "c". A tag left open styles the
// text to its end.
std::vector<TextRun> parseRichText(std::string_view text, const RunStyle& base, bool rich, float sizeScale) {
    std::vector<TextRun> runs;
    RunStyle cur = base;
    std::vector<OpenTag> open;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        // Uses the style in force while the text was collected, so flush() has to run before `cur`
        // changes.
        runs.push_back({std::move(pending), cur.color, cur.size, cur.bold, cur.italic});
        pending.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (rich && text[i] == '<') {
            bool closing = false;
            TagKind kind{};
            std::string_view arg;
            if (const size_t len = readTag(text, i, closing, kind, arg)) {
                bool ok = true;
                // Changes go to a copy, so a tag that turns out bad leaves the current style
                // alone.
                RunStyle next = cur;
                if (closing) {
                    // Only the innermost open tag can be closed: in "<b><i>x</b>" the "</b>" is
                    // kept as text.
                    ok = !open.empty() && open.back().kind == kind;
                    if (ok) next = open.back().before;
                } else if (kind == TagKind::Bold) {
                    next.bold = true;
                } else if (kind == TagKind::Italic) {
                    next.italic = true;
                } else if (kind == TagKind::Color) {
                    ok = parseColor(arg, next.color);
                } else {
                    char* end = nullptr;
                    const std::string a(arg);
                    const float n = std::strtof(a.c_str(), &end);
                    // The whole argument must be a number above 0 and below 10000. With a
                    // sizeScale of 1.5, "<size=20>" gives 30 pixels.
                    ok = !a.empty() && end == a.c_str() + a.size() && n > 0.0f && n < 10000.0f;
                    next.size = n * sizeScale;
                }
                if (ok) {
                    flush();
                    if (closing)
                        open.pop_back();
                    else
                        open.push_back({kind, cur});
                    cur = next;
                    i += len;
                    continue;
                }
            }
        }
        // For a rejected tag only the '<' is taken here, so a real tag starting further on, as in
        // "<<b>", is still found.
        pending.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

namespace {

// A stretch of one run that is all blanks or has none. `run` points into the caller's vector,
// which must stay unchanged during layout.
struct Piece {
    std::string text;
    const TextRun* run;
    float width;
    bool space;
};

struct Line {
    std::vector<Piece> pieces;
    float width = 0;  // without trailing spaces
    float height = 0;
};

}  // namespace

// With 10 units a character and a width of 50, "ab cd ef" breaks before "ef": "ab cd" fills 50
// exactly, and the next word would end at 80. Right-aligned, the second line starts 30 units in.
std::vector<PlacedRun> layoutText(const std::vector<TextRun>& runs, const Rect& rect, TextAnchor alignment,
                                  bool wrap, const MeasureFn& measure) {
    // There is always at least one line, so lines.back() is valid even without runs.
    std::vector<Line> lines(1);
    float fullWidth = 0;  // current line including trailing spaces
    float lastSize = runs.empty() ? 0.0f : runs.front().size;
    auto newLine = [&] {
        // An empty line has no piece to give it a height, so it takes the size of the latest run;
        // "a\n\nb" keeps its gap.
        if (lines.back().height == 0) lines.back().height = lastSize;
        lines.emplace_back();
        fullWidth = 0;
    };
    for (const TextRun& run : runs) {
        lastSize = run.size;
        const std::string_view t = run.text;
        for (size_t i = 0; i < t.size();) {
            if (t[i] == '\n') {
                newLine();
                ++i;
                continue;
            }
            const bool space = t[i] == ' ' || t[i] == '\t';
            size_t j = i;
            while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space)) ++j;
            Piece p{std::string(t.substr(i, j - i)), &run, measure(t.substr(i, j - i), run.size), space};
            i = j;
            Line* line = &lines.back();
            // Blanks never start a new line themselves. A line without pieces takes any word, so
            // one wider than the rectangle is placed rather than wrapped again.
            if (!space && wrap && !line->pieces.empty() && fullWidth + p.width > rect.width) {
                // Spaces at the break belong to neither line.
                while (!line->pieces.empty() && line->pieces.back().space) line->pieces.pop_back();
                newLine();
                line = &lines.back();
            }
            fullWidth += p.width;
            // Blanks count towards the width only once a word follows them, so trailing ones do
            // not shift centred or right-aligned text.
            if (!space) line->width = fullWidth;
            line->height = std::max(line->height, run.size);
            line->pieces.push_back(std::move(p));
        }
    }
    // The last line never passes through newLine(), so its height is set here.
    if (lines.back().height == 0) lines.back().height = lastSize;

    float total = 0;
    for (const Line& l : lines) total += l.height;
    const int a = static_cast<int>(alignment);
    // Relies on TextAnchor listing three columns for each row: MiddleRight is 5, giving column 2
    // and row 1.
    const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // The offset goes negative when the text is too tall: 30 units in a height of 20 start 5 above
    // the rectangle when centred.
    float y = rect.y + (row == 0 ? 0.0f : row == 1 ? (rect.height - total) * 0.5f : rect.height - total);

    std::vector<PlacedRun> out;
    for (const Line& l : lines) {
        const size_t lineStart = out.size();
        float x = rect.x + (col == 0   ? 0.0f
                            : col == 1 ? (rect.width - l.width) * 0.5f
                                       : rect.width - l.width);
        for (const Piece& p : l.pieces) {
            const TextRun& r = *p.run;
            // A run sits on the line's baseline region: smaller runs drop to the line's bottom.
            const float py = y + (l.height - r.size);
            // Joins pieces of equal style so that words and their gaps come out as one run. The
            // lineStart test keeps a run from being joined to the line above.
            if (out.size() > lineStart && out.back().size == r.size && out.back().color == r.color &&
                out.back().bold == r.bold && out.back().italic == r.italic) {
                out.back().text += p.text;
            } else {
                out.push_back({p.text, x, py, r.size, r.color, r.bold, r.italic});
            }
            x += p.width;
        }
        y += l.height;
    }
    // Runs of nothing but spaces draw nothing.
    out.erase(std::remove_if(
                  out.begin(), out.end(),
                  [](const PlacedRun& r) { return r.text.find_first_not_of(" \t") == std::string::npos; }),
              out.end());
    return out;
}

}  // namespace ui
