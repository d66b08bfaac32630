/*
 * Turns level text into a Level and a Level back into text. Compiling reads all the lines first,
 * then plots the terrain and notes the sky, then places food and scenery, and scatters the sky
 * last; the first failure stops everything after it. Dumping searches for the longest runs of
 * columns that a single slope reproduces, then writes food and scenery with absolute positions.
 * Both directions compute heights with leveltext_slope, so a dumped slope compiles back to the
 * same columns; a change to its rounding affects both.
 */
#include "LevelText.h"

#include <allegro.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <list>
#include <ostream>
#include <sstream>
#include <vector>

#include "world/Food.h"
#include "world/Level.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

#include "Pictures.h"
#include "Sky.h"
#include "Standing.h"

// The index in these tables is the kind stored in the level, so the order of the names matters.
static const char* const ground_names[] = {"grass", "ice", "hay", "wood"};
static const char* const food_names[] = {"apple", "banana", "egg", "carrot"};

// A name from the table, or a plain number for kinds the table does not name.
static bool parse_kind(const std::string& s, const char* const* names, int count, int& v) {
    for (int i = 0; i < count; i++)
        if (s == names[i]) {
            v = i;
            return true;
        }
    // A number is not checked against count here; a caller that needs a range has to test it, as
    // Food does.
    return text_parse_int(s, v);
}

// Height at column c on the way from (c0, h0) to (c1, h1); c1 must differ from c0. From height 100
// at column 0 to 200 at column 4, column 1 gets 125 on a straight line, but 115 when smooth: (1 -
// cos(45 degrees)) / 2 is about 0.146. Both shapes give 150 at column 2 and meet the end heights
// exactly.
int leveltext_slope(bool smooth, int c0, int h0, int c1, int h1, int c) {
    const double t = double(c - c0) / double(c1 - c0);
    const double s = smooth ? (1 - std::cos(M_PI * t)) / 2 : t;
    return h0 + int(std::lround((double(h1) - h0) * s));
}

namespace {
struct Line {
    int number;
    std::vector<std::string> words;
};

// Good for one Run only: the terrain and sky state below is not cleared between runs. It keeps
// references to its arguments, so they must outlive it.
class Compiler {
  public:
    Compiler(const std::string& name, const Manifest& manifest, Level& out,
             std::vector<std::string>* notes)
        : name(name), manifest(manifest), out(out), notes(notes) {}

    bool Run(std::istream& in, std::string& err);

  private:
    const std::string& name;
    const Manifest& manifest;
    Level& out;
    std::vector<std::string>* notes;
    std::string error;
    // Column of the last terrain point; -1 until a start line has been read.
    int lastColumn = -1;
    int lastHeight = 0;
    // Kind of column 0; -1 while no line has named one.
    int startKind = -1;
    std::string sky; // time of day of the sky, "" for none
    Line skyLine{0, {}};

    // Unlike Fail, a note does not stop the compile, and it is dropped when the caller passed no
    // list.
    void Note(const Line& l, const std::string& what) {
        if (notes)
            notes->push_back(name + ":" + std::to_string(l.number) + ": note: " + what);
    }
    // Always returns false, so a command can report and give up in one statement.
    bool Fail(const Line& l, const std::string& what) {
        error = name + ":" + std::to_string(l.number) + ": " + what;
        return false;
    }
    bool Terrain(const Line& l);
    bool Food(const Line& l);
    bool Scenery(const Line& l);
    bool Sky(const Line& l);
    // Ground height at world x, or a failure when x lies outside the terrain.
    bool Ground(const Line& l, int x, int& h) {
        // x is tested for its sign before dividing, as division rounds towards zero and could put
        // a small negative x in column 0.
        if (x < 0 || size_t(x / COLUMN_WIDTH) >= out.heights.size())
            return Fail(l, "x " + std::to_string(x) + " is outside the terrain");
        h = out.HeightUnder(float(x));
        return true;
    }
};
} // namespace

bool Compiler::Terrain(const Line& l) {
    const std::vector<std::string>& w = l.words;
    if (w[0] == "start") {
        int h;
        if (lastColumn >= 0)
            return Fail(l, "the terrain has already started");
        if (w.size() < 2 || w.size() > 3 || !text_parse_int(w[1], h) || h < 0)
            return Fail(l, "expected: start HEIGHT [KIND], with HEIGHT >= 0");
        if (w.size() == 3 && !parse_kind(w[2], ground_names, 4, startKind))
            return Fail(l, "unknown ground kind " + w[2]);
        out.Plot(0, h, startKind < 0 ? 0 : startKind);
        lastColumn = 0;
        lastHeight = h;
        return true;
    }
    int x, h, kind;
    if (w.size() != 4 || !text_parse_int(w[1], x) || !text_parse_int(w[2], h))
        return Fail(l, "expected: " + w[0] + " X HEIGHT KIND");
    if (!parse_kind(w[3], ground_names, 4, kind))
        return Fail(l, "unknown ground kind " + w[3]);
    if (lastColumn < 0)
        return Fail(l, "the terrain needs a start line first");
    if (h < 0)
        return Fail(l, "heights must not be negative");
    // Points snap to whole columns, and two in one column are refused, which also keeps
    // leveltext_slope from dividing by zero.
    const int column = x / COLUMN_WIDTH;
    if (x < 0 || column <= lastColumn)
        return Fail(l, "x must lie in a column right of the previous point");
    // A start line without a kind takes that of the first slope, so column 0 is plotted again at
    // its old height.
    if (startKind < 0) {
        startKind = kind;
        out.Plot(0, out.heights[0], kind);
    }
    const bool smooth = w[0] == "smooth";
    // Begins after the previous point, which keeps its own height and kind. From column 2 at
    // height 100, a line to column 4 at 110 plots 105 and 110, both in the new kind.
    for (int c = lastColumn + 1; c <= column; c++)
        out.Plot(c * COLUMN_WIDTH, leveltext_slope(smooth, lastColumn, lastHeight, column, h, c),
                 kind);
    lastColumn = column;
    lastHeight = h;
    return true;
}

bool Compiler::Food(const Line& l) {
    const std::vector<std::string>& w = l.words;
    int x, kind, count = 1, step = 0;
    if ((w.size() != 4 && w.size() != 6) || !text_parse_int(w[1], x))
        return Fail(l, "expected: food X Y KIND [COUNT STEP]");
    if (!parse_kind(w[3], food_names, 4, kind) || kind < FOOD_APPLE || kind > FOOD_CARROT)
        return Fail(l, "unknown food " + w[3]);
    if (w.size() == 6 && (!text_parse_int(w[4], count) || !text_parse_int(w[5], step) || count < 1))
        return Fail(l, "COUNT must be at least 1 and STEP a number");
    const bool aboveGround = w[2][0] == '^';
    int y;
    if (!text_parse_int(aboveGround ? w[2].substr(1) : w[2], y))
        return Fail(l, "Y must be a number, or ^N for N px above the ground");
    // Each item of a row looks up its own ground, so "food 100 ^20 apple 3 50" puts apples at x
    // 100, 150 and 200, each 20 px above the ground there. STEP may be zero or negative.
    for (int n = 0; n < count; n++) {
        const int fx = x + n * step;
        int fy = y;
        if (aboveGround) {
            int g;
            if (!Ground(l, fx, g))
                return false;
            fy = g - y;
        }
        out.AddFood(fx, fy, kind);
    }
    return true;
}

bool Compiler::Scenery(const Line& l) {
    const std::vector<std::string>& w = l.words;
    int x, picture, y;
    if ((w.size() != 3 && w.size() != 4) || !text_parse_int(w[1], x))
        return Fail(l, "expected: scenery X NAME [Y]");
    const auto named = manifest.byName.find(text_upper(w[2]));
    if (named != manifest.byName.end())
        picture = named->second;
    else if (!text_parse_int(w[2], picture))
        return Fail(l, "no picture is called " + w[2]);
    const PictureShape& shape = manifest.Shape(picture);
    // A given Y is used as it stands, without looking for level ground; only scenery without one
    // may be moved or left out.
    if (w.size() == 4) {
        if (!text_parse_int(w[3], y))
            return Fail(l, "Y must be a number");
    } else if (!Ground(l, x, y)) {
        return false;
    } else {
        const std::string what = w[2] + " at x " + std::to_string(x);
        int at;
        if (!scenery_find_stand(out, shape, x, at, y)) {
            Note(l, what + " is left out: the ground within " + std::to_string(SCENERY_SHIFT) +
                        " px is too steep for it to stand on");
            // Left out with a note, but still a success: steep ground does not fail the level,
            // whereas a refusal by AddScenery below does.
            return true;
        }
        if (at != x)
            Note(l, what + " moved to x " + std::to_string(at) +
                        ", where the ground is level enough for it");
        x = at;
    }
    // The text gives a picture's centre and bottom, the level stores its anchor; leveltext_dump
    // converts the other way.
    x = scenery_anchor_x(shape, x);
    y = scenery_anchor_y(shape, y);
    if (!out.AddScenery(x, y, picture))
        return Fail(l, "scenery at (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") was refused: too close to another object or out of bounds");
    return true;
}

bool Compiler::Sky(const Line& l) {
    const std::vector<std::string>& w = l.words;
    if (w.size() != 2)
        return Fail(l, "expected: sky TIME, TIME one of morning, noon, late, dusk");
    if (!sky_tint_known(w[1]))
        return Fail(l, "no sky for the time of day " + w[1] + " (morning, noon, late or dusk)");
    if (!sky.empty())
        return Fail(l, "the level already has a sky");
    // Only remembered here; the line is kept so that a failure in Run's last step can still name
    // it.
    sky = w[1];
    skyLine = l;
    return true;
}

bool Compiler::Run(std::istream& in, std::string& err) {
    std::vector<Line> lines;
    std::string text;
    // Blank and comment lines are counted too, so messages give the line number in the file.
    for (int number = 1; std::getline(in, text); number++) {
        const size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream is(text);
        Line l{number, {}};
        for (std::string word; is >> word;)
            l.words.push_back(word);
        if (!l.words.empty())
            lines.push_back(l);
    }
    // The old level is gone from here on, and a failure further down leaves a partly built one.
    out.Reset();
    bool ok = true;
    // Terrain first, so food and scenery anywhere in the file can stand on it.
    for (const Line& l : lines) {
        const std::string& cmd = l.words[0];
        if (cmd == "start" || cmd == "line" || cmd == "smooth")
            ok = ok && Terrain(l);
        else if (cmd == "sky")
            ok = ok && Sky(l);
        else if (cmd != "food" && cmd != "scenery")
            ok = ok && Fail(l, "unknown command " + cmd);
    }
    for (const Line& l : lines) {
        if (l.words[0] == "food")
            ok = ok && Food(l);
        else if (l.words[0] == "scenery")
            ok = ok && Scenery(l);
    }
    // The sky last: it keeps out of the way of the ground scenery.
    std::string skyError;
    // A failed sky_scatter is reported against the sky line.
    if (ok && !sky.empty() && !sky_scatter(out, manifest, sky, skyError))
        ok = Fail(skyLine, skyError);
    if (!ok)
        err = error;
    return ok;
}

bool leveltext_compile(std::istream& in, const std::string& name, const Manifest& manifest,
                       Level& out, std::string& err, std::vector<std::string>* notes) {
    Compiler compiler(name, manifest, out, notes);
    return compiler.Run(in, err);
}

// The reverse of parse_kind: a kind outside the table is written as its number.
static std::string kind_word(int kind, const char* const* names, int count) {
    return kind >= 0 && kind < count ? names[kind] : std::to_string(kind);
}

// Compares only the columns between a and e, since a slope meets its end points anyway.
// Neighbouring columns therefore always fit.
static bool slope_fits(const Level& lv, int a, int e, bool smooth) {
    for (int c = a + 1; c < e; c++)
        if (lv.heights[size_t(c)] !=
            leveltext_slope(smooth, a, lv.heights[size_t(a)], e, lv.heights[size_t(e)], c))
            return false;
    return true;
}

// The furthest column that one slope from column a reproduces exactly, within one ground kind.
static int matching_end(const Level& lv, int a, bool smooth) {
    constexpr int longest = 4000; // columns; keeps the search cheap on long flats
    const int n = int(lv.heights.size());
    // The kind is read from the column after a, because a slope paints only the columns after its
    // start. Column a + 1 must exist.
    const int kind = lv.kinds[size_t(a) + 1];
    int limit = a + 1;
    while (limit + 1 < n && limit < a + longest && lv.kinds[size_t(limit) + 1] == kind)
        limit++;
    // Tries the furthest end first, so the first fit is the longest; a + 1 is the fallback that
    // always works.
    for (int e = limit; e > a + 1; e--)
        if (slope_fits(lv, a, e, smooth))
            return e;
    return a + 1;
}

// Where the single longest slope from a would end; the last column reaches only itself, which
// keeps matching_end within the level.
static int reach(const Level& lv, int a) {
    if (a + 1 >= int(lv.heights.size()))
        return a;
    return std::max(matching_end(lv, a, false), matching_end(lv, a, true));
}

// Greedy, with one step of look-ahead: a flat that runs a few columns into the start of a
// curve is cut back where the curve then fits as a whole.
static void next_slope(const Level& lv, int a, int& end, bool& smooth) {
    // Limits how many ends are tried, as each one costs further searches through reach.
    constexpr int lookBack = 12; // columns
    const int straight = matching_end(lv, a, false);
    const int eased = matching_end(lv, a, true);
    smooth = eased > straight;
    end = smooth ? eased : straight;
    int bestReach = reach(lv, end);
    // If the longest slope ends at column 20 and the next gets to 24, but ending at 17 lets the
    // next get to 60, then 17 wins. On a tie the longer first slope stays. As e stays above a, the
    // dump always advances.
    for (int e = end - 1; e > a && e >= end - lookBack; e--) {
        for (bool shape : {false, true}) {
            // A shortened slope has to be checked again: its rounded heights may differ, and an
            // eased curve cut short has another shape.
            if (!slope_fits(lv, a, e, shape))
                continue;
            const int r = reach(lv, e);
            if (r > bestReach) {
                bestReach = r;
                end = e;
                smooth = shape;
            }
        }
    }
}

void leveltext_dump(const Level& lv, const Manifest& manifest, std::ostream& out) {
    std::list<SceneryPicture*> objects;
    if (lv.scenery)
        lv.scenery->CollectAll(&objects);
    std::vector<SceneryPicture*> sorted(objects.begin(), objects.end());
    // Sorted by position, so compiling the text adds the pieces in this order rather than the one
    // the index gave.
    std::sort(sorted.begin(), sorted.end(), [](const SceneryPicture* p, const SceneryPicture* q) {
        return p->x != q->x ? p->x < q->x : p->y < q->y;
    });
    const int n = int(lv.heights.size());
    out << "# " << n << " columns (" << n * COLUMN_WIDTH << " px), " << lv.food.size()
        << " food items, " << sorted.size() << " scenery objects\n";
    if (n > 0)
        out << "start " << lv.heights[0] << ' ' << kind_word(lv.kinds[0], ground_names, 4) << '\n';
    // Each slope starts at the column where the last one ended, as Terrain expects.
    for (int a = 0; a + 1 < n;) {
        int e;
        bool smooth;
        next_slope(lv, a, e, smooth);
        out << (smooth ? "smooth " : "line ") << e * COLUMN_WIDTH << ' ' << lv.heights[size_t(e)]
            << ' ' << kind_word(lv.kinds[size_t(e)], ground_names, 4) << '\n';
        a = e;
    }
    for (const Food* a : lv.food)
        out << "food " << int(a->x) << ' ' << int(a->y) << ' ' << kind_word(a->kind, food_names, 4)
            << '\n';
    // Every piece gets an explicit Y, so compiling does not search for a stand again. No sky line
    // is written.
    for (const SceneryPicture* o : sorted) {
        const auto named = manifest.byIndex.find(o->picture);
        const PictureShape& shape = manifest.Shape(o->picture);
        out << "scenery " << scenery_centre(shape, o->x) << ' '
            << (named != manifest.byIndex.end() ? named->second : std::to_string(o->picture)) << ' '
            << scenery_bottom(shape, o->y);
        // Written as a comment, for the reader only: Run drops everything from the hash on.
        if (o->flag != 0)
            out << "  # flag " << o->flag;
        out << '\n';
    }
}
