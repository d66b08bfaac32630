// SKELETON
#include "shell/Display.h"
#include <cstdlib>
ScreenShape screen_shape(int, int, int, float) { return {800, 600, 800, 600}; }
void apply_screen_shape(int) {}
void get_video_info() {}
int setup_screen(int) { return 0; }
void save_screenshot(const char*) {}
void fatal_error(const char*, ...) { std::exit(1); }
