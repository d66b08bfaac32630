#include "platform/Datafile.h"

#include <sys/stat.h>
#include <cstdlib>
#include <string>

#include "platform/DatafileCheck.h"
#include "platform/Display.h"

namespace {

constexpr const char* DATAFILE_PATH = "media/grubbo.dat";

// The file as the last checked load found it before checking it: a write or a replacement
// changes at least its inode, size or change time (which no program can set back).
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
};
FileIdentity checked;

FileIdentity identity_now() {
    FileIdentity id;
    struct stat st;
    if (stat(DATAFILE_PATH, &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool datafile_unchanged() {
    if (!checked.known)
        return false;
    const FileIdentity now = identity_now();
    return now.known && now.device == checked.device && now.inode == checked.inode &&
           now.size == checked.size && same_time(now.modified, checked.modified) &&
           same_time(now.changed, checked.changed);
}

// The media datafile, checked before and after loading; ends the program when it is damaged,
// cannot be loaded or does not hold what the game reads. Checked on every loading: the file may
// have been replaced since the last one.
DATAFILE* datafile_load_checked() {
    // Taken before the checks, so a file changed while they run counts as changed next time.
    const FileIdentity before = identity_now();
    checked.known = false;
    std::string why;
    if (!datafile_check_file(DATAFILE_PATH, why))
        fatal_error("FATAL ERROR: Could not load the pictures and sounds from \"%s\": %s.",
                    DATAFILE_PATH, why.c_str());
    DATAFILE* d = load_datafile(DATAFILE_PATH);
    if (!d)
        fatal_error("FATAL ERROR: Could not load the pictures and sounds from \"%s\".",
                    DATAFILE_PATH);
    if (!datafile_check_contents(d, why))
        fatal_error("FATAL ERROR: Could not load the pictures and sounds from \"%s\": %s.",
                    DATAFILE_PATH, why.c_str());
    checked = before;
    return d;
}

void datafile_release_pixels(DATAFILE* d) {
    for (int i = 0; d && d[i].type != DAT_END; i++) {
        BITMAP* b = static_cast<BITMAP*>(d[i].dat);
        if (d[i].type != DAT_BITMAP || !b || !is_memory_bitmap(b) || is_sub_bitmap(b))
            continue;
        // A memory bitmap's pixels are one block of their own beside the bitmap, which
        // destroy_bitmap frees only when it is still there.
        free(b->dat);
        b->dat = nullptr;
        for (int y = 0; y < b->h; y++)
            b->line[y] = nullptr;
    }
}

bool bitmap_has_pixels(const void* bitmap) {
    return bitmap && static_cast<const BITMAP*>(bitmap)->dat;
}

DATAFILE* datafile_reload_pixels() {
    // The very file checked last time needs no second check; any other is checked in full.
    if (datafile_unchanged())
        if (DATAFILE* d = load_datafile(DATAFILE_PATH))
            return d;
    return datafile_load_checked();
}

void* datafile_object(int index, int type) {
    if (!data || index < 0)
        return nullptr;
    for (int i = 0; i <= index; i++)
        if (data[i].type == DAT_END)
            return nullptr;
    return data[index].type == type ? data[index].dat : nullptr;
}

BITMAP* datafile_bitmap(int index) {
    return static_cast<BITMAP*>(datafile_object(index, DAT_BITMAP));
}

SAMPLE* datafile_sample(int index) {
    return static_cast<SAMPLE*>(datafile_object(index, DAT_SAMPLE));
}
