/*
 * Builds the table of datafiles in memory, each with its verdict and a piece of the expected
 * reason. The manifest becomes a list of small objects, which DatafileWriter turns into one sound
 * file. The damaged cases either change bytes of a copy of that file or put a raw object with a
 * chosen header in place of a sound one and write the file again. The cases with wrong contents
 * keep the structure sound and change the objects' number, kind, order, name or size.
 */
#include "datafile_cases.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "DatafileWriter.h"
#include "platform/MediaIndex.h"

namespace {

// Negative values keep their two's complement bits: -5 is written as ff fb.
void put_be16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(uint32_t(v) >> 8));
    out.push_back(uint8_t(v));
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    // The shift must be signed, since the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Overwrites four bytes in place, so the length stays the same; at + 4 must not pass the end.
void set_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++)
        bytes[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t length) {
    // Without the min, a length beyond the end would pad the copy with zeros instead of leaving it
    // whole.
    bytes.resize(std::min(length, bytes.size()));
    return bytes;
}

// The header's fields: "slh." at 0, "ALL." at 4, the object count at 8; the first object's
// NAME property follows, its length at 20.
constexpr size_t COUNT_AT = 8, FIRST_NAME_LENGTH_AT = 20;

// Takes the two header sizes apart from the payload, so that a case can make them disagree with it
// or with each other.
FixtureObject raw(const std::string& name, const char* type, uint32_t size, uint32_t stored,
                  std::vector<uint8_t> payload) {
    FixtureObject o;
    o.name = name;
    o.raw = true;
    o.type = type;
    o.size = size;
    o.stored = stored;
    o.payload = std::move(payload);
    return o;
}

// A raw object whose header sizes both match its payload.
FixtureObject raw(const std::string& name, const char* type, std::vector<uint8_t> payload) {
    // Read before the call, because the payload is moved from among the same arguments, whose
    // order of evaluation is not fixed.
    const uint32_t n = uint32_t(payload.size());
    return raw(name, type, n, n, std::move(payload));
}

} // namespace

// The sizes follow each entry's index, but the objects keep the manifest's order. The table below
// looks them up by media index, so the two must agree.
std::vector<FixtureObject> fixture_objects(const std::vector<MediaEntry>& manifest) {
    std::vector<FixtureObject> out;
    for (const MediaEntry& e : manifest) {
        FixtureObject o;
        o.name = e.name;
        o.sample = e.sample;
        if (e.sample) {
            o.w = 16;
        } else if (e.index >= media::APPLE && e.index <= media::CARROT) {
            o.w = 6, o.h = 5;
        } else if (e.index >= media::TED && e.index <= media::GRUBBO) {
            o.w = o.h = media::PORTRAIT_SIDE;
        } else if (e.index >= media::PIG00 && e.index <= media::PIG11) {
            o.w = 8, o.h = 6;
        } else {
            o.w = o.h = 4;
        }
        out.push_back(o);
    }
    return out;
}

std::vector<uint8_t> fixture_bytes(const std::vector<FixtureObject>& objects) {
    DatafileWriter w;
    for (const FixtureObject& o : objects) {
        if (o.raw) {
            w.AddRaw(o.name, o.type.c_str(), o.size, o.stored, o.payload);
        } else if (o.sample) {
            std::vector<uint16_t> s;
            // Swings evenly about the unsigned midpoint 0x8000: 29768, 35768, 29768 and so on.
            for (int i = 0; i < o.w; i++)
                s.push_back(uint16_t(0x8000 + (i % 2 ? 3000 : -3000)));
            w.AddSample(o.name, 22050, s);
        } else {
            std::vector<uint32_t> px;
            // Pixels 0, 3, 6 and so on get magenta, Allegro's mask colour, so each picture has
            // both transparent and solid pixels.
            for (int i = 0; i < o.w * o.h; i++)
                px.push_back(i % 3 ? 0x3b2414u : 0xff00ffu);
            w.AddBitmap(o.name, o.w, o.h, px);
        }
    }
    return w.Bytes();
}

// The 6-byte header is not compared with the number of filler bytes, so a case may state a size
// its pixels do not fill. A consistent 32-bit picture of 6 x 5 takes 6 * 5 * 3 = 90 bytes, as its
// pixels are stored in three bytes.
std::vector<uint8_t> raw_bitmap(int bits, int w, int h, size_t bytes) {
    std::vector<uint8_t> p;
    put_be16(p, bits);
    put_be16(p, w);
    put_be16(p, h);
    p.resize(p.size() + bytes, 0x55);
    return p;
}

// The header takes 2 + 2 + 4 = 8 bytes. A negative bits value means stereo, and length counts
// sample frames, not bytes.
std::vector<uint8_t> raw_sample(int bits, int rate, uint32_t length, size_t bytes) {
    std::vector<uint8_t> p;
    put_be16(p, bits);
    put_be16(p, rate);
    put_be32(p, length);
    p.resize(p.size() + bytes, 0x80);
    return p;
}

std::vector<DatafileCase> datafile_cases(const std::vector<MediaEntry>& manifest) {
    using V = Verdict;
    const std::vector<FixtureObject> sound = fixture_objects(manifest);
    const std::vector<uint8_t> whole = fixture_bytes(sound);
    std::vector<DatafileCase> cases;
    auto add = [&](const std::string& name, V verdict, const std::string& why,
                   std::vector<uint8_t> bytes) {
        cases.push_back({name, verdict, why, std::move(bytes)});
    };
    // The sound fixture with object `index` replaced.
    auto with = [&](int index, FixtureObject o) {
        // Works on a copy, so each case differs from the sound file in one object only. The index
        // is not checked against the size.
        std::vector<FixtureObject> objects = sound;
        objects[size_t(index)] = std::move(o);
        return fixture_bytes(objects);
    };
    auto with_count = [&](uint32_t count) {
        std::vector<uint8_t> b = whole;
        set_be32(b, COUNT_AT, count);
        return b;
    };

    add("sound", V::SOUND, "", whole);
    {
        // Added at the end, the extra picture shifts none of the indices the game reads.
        std::vector<FixtureObject> more = sound;
        FixtureObject extra;
        extra.name = "NEW_PICTURE";
        extra.w = extra.h = 64;
        more.push_back(extra);
        add("more_pictures_at_the_end", V::SOUND, "", fixture_bytes(more));
    }

    // Cut short, as an interrupted copy leaves it.
    add("empty", V::DAMAGED, "too short", {});
    // The header is 12 bytes long: 11 leave its count incomplete, while 12 leave it whole with no
    // object behind it.
    add("cut_to_11_bytes", V::DAMAGED, "too short", cut(whole, 11));
    add("cut_to_12_bytes", V::DAMAGED, "ends before object 0", cut(whole, 12));
    // The first name's length lies in bytes 20 to 23, so this cut takes its last byte.
    add("cut_inside_a_name", V::DAMAGED, "ends", cut(whole, 23));
    add("cut_to_112_bytes", V::DAMAGED, "left in the file", cut(whole, 112));
    add("cut_to_half", V::DAMAGED, "left in the file", cut(whole, whole.size() / 2));
    add("cut_one_byte_short", V::DAMAGED, "left in the file", cut(whole, whole.size() - 1));

    // The file as a whole.
    {
        std::vector<uint8_t> b = whole;
        b[0] = 'X';
        add("not_a_datafile", V::DAMAGED, "not an Allegro datafile", b);
        b = whole;
        // Allegro marks a packed file with "slh!" and an unpacked one with "slh.".
        b[3] = '!';
        add("compressed_file", V::DAMAGED, "compressed", b);
        b = whole;
        b.insert(b.end(), {1, 2, 3, 4, 5});
        add("bytes_after_the_last_object", V::DAMAGED, "5 bytes follow", b);
    }
    // The count is reported as a signed number, so 0xffffffff reads as -1 and 0x80000000 as
    // -2147483648.
    add("count_minus_1", V::DAMAGED, "claims -1 objects", with_count(0xffffffffu));
    add("count_2_to_the_31", V::DAMAGED, "claims -2147483648 objects", with_count(0x80000000u));
    add("count_100000", V::DAMAGED, "claims 100000 objects", with_count(100000));
    // Objects are numbered from 0, so with N of them present the missing one is object N.
    add("count_one_more", V::DAMAGED, "ends before object " + std::to_string(sound.size()),
        with_count(uint32_t(sound.size() + 1)));
    // The last object is then no longer counted and is left over as trailing bytes.
    add("count_one_less", V::DAMAGED, "bytes follow", with_count(uint32_t(sound.size() - 1)));
    {
        std::vector<uint8_t> b = whole;
        set_be32(b, FIRST_NAME_LENGTH_AT, 0x7fffffffu);
        add("name_of_2_to_the_31_bytes", V::DAMAGED, "claims 2147483647 bytes", b);
        // Overwrites the same four bytes as the case before, so no fresh copy is needed.
        set_be32(b, FIRST_NAME_LENGTH_AT, 0xffffffffu);
        add("name_of_minus_1_bytes", V::DAMAGED, "claims -1 bytes", b);
    }

    // SceneryPicture headers: sizes beyond the file, negative or inconsistent.
    const int food = media::APPLE, pig = media::PIG01, snd = media::SND_JUMP;
    const std::string food_name = sound[size_t(food)].name;
    const std::string pig_name = sound[size_t(pig)].name;
    const std::string snd_name = sound[size_t(snd)].name;
    // Unlike the count and the name length, object sizes are reported unsigned. Both sizes are
    // equal here, so the reason cannot be that they differ.
    add("object_size_2_to_the_31", V::DAMAGED, "claims 2147483648 bytes",
        with(food, raw(food_name, "BMP ", 0x80000000u, 0x80000000u, raw_bitmap(32, 6, 5, 90))));
    add("object_size_minus_1", V::DAMAGED, "claims 4294967295 bytes",
        with(food, raw(food_name, "BMP ", 0xffffffffu, 0xffffffffu, raw_bitmap(32, 6, 5, 90))));
    // 96 is the true size, 6 + 90; the same number negated in the stored size marks the object as
    // compressed.
    add("object_compressed", V::DAMAGED, "is compressed",
        with(food, raw(food_name, "BMP ", 96, uint32_t(-96), raw_bitmap(32, 6, 5, 90))));
    add("object_sizes_differ", V::DAMAGED, "two different sizes",
        with(food, raw(food_name, "BMP ", 96, 95, raw_bitmap(32, 6, 5, 90))));
    add("object_of_type_FONT", V::DAMAGED, "type \"FONT\"",
        with(food, raw(food_name, "FONT", raw_bitmap(32, 6, 5, 90))));

    // Bitmaps.
    add("bitmap_minus_5_by_minus_5", V::DAMAGED, "-5 x -5 pixels",
        with(pig, raw(pig_name, "BMP ", raw_bitmap(32, -5, -5, 75))));
    // No pixels and no pixel bytes agree with each other, so only the zero width is wrong. In the
    // case above, -5 * -5 * 3 gives the 75 bytes present, so the area alone would not show the
    // negative sides.
    add("bitmap_0_by_6", V::DAMAGED, "0 x 6 pixels",
        with(pig, raw(pig_name, "BMP ", raw_bitmap(32, 0, 6, 0))));
    add("bitmap_32767_by_32767", V::DAMAGED, "32767 x 32767 pixels",
        with(pig, raw(pig_name, "BMP ", raw_bitmap(32, 32767, 32767, 144))));
    // The ull suffix keeps the product out of int, which it would overflow. The result,
    // 3221028873, still fits the 32-bit size field.
    const uint32_t huge = uint32_t(6 + 32767ull * 32767 * 3);
    add("bitmap_32767_by_32767_sized", V::DAMAGED, "claims " + std::to_string(huge) + " bytes",
        with(pig, raw(pig_name, "BMP ", huge, huge, raw_bitmap(32, 32767, 32767, 144))));
    add("bitmap_of_7_bits", V::DAMAGED, "unknown colour depth",
        with(pig, raw(pig_name, "BMP ", raw_bitmap(7, 8, 6, 144))));
    // 8 x 6 pixels need 6 + 144 = 150 bytes; this payload has 147, three bytes or one pixel fewer.
    add("bitmap_one_pixel_short", V::DAMAGED, "needs 150 bytes",
        with(pig, raw(pig_name, "BMP ", raw_bitmap(32, 8, 6, 141))));
    add("bitmap_without_header", V::DAMAGED, "too short for its header",
        with(pig, raw(pig_name, "BMP ", {0, 32, 0})));

    // Samples.
    add("sample_2_to_the_31_minus_1_long", V::DAMAGED, "2147483647 samples",
        with(snd, raw(snd_name, "SAMP", raw_sample(16, 22050, 0x7fffffffu, 32))));
    // In 32-bit arithmetic lengths like these could pass for small ones: 2147483647 samples of 2
    // bytes plus the header make 4294967302, which wraps to 6.
    add("sample_2_to_the_32_minus_1_long", V::DAMAGED, "4294967295 samples",
        with(snd, raw(snd_name, "SAMP", raw_sample(16, 22050, 0xffffffffu, 32))));
    add("sample_0_long", V::DAMAGED, "0 samples",
        with(snd, raw(snd_name, "SAMP", raw_sample(16, 22050, 0, 0))));
    // 16 samples of 12 bits fill exactly 24 bytes, so the depth is the only thing wrong.
    add("sample_of_12_bits", V::DAMAGED, "12 bits",
        with(snd, raw(snd_name, "SAMP", raw_sample(12, 22050, 16, 24))));
    add("sample_at_0_hz", V::DAMAGED, "0 Hz",
        with(snd, raw(snd_name, "SAMP", raw_sample(16, 0, 16, 32))));
    // Stereo needs 8 + 16 * 4 = 72 bytes, but the payload holds 8 + 32 = 40.
    add("sample_stereo_sized_as_mono", V::DAMAGED, "needs 72 bytes",
        with(snd, raw(snd_name, "SAMP", raw_sample(-16, 22050, 16, 32))));

    // Sound files that do not hold what the game reads.
    add("no_objects", V::WRONG_CONTENTS, "holds 0 objects", fixture_bytes({}));
    add("five_objects", V::WRONG_CONTENTS, "holds 5 objects",
        fixture_bytes(std::vector<FixtureObject>(sound.begin(), sound.begin() + 5)));
    add("one_object_short", V::WRONG_CONTENTS, "holds 28 objects",
        fixture_bytes(std::vector<FixtureObject>(sound.begin(), sound.begin() + 28)));
    // Puts the other kind at each fixed index under the right name, so that only the kind can be
    // refused. Where a bitmap belongs, a sample of length 16 is written, and the reason must name
    // both kinds.
    for (const media::FixedObject& o : media::fixed_objects) {
        FixtureObject swapped;
        swapped.name = o.name;
        swapped.sample = o.type == DAT_BITMAP;
        swapped.w = swapped.sample ? 16 : 8;
        swapped.h = swapped.sample ? 0 : 6;
        const char* kind = o.type == DAT_BITMAP ? "bitmap" : "sample";
        add(std::string("wrong_kind_at_") + o.name, V::WRONG_CONTENTS,
            "object " + std::to_string(o.index) + " is a " +
                (o.type == DAT_BITMAP ? "sample" : "bitmap") + " where the " + kind + " " + o.name +
                " belongs",
            with(o.index, swapped));
    }
    {
        // The same objects under their own names, but at other indices, which are what the game
        // goes by.
        std::vector<FixtureObject> sorted = sound;
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const FixtureObject& a, const FixtureObject& b) { return a.name < b.name; });
        add("sorted_by_name", V::WRONG_CONTENTS, "where APPLE belongs", fixture_bytes(sorted));
        std::vector<FixtureObject> moved = sound;
        // Both are 64 x 64 bitmaps, so only their names can tell them apart. TED has the lower
        // index, so the reason names that place.
        std::swap(moved[media::TED], moved[media::GRUBBO]);
        add("two_portraits_swapped", V::WRONG_CONTENTS, "named GRUBBO where TED belongs",
            fixture_bytes(moved));
    }
    {
        FixtureObject unnamed = sound[media::NARVELL];
        unnamed.name.clear();
        add("portrait_without_name", V::WRONG_CONTENTS, "no NAME where NARVELL belongs",
            with(media::NARVELL, unnamed));
        FixtureObject narrow = sound[media::NARVELL];
        narrow.w = 60;
        add("portrait_60_by_64", V::WRONG_CONTENTS, "60 x 64; a portrait is 64 x 64",
            with(media::NARVELL, narrow));
        FixtureObject tall = sound[media::PIG07];
        // The other frames are 8 x 6. What is refused is a frame that differs from PIG00.
        tall.h = 7;
        add("pig_frame_of_another_size", V::WRONG_CONTENTS, "unlike PIG00",
            with(media::PIG07, tall));
    }
    return cases;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "wb"), fclose);
    if (!f)
        return false;
    // An empty vector's data may be null, so fwrite is skipped; opening the file has already
    // emptied it.
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Buffered bytes may fail to reach the disk only at the close, so its result counts too.
    // Releasing the pointer first keeps the file from being closed twice.
    return fclose(f.release()) == 0 && ok;
}
