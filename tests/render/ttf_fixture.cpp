/*
 * Builds a whole TrueType file in memory and writes it in one go. The glyphs are sorted by code
 * first, so glyph numbers, outline offsets, metrics and the character map all follow from one
 * order. Each table fills its own buffer; the directory comes after them because it needs their
 * sizes and checksums. The two helpers at the end give tests a glyph list and a path to write to.
 */
#include "ttf_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unistd.h>

#include "scratch_dir.h"

namespace {

// TrueType is big-endian throughout.
struct Bytes {
    std::vector<uint8_t> b;
    void u16(unsigned v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    // The mask keeps the two's complement bits: -2 is stored as FF FE. Values must fit 16 bits,
    // since higher bits are dropped.
    void s16(int v) { u16(unsigned(v) & 0xFFFF); }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void pad4() {
        while (b.size() % 4)
            b.push_back(0);
    }
};

// Adds the table up as 32-bit words modulo 2^32, reading missing bytes at the end as zero, just as
// the file is padded later. 00 00 00 01 02 gives 1 + 0x02000000.
uint32_t checksum(const std::vector<uint8_t>& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; k++)
            w = (w << 8) | (i + k < t.size() ? t[i + k] : 0);
        sum += w;
    }
    return sum;
}

// A box without height counts as empty too, not only one without width.
bool empty(const FixtureGlyph& g) {
    return g.x0 == g.x1 || g.y0 == g.y1;
}

// One closed contour of four on-curve points, coordinates as 16-bit deltas.
void write_rectangle(Bytes& glyf, const FixtureGlyph& g) {
    glyf.s16(1);
    glyf.s16(g.x0);
    glyf.s16(g.y0);
    glyf.s16(g.x1);
    glyf.s16(g.y1);
    glyf.u16(3); // last point of the contour
    glyf.u16(0); // no instructions
    // Bit 0 alone means on the curve with no short or repeated coordinates, so each delta below
    // takes two bytes.
    for (int i = 0; i < 4; i++)
        glyf.b.push_back(0x01);
    // Clockwise: (x0,y0) (x0,y1) (x1,y1) (x1,y0).
    const int xs[4] = {g.x0, g.x0, g.x1, g.x1};
    const int ys[4] = {g.y0, g.y1, g.y1, g.y0};
    // The first delta counts from the origin: x from 2 to 10 gives 2, 0, 8, 0.
    int prev = 0;
    for (int x : xs) {
        glyf.s16(x - prev);
        prev = x;
    }
    prev = 0;
    for (int y : ys) {
        glyf.s16(y - prev);
        prev = y;
    }
}

} // namespace

bool write_fixture_ttf(const std::string& path, const std::vector<FixtureGlyph>& in) {
    std::vector<FixtureGlyph> glyphs(in);
    // The segments below need ascending codes, and each code is expected once.
    std::sort(glyphs.begin(), glyphs.end(),
              [](const FixtureGlyph& a, const FixtureGlyph& b) { return a.code < b.code; });
    const unsigned num_glyphs = unsigned(glyphs.size()) + 1; // glyph 0 is .notdef, empty

    // Starting from zero keeps the origin inside the font's box and leaves zeros when no glyph has
    // an outline.
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0, adv_max = 0;
    for (const FixtureGlyph& g : glyphs) {
        adv_max = std::max(adv_max, g.advance);
        if (empty(g))
            continue;
        xmin = std::min(xmin, g.x0);
        ymin = std::min(ymin, g.y0);
        xmax = std::max(xmax, g.x1);
        ymax = std::max(ymax, g.y1);
    }

    Bytes glyf, loca, hmtx;
    loca.u32(0);
    hmtx.u16(unsigned(adv_max));
    hmtx.s16(0);
    loca.u32(0); // .notdef has no outline
    // Padding comes before the offset is noted, so the next outline starts on a multiple of four:
    // one 34-byte rectangle makes the entry 36. An empty glyph repeats the previous offset, which
    // means no outline.
    for (const FixtureGlyph& g : glyphs) {
        if (!empty(g))
            write_rectangle(glyf, g);
        glyf.pad4();
        loca.u32(uint32_t(glyf.b.size()));
        hmtx.u16(unsigned(g.advance));
        hmtx.s16(empty(g) ? 0 : g.x0);
    }

    Bytes head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0);          // checksum adjustment, not checked by FreeType
    head.u32(0x5F0F3CF5); // magic
    head.u16(0x000B);     // baseline at y = 0, integer scaling
    head.u16(fixture_units_per_em);
    for (int i = 0; i < 4; i++)
        head.u32(0); // created, modified
    head.s16(xmin);
    head.s16(ymin);
    head.s16(xmax);
    head.s16(ymax);
    head.u16(0); // mac style
    head.u16(8); // lowest readable size
    head.s16(2);
    head.s16(1); // long loca offsets
    head.s16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.s16(ymax);
    hhea.s16(ymin);
    hhea.s16(0);
    hhea.u16(unsigned(adv_max));
    hhea.s16(xmin);
    hhea.s16(0);
    hhea.s16(xmax);
    hhea.s16(1);
    hhea.s16(0);
    hhea.s16(0);
    for (int i = 0; i < 4; i++)
        hhea.s16(0);
    hhea.s16(0);
    // Every glyph has its own advance in hmtx, so this count equals the glyph count.
    hhea.u16(num_glyphs);

    Bytes maxp;
    maxp.u32(0x00010000);
    maxp.u16(num_glyphs);
    maxp.u16(4); // points
    maxp.u16(1); // contours
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    for (int i = 0; i < 8; i++)
        maxp.u16(0);

    // Format 4: one segment per run of consecutive codes, then the closing 0xFFFF segment.
    struct Segment {
        unsigned start, end, glyph;
    };
    std::vector<Segment> segs;
    // Codes 65, 66 and 70 become 65-66 from glyph 1 and 70-70 from glyph 3.
    for (size_t i = 0; i < glyphs.size(); i++) {
        if (segs.empty() || glyphs[i].code != segs.back().end + 1)
            segs.push_back({glyphs[i].code, glyphs[i].code, unsigned(i) + 1});
        else
            segs.back().end = glyphs[i].code;
    }
    segs.push_back({0xFFFF, 0xFFFF, 0});
    const unsigned seg_count = unsigned(segs.size());
    // The largest power of two within the count, and its exponent, for binary search. Three
    // segments write 4, 1 and 2.
    unsigned search = 1, selector = 0;
    while (search * 2 <= seg_count) {
        search *= 2;
        selector++;
    }
    Bytes sub;
    sub.u16(4);
    sub.u16(16 + 8 * seg_count);
    sub.u16(0);
    sub.u16(seg_count * 2);
    sub.u16(search * 2);
    sub.u16(selector);
    sub.u16(seg_count * 2 - search * 2);
    for (const Segment& s : segs)
        sub.u16(s.end);
    sub.u16(0);
    for (const Segment& s : segs)
        sub.u16(s.start);
    // The reader adds the delta to the code modulo 65536: code 65 for glyph 1 stores 0xFFC0. In
    // the closing segment 0xFFFF + 1 wraps to glyph 0.
    for (const Segment& s : segs)
        sub.u16(s.start == 0xFFFF ? 1 : (s.glyph - s.start) & 0xFFFF);
    for (size_t i = 0; i < segs.size(); i++)
        sub.u16(0);
    Bytes cmap;
    cmap.u16(0);
    cmap.u16(1);
    cmap.u16(3); // Windows
    cmap.u16(1); // Unicode BMP
    cmap.u32(12);
    cmap.b.insert(cmap.b.end(), sub.b.begin(), sub.b.end());

    Bytes post;
    post.u32(0x00030000); // no glyph names
    for (int i = 0; i < 7; i++)
        post.u32(0);

    // Tables in tag order, as the directory requires.
    std::map<std::string, std::vector<uint8_t>> tables = {
        {"cmap", cmap.b}, {"glyf", glyf.b}, {"head", head.b}, {"hhea", hhea.b},
        {"hmtx", hmtx.b}, {"loca", loca.b}, {"maxp", maxp.b}, {"post", post.b}};
    Bytes file;
    const unsigned n = unsigned(tables.size());
    unsigned search_t = 1, sel_t = 0;
    while (search_t * 2 <= n) {
        search_t *= 2;
        sel_t++;
    }
    file.u32(0x00010000);
    file.u16(n);
    file.u16(search_t * 16);
    file.u16(sel_t);
    file.u16(n * 16 - search_t * 16);
    // Eight tables put the first data at 12 + 128 = 140. The directory records true lengths, but
    // offsets advance by padded ones and must agree with pad4 in the second loop.
    uint32_t offset = 12 + 16 * n;
    for (auto& [tag, t] : tables) {
        for (char c : tag)
            file.b.push_back(uint8_t(c));
        file.u32(checksum(t));
        file.u32(offset);
        file.u32(uint32_t(t.size()));
        offset += uint32_t((t.size() + 3) / 4 * 4);
    }
    for (auto& [tag, t] : tables) {
        file.b.insert(file.b.end(), t.begin(), t.end());
        file.pad4();
    }

    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(file.b.data(), 1, file.b.size(), f) == file.b.size();
    // fclose comes first so that the file is closed even after a short write; its own failure
    // counts too, as buffered data may be lost there.
    return fclose(f) == 0 && ok;
}

std::vector<FixtureGlyph> fixture_block_range(unsigned first, unsigned last, int advance, int x0,
                                              int y0, int x1, int y1) {
    std::vector<FixtureGlyph> out;
    for (unsigned c = first; c <= last; c++)
        out.push_back({c, advance, x0, y0, x1, y1});
    return out;
}

std::string fixture_path(const char* name) {
    // Made on the first call and shared by later ones, so equal names give the same file.
    static ScratchDir dir("render");
    return dir.File(name);
}
