/*
 * Splits the score into bytes and joins them again with shifts, so the file does not depend on the
 * machine's byte order.
 */
#include "screens/HighScore.h"

#include <cstdint>
#include <cstdio>

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"

int highscore_read(const char* path) {
    std::string why;
    FILE* f = readfile_fopen(path, why);
    if (!f)
        return 0;
    unsigned char bytes[4] = {0, 0, 0, 0};
    const size_t got = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    uint32_t value = 0;
    // Bytes that were not read add nothing: a two-byte file 2C 01 gives 44 + 1 * 256 = 300.
    for (size_t i = 0; i < got; i++)
        value |= uint32_t(bytes[i]) << (8 * i);
    return int32_t(value);
}

bool highscore_write(const char* path, int score, std::string* reason) {
    const uint32_t value = uint32_t(score);
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    return safefile_write(path, bytes, sizeof bytes, reason);
}

void highscore_remove_leftovers(const char* path) {
    safefile_remove_leftovers(path);
}
