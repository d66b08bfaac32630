/*
 * Vets the media datafile in two passes, one over the raw file before Allegro loads it and one
 * over the loaded objects. datafile_check_file reads the header and sends each object through
 * check_object, which reads its properties and sizes and passes the payload to check_bitmap or
 * check_sample. They share one Walk, whose count of unclaimed bytes must be lowered by Take before
 * anything is read, so no claimed size can lead past the end. datafile_check_contents then
 * compares the loaded objects with media::fixed_objects. The first problem found ends either pass,
 * with its text in why.
 */
#include "platform/DatafileCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/MediaIndex.h"
#include "platform/ReadFile.h"

namespace {

// Limits far above anything the game ships (58 objects, pictures of 64 px, sounds of a second
// or two) and far below what would exhaust memory: a file past them is not the game's.
constexpr int64_t MAX_FILE_BYTES = 256 << 20;
constexpr int32_t MAX_OBJECTS = 4096;
constexpr int MAX_PICTURE_SIDE = 2048;         // px, within every OpenGL texture limit
constexpr int64_t MAX_SAMPLE_LENGTH = 1 << 22; // samples per channel: 95 s at 44100 Hz
constexpr int MAX_NAME_BYTES = 64;             // longer NAME properties are skipped unread
constexpr int BITMAP_HEADER = 6;               // bits, width, height: 16 bits each
constexpr int SAMPLE_HEADER = 8;               // bits, rate: 16 bits each; length: 32 bits

// Spells an object type as its four characters, highest byte first, for messages. Bytes outside
// printable ASCII become '?', so a damaged type cannot put control characters into the output.
std::string id_text(int32_t id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((uint32_t(id) >> shift) & 0xff);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// Bytes per pixel as Allegro stores a bitmap of the given depth (plain 32 keeps no alpha).
int stored_pixel_bytes(int bits) {
    // A result of 0 marks a depth that is not accepted, and check_bitmap refuses it before
    // computing any size.
    switch (bits) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
    case 32:
        return 3;
    case -32:
        return 4;
    default:
        return 0;
    }
}

// Reads the file front to back, never further than it is long.
class Walk {
  public:
    // The file is borrowed, not closed here, and must outlive the Walk. left counts the bytes not
    // yet claimed, which is not the same as the read position: Take moves the count, the readers
    // move the file.
    Walk(PACKFILE* f, int64_t size) : f(f), left(size) {}

    int64_t Left() const { return left; }
    bool Take(int64_t n) {
        // A refused claim leaves the count as it was, so messages can still report what is left.
        if (n < 0 || n > left)
            return false;
        left -= n;
        return true;
    }
    // Each of these follows a Take that covered its bytes.
    int32_t Long() { return int32_t(uint32_t(pack_mgetl(f))); }
    // The sign is kept because depths and sample widths use it: 0xFFE0 becomes -32, a bitmap with
    // alpha. A value that is really unsigned has to be masked by the caller.
    int Word() { return int16_t(uint16_t(pack_mgetw(f))); }
    // The narrowing to int loses nothing, since a successful Take bounds n by the file size, at
    // most 256 MiB.
    void Skip(int64_t n) { pack_fseek(f, int(n)); }
    std::string Text(int n) {
        std::string s(size_t(n), '\0');
        pack_fread(&s[0], n, f);
        for (char& c : s)
            if (c < 32 || c >= 127)
                c = '?';
        return s;
    }
    // The readers do not report errors one by one; datafile_check_file asks once, after the last
    // object.
    bool Failed() const { return pack_ferror(f) != 0; }

  private:
    PACKFILE* f;
    int64_t left;
};

// Works as "return fail(text)": it stores the text and yields the false the caller returns. Copies
// of it share the same string through the reference, so it can be passed by value down to the
// object checks.
struct Problem {
    std::string& why;
    bool operator()(const std::string& text) const {
        why = text;
        return false;
    }
};

std::string object_label(int index, const std::string& name) {
    std::string s = "object " + std::to_string(index);
    if (!name.empty())
        s += " (" + name + ")";
    return s;
}

// Expects size to be no more than w.Left(), which check_object has made sure of, and the file to
// stand at the first header byte.
bool check_bitmap(Walk& w, const std::string& label, int64_t size, Problem fail) {
    if (size < BITMAP_HEADER || !w.Take(BITMAP_HEADER))
        return fail(label + " is a bitmap too short for its header");
    // The three initialisers run in the order written, which is the order of the fields in the
    // file, so they must not be rearranged.
    const int bits = w.Word(), width = w.Word(), height = w.Word();
    const int pixel = stored_pixel_bytes(bits);
    if (pixel == 0)
        return fail(label + " is a bitmap of an unknown colour depth (" + std::to_string(bits) +
                    ")");
    const std::string dims = std::to_string(width) + " x " + std::to_string(height);
    // A side stored as 0x8000 or more arrives negative from Word and is caught by the lower bound.
    if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
        return fail(label + " is a bitmap of " + dims + " pixels; the game takes 1 to " +
                    std::to_string(MAX_PICTURE_SIDE) + " a side");
    // Computed in 64 bits and compared for equality, so neither missing nor surplus pixel bytes
    // pass. A 64 x 64 picture of 24 bits needs 6 + 64 * 64 * 3 = 12294 bytes.
    const int64_t need = BITMAP_HEADER + int64_t(width) * height * pixel;
    if (size != need)
        return fail(label + " is a bitmap of " + dims + " pixels that needs " +
                    std::to_string(need) + " bytes, but its size says " + std::to_string(size));
    // The result can be ignored because the whole size was found to fit. Take and Skip must cover
    // the same bytes, or the next object would be read from the wrong place.
    w.Take(size - BITMAP_HEADER);
    w.Skip(size - BITMAP_HEADER);
    return true;
}

bool check_sample(Walk& w, const std::string& label, int64_t size, Problem fail) {
    if (size < SAMPLE_HEADER || !w.Take(SAMPLE_HEADER))
        return fail(label + " is a sample too short for its header");
    const int bits = w.Word();                 // negative: stereo
    // Undoes the sign extension of Word: 44100 is read as -21436, and the mask gives 44100 back.
    const int rate = w.Word() & 0xffff;        // Hz
    // Taken as unsigned, so a length with its top bit set becomes a huge number and fails the
    // upper limit.
    const int64_t length = uint32_t(w.Long()); // samples per channel
    const int channels = bits < 0 ? 2 : 1;
    const int sample_bytes = (bits == 8 || bits == -8) ? 1 : (bits == 16 || bits == -16) ? 2 : 0;
    if (sample_bytes == 0)
        return fail(label + " is a sample of " + std::to_string(bits) +
                    " bits; the game takes 8 or 16");
    if (rate == 0)
        return fail(label + " is a sample with a rate of 0 Hz");
    if (length < 1 || length > MAX_SAMPLE_LENGTH)
        return fail(label + " is a sample " + std::to_string(length) +
                    " samples long; the game takes 1 to " + std::to_string(MAX_SAMPLE_LENGTH));
    // The length counts samples per channel, so stereo doubles the payload: 22050 samples of 16
    // bits need 8 + 22050 * 2 = 44108 bytes in mono and 88208 in stereo.
    const int64_t need = SAMPLE_HEADER + length * channels * sample_bytes;
    if (size != need)
        return fail(label + " is a sample of " + std::to_string(length) + " samples that needs " +
                    std::to_string(need) + " bytes, but its size says " + std::to_string(size));
    w.Take(size - SAMPLE_HEADER);
    w.Skip(size - SAMPLE_HEADER);
    return true;
}

// One object: its properties, then its type, its two sizes and its payload.
bool check_object(Walk& w, int index, Problem fail) {
    std::string name;
    int32_t type = 0;
    // Any number of properties may come before the type, and the first value that is not
    // DAT_PROPERTY is the type itself. Each further turn claims at least 12 bytes, so the loop
    // ends even in a file made of nothing but properties.
    for (;;) {
        if (!w.Take(4))
            return fail("the file ends before " + object_label(index, name));
        type = w.Long();
        if (type != DAT_PROPERTY)
            break;
        if (!w.Take(8))
            return fail("the file ends inside a property of " + object_label(index, name));
        const int32_t id = w.Long();
        const int32_t length = w.Long();
        // A negative length is refused here, before it could reach Text or Skip; after this test
        // the Take below cannot fail.
        if (length < 0 || length > w.Left())
            return fail("a property of " + object_label(index, name) + " claims " +
                        std::to_string(length) + " bytes, with " + std::to_string(w.Left()) +
                        " left in the file");
        w.Take(length);
        // A name too long to keep is skipped, and the messages then give the object's index alone.
        // If NAME occurs twice, the later one that fits is used.
        if (id == DAT_ID('N', 'A', 'M', 'E') && length <= MAX_NAME_BYTES)
            name = w.Text(length);
        else
            w.Skip(length);
    }
    const std::string label = object_label(index, name);
    if (type != DAT_BITMAP && type != DAT_SAMPLE)
        return fail(label + " is of the type \"" + id_text(type) +
                    "\"; the game reads only bitmaps and samples");
    if (!w.Take(8))
        return fail("the file ends inside the header of " + label);
    // Widened from unsigned, so a stored -1 counts as 4294967295 bytes and fails against what is
    // left instead of slipping through as a negative size.
    const int64_t size = uint32_t(w.Long()); // the size Allegro allocates
    const int32_t stored = w.Long();         // the size in the file; negative: compressed
    if (size > w.Left())
        return fail(label + " claims " + std::to_string(size) + " bytes, with " +
                    std::to_string(w.Left()) + " left in the file");
    if (stored < 0)
        return fail(label + " is compressed; the game reads uncompressed datafiles");
    // With compression ruled out, the two sizes describe the same bytes and must agree, since one
    // governs the allocation and the other the bytes in the file.
    if (size != stored)
        return fail(label + " has two different sizes (" + std::to_string(size) + " and " +
                    std::to_string(stored) + ")");
    if (type == DAT_BITMAP)
        return check_bitmap(w, label, size, fail);
    return check_sample(w, label, size, fail);
}

} // namespace

bool datafile_check_file(const char* path, std::string& why) {
    Problem fail{why};
    std::string instead;
    // The pointer closes the file on every return below, and the Walk made from it borrows it for
    // the rest of the function.
    std::unique_ptr<PACKFILE, int (*)(PACKFILE*)> f(readfile_pack_open(path, instead), pack_fclose);
    if (!f)
        return fail(instead);
    const uint64_t bytes = file_size_ex(path);
    // Compared as unsigned before the conversion to int64_t for the Walk, so a huge value cannot
    // turn negative.
    if (bytes > uint64_t(MAX_FILE_BYTES))
        return fail("it is " + std::to_string(bytes) +
                    " bytes long, larger than any datafile "
                    "of this game");
    Walk w(f.get(), int64_t(bytes));
    // Claims three 32-bit values at once: the two magic numbers and the object count read below.
    if (!w.Take(12))
        return fail("it is " + std::to_string(bytes) + " bytes long, too short for a datafile");
    const int32_t magic = w.Long();
    if (magic == int32_t(F_PACK_MAGIC))
        return fail("it is compressed; the game reads uncompressed datafiles");
    // The second Long runs only when the first magic number matches, which leaves the file at the
    // object count once both are right.
    if (magic != int32_t(F_NOPACK_MAGIC) || w.Long() != int32_t(DAT_MAGIC))
        return fail("it is not an Allegro datafile");
    const int32_t count = w.Long();
    // Bounds the loop below. A count of 0 is accepted here; whether the needed objects are there
    // is settled by datafile_check_contents after loading.
    if (count < 0 || count > MAX_OBJECTS)
        return fail("it claims " + std::to_string(count) + " objects; the game takes 0 to " +
                    std::to_string(MAX_OBJECTS));
    for (int i = 0; i < count; i++)
        if (!check_object(w, i, fail))
            return false;
    // The objects must account for the file exactly, so a count lower than the real number shows
    // up as bytes left over.
    if (w.Left() != 0)
        return fail(std::to_string(w.Left()) + " bytes follow the last of its " +
                    std::to_string(count) + " objects");
    // Take counts claimed bytes, not bytes that were really read, so a read error can still bring
    // the count to zero; this test catches that.
    if (w.Failed())
        return fail("it could not be read to the end");
    return true;
}

bool datafile_check_contents(const DATAFILE* d, std::string& why) {
    Problem fail{why};
    if (!d)
        return fail("it did not load");
    int count = 0;
    // The array carries no length; its DAT_END entry marks the end and is not counted.
    while (d[count].type != DAT_END)
        count++;
    int needed = 0;
    // The count needed follows from the highest index in the table, not from the number of its
    // entries: a highest index of 57 needs 58 objects. Extra objects beyond it are allowed.
    for (const media::FixedObject& o : media::fixed_objects)
        needed = std::max(needed, o.index + 1);
    // Must come before the loop below, which indexes d directly and would otherwise run past the
    // end marker.
    if (count < needed)
        return fail("it holds " + std::to_string(count) + " objects; the game reads " +
                    std::to_string(needed));

    // Becomes the first AS_PIG_FRAME entry met and is the measure for the later ones. The message
    // calls it PIG00, so that entry has to come before the other pig frames in
    // media::fixed_objects.
    const BITMAP* pig = nullptr;
    for (const media::FixedObject& o : media::fixed_objects) {
        const DATAFILE& obj = d[o.index];
        const char* kind = o.type == DAT_BITMAP ? "bitmap" : "sample";
        const std::string at = "object " + std::to_string(o.index);
        if (obj.type != o.type)
            return fail(at + " is " +
                        (obj.type == DAT_BITMAP   ? "a bitmap"
                         : obj.type == DAT_SAMPLE ? "a sample"
                                                  : "of type \"" + id_text(obj.type) + "\"") +
                        " where the " + kind + " " + o.name + " belongs");
        const char* name = get_datafile_property(&obj, DAT_ID('N', 'A', 'M', 'E'));
        // Covers a missing property as well as an empty one, and keeps a null from reaching
        // strcasecmp.
        if (!name || !*name)
            return fail(at + " has no NAME where " + o.name + " belongs");
        // The name must match besides the index and type, so two bitmaps that have changed places
        // are noticed even when their sizes agree. Upper and lower case count as equal.
        if (strcasecmp(name, o.name) != 0)
            return fail(at + " is named " + name + " where " + o.name + " belongs");
        if (o.type != DAT_BITMAP)
            continue;
        // The cast relies on the type test above, which has shown the object to be a bitmap.
        const BITMAP* b = static_cast<const BITMAP*>(obj.dat);
        const std::string dims = std::to_string(b->w) + " x " + std::to_string(b->h);
        if (o.shape == media::Shape::PORTRAIT &&
            (b->w != media::PORTRAIT_SIDE || b->h != media::PORTRAIT_SIDE))
            return fail(at + " (" + o.name + ") is " + dims + "; a portrait is " +
                        std::to_string(media::PORTRAIT_SIDE) + " x " +
                        std::to_string(media::PORTRAIT_SIDE));
        if (o.shape == media::Shape::AS_PIG_FRAME) {
            if (!pig)
                pig = b;
            if (b->w != pig->w || b->h != pig->h)
                return fail(at + " (" + o.name + ") is " + dims + ", unlike PIG00 (" +
                            std::to_string(pig->w) + " x " + std::to_string(pig->h) +
                            "): every pig frame is drawn at the size of PIG00");
        }
    }
    return true;
}
