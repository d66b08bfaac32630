/*
 * Reads a scale choice from text, settles it against the work area and turns it into pixels;
 * "auto" travels as 0.
 */
#include "platform/DisplayScale.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

float display_window_scale(int w, int h, int area_w, int area_h, float choice) {
    if (choice > 0)
        return choice;
    if (w <= 0 || h <= 0 || area_w <= 0 || area_h <= 0)
        return 1;
    // Integer division rounds down: 800 x 600 in 1920 x 1080 gives min(2, 1) = 1; 0 means a side
    // does not fit.
    const int whole = std::min(area_w / w, area_h / h);
    if (whole >= 1)
        return float(whole);
    return std::min(float(area_w) / float(w), float(area_h) / float(h));
}

int display_scaled_size(int size, float scale) {
    // The fraction is cut off: 333 at 0.25 gives 83.
    return std::max(1, int(float(size) * scale));
}

bool display_scale_parse(const char* text, float& scale) {
    if (!text)
        return false;
    if (strcmp(text, "auto") == 0) {
        scale = 0;
        return true;
    }
    char* end = nullptr;
    // strtof leaves errno alone on success, so an old error would reject a good number.
    errno = 0;
    const float value = strtof(text, &end);
    // Written the other way round, NaN would pass the range check.
    if (end == text || *end != '\0' || errno != 0 ||
        !(value >= DISPLAY_SCALE_MIN && value <= DISPLAY_SCALE_MAX))
        return false;
    scale = value;
    return true;
}
