// The media datafile "media/grubbo.dat": loaded only after its structure and contents are
// checked (platform/DatafileCheck.h), its objects reached by the indices of platform/MediaIndex.h.
#pragma once

#include <allegro.h>

extern DATAFILE* data; // "media/grubbo.dat"

// The datafile checked, loaded and checked again; ends the program (fatal_error) when it is
// damaged, cannot be loaded or does not hold what the game reads. Checked on every loading: the
// file may have been replaced since the last one.
DATAFILE* datafile_load_checked();
// True while "media/grubbo.dat" is the file the last datafile_load_checked read and passed: the
// same device, inode, size, modification and change times. A display change keeps a datafile
// loaded from it instead of loading and checking it again.
bool datafile_unchanged();

// Frees the pixels of the datafile's bitmaps, keeping each bitmap with its size: what the
// game reads of them once their textures exist. Drawing into or from them is no longer possible.
void datafile_release_pixels(DATAFILE* d);
// False for a bitmap whose pixels were released, or none.
bool bitmap_has_pixels(const void* bitmap);
// The media datafile loaded again, for the pixels of released bitmaps (checked again unless
// datafile_unchanged); the caller unloads it. Ends the program as datafile_load_checked does
// when the file no longer loads or is damaged.
DATAFILE* datafile_reload_pixels();

// The object at index of data when it is of the given type (DAT_BITMAP, DAT_SAMPLE); null
// when no datafile is loaded, the index lies outside it or the object is of another kind.
void* datafile_object(int index, int type);
// The same for the two kinds the game reads (indices in platform/MediaIndex.h).
BITMAP* datafile_bitmap(int index);
SAMPLE* datafile_sample(int index);
