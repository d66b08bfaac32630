// SKELETON
#include "render/fudgefont.h"
void install_fudgefont() {}
// Ignores the file, palette and size and returns null for any input, so a caller must cope with
// getting no font.
FONT* load_ft_font(const char*, RGB*, void*) { return nullptr; }
void fudgefont_force_mono(int) {}
void fudgefont_color_range(int, int, int, int, int, int) {}
FONT* my_load_font(const char*, int) { return nullptr; }
void my_color(int, int, int) {}
// Returns 0 without reading the format or the arguments after it.
int my_print(FONT*, int, int, int, const char*, ...) { return 0; }
int my_print_right(FONT*, int, int, const char*, ...) { return 0; }
int my_textout_ex(BITMAP*, FONT*, const char*, int, int, int, int) { return 0; }
int my_textout_centre_ex(BITMAP*, FONT*, const char*, int, int, int, int) { return 0; }
void builtin_print(int, int, const char*) {}
void builtin_print_right(int, int, const char*) {}
