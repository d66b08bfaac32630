// Little-endian 32-bit fields for the level files; every read is checked by its caller.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>

// Truncates towards zero like a cast, but saturates where a cast would be undefined: food
// positions are floats that a level file can set to the ends of the int range.
inline int32_t float_to_int32(float v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

inline void le32_put(unsigned char* out, int32_t v) {
    uint32_t u = uint32_t(v);
    out[0] = u & 0xFF;
    out[1] = (u >> 8) & 0xFF;
    out[2] = (u >> 16) & 0xFF;
    out[3] = (u >> 24) & 0xFF;
}

inline int32_t le32_get(const unsigned char* in) {
    return int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
                   uint32_t(in[3]) << 24);
}

// Writes count fields in one write; false when the write fell short.
inline bool le32_write(FILE* f, const int32_t* v, int count) {
    unsigned char buf[32];
    for (int i = 0; i < count; i++)
        le32_put(buf + 4 * i, v[i]);
    return fwrite(buf, 4, size_t(count), f) == size_t(count);
}

// Reads count fields in one read (count <= 8); false when the file ended first.
inline bool le32_read(FILE* f, int32_t* v, int count) {
    unsigned char buf[32];
    if (fread(buf, 4, size_t(count), f) != size_t(count))
        return false;
    for (int i = 0; i < count; i++)
        v[i] = le32_get(buf + 4 * i);
    return true;
}
