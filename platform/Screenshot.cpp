/*
 * Copies the window's pixels out of OpenGL, builds a whole BMP file from them in memory and gives
 * the finished bytes to safefile_write, so no picture is ever built up on disk piece by piece.
 * screenshot_save ties the steps together, and display_rows_top_down tells screenshot_bmp which
 * way up the rows came. Start-up cleaning goes through the same safe-file code, with one more name
 * test for the older form of temporary file.
 */
#include "platform/Screenshot.h"

#include <allegro.h>
#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/Display.h"
#include "platform/SafeFile.h"

namespace {

constexpr size_t FILE_HEADER = 14, INFO_HEADER = 40; // bytes

// Low byte first, as BMP wants on any processor; bits above the low 16 are dropped, which put32
// relies on for its first half.
void put16(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    put16(out, at, v);
    put16(out, at + 2, v >> 16);
}

// "grubbo.part1234.bmp" beside "grubbo.bmp", as earlier versions named the picture in the
// making.
bool is_old_temporary_of(const std::string& name, const std::string& base) {
    const size_t dot = base.rfind('.');
    const std::string stem = base.substr(0, dot),
                      ext = dot == std::string::npos ? "" : base.substr(dot);
    const std::string prefix = stem + ".part";
    // Something must stand between prefix and extension: "grubbo.part.bmp" has 15 characters, 11 +
    // 4, and is refused here. Without this all_of would accept the empty range.
    if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    return std::all_of(name.begin() + long(prefix.size()), name.end() - long(ext.size()),
                       [](char c) { return isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

std::vector<unsigned char> screenshot_bmp(int w, int h, const unsigned char* rgba, bool top_down) {
    // BMP rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes of colour and a stride of
    // 16. The zero fill below supplies the padding and the header fields not set.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    const size_t offset = FILE_HEADER + INFO_HEADER;
    std::vector<unsigned char> out(offset + stride * size_t(h), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(out.size()));
    put32(out, 10, uint32_t(offset));
    put32(out, 14, uint32_t(INFO_HEADER));
    put32(out, 18, uint32_t(w));
    put32(out, 22, uint32_t(h)); // positive: the bottom row first
    put16(out, 26, 1);           // planes
    put16(out, 28, 24);          // bits per pixel
    put32(out, 34, uint32_t(stride * size_t(h)));
    for (int y = 0; y < h; y++) {
        const int row = top_down ? h - 1 - y : y; // y counts from the bottom, as BMP does
        const unsigned char* src = rgba + size_t(row) * size_t(w) * 4;
        unsigned char* dst = out.data() + offset + size_t(y) * stride;
        for (int x = 0; x < w; x++, src += 4, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return out;
}

bool screenshot_save(const char* filename, std::string& reason) {
    const int w = SCREEN_W, h = SCREEN_H;
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    // At four bytes a pixel this alignment adds no gap between rows, so w * h * 4 bytes hold them
    // all; with 8, an odd width would need more.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const std::vector<unsigned char> file =
        screenshot_bmp(w, h, pixels.data(), display_rows_top_down());
    // Written every frame while F12 is held: a picture need not wait for the disk.
    return safefile_write(filename, file.data(), file.size(), &reason, false);
}

void screenshot_remove_leftovers(const char* filename) {
    safefile_remove_leftovers(filename, is_old_temporary_of);
}
