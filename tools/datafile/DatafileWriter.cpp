/*
 * Builds an uncompressed Allegro datafile in memory and writes it to disk. The Add methods append
 * whole objects to body and count them; Bytes puts the file header before body, and Write saves
 * the result. AddBitmap and AddSample check their input before they append, so a refused object
 * leaves body and count as they were, with the reason in error.
 */
#include "DatafileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Shifts out the high byte first, so the file is the same on any host: 258 becomes 0, 0, 1, 2.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put_be16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Takes exactly four characters, so a literal's closing NUL stays out of the file.
void put_id(std::vector<uint8_t>& out, const char id[4]) {
    out.insert(out.end(), id, id + 4);
}

// Allegro reads the width, height and bits as signed 16-bit values.
constexpr int max_side = 32767; // pixels

} // namespace

bool DatafileWriter::CheckName(const std::string& name) {
    // The loader keeps properties as C strings, so an embedded NUL would silently cut the name.
    if (name.find('\0') != std::string::npos) {
        error = "object name contains a NUL byte";
        return false;
    }
    return true;
}

void DatafileWriter::BeginObject(const std::string& name, const char type[4], uint32_t size,
                                 uint32_t stored) {
    // A property stands before the object it belongs to and is not counted as an object. An empty
    // name writes no property.
    if (!name.empty()) {
        put_id(body, "prop");
        put_id(body, "NAME");
        put_be32(body, uint32_t(name.size()));
        body.insert(body.end(), name.begin(), name.end());
    }
    put_id(body, type);
    put_be32(body, size);
    put_be32(body, stored); // the same positive size again: stored uncompressed
    ++count;
}

void DatafileWriter::AddRaw(const std::string& name, const char type[4], uint32_t size,
                            uint32_t stored, const std::vector<uint8_t>& payload) {
    // size and stored go into the header as given; they are not derived from the payload.
    BeginObject(name, type, size, stored);
    body.insert(body.end(), payload.begin(), payload.end());
}

bool DatafileWriter::AddBitmap(const std::string& name, int width, int height,
                               const std::vector<uint32_t>& pixels) {
    if (!CheckName(name))
        return false;
    if (width < 1 || height < 1 || width > max_side || height > max_side) {
        error = "bitmap " + name + ": size " + std::to_string(width) + " x " +
                std::to_string(height) + " is outside 1..32767";
        return false;
    }
    if (pixels.size() != size_t(width) * size_t(height)) {
        error = "bitmap " + name + ": " + std::to_string(pixels.size()) + " pixels for " +
                std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    // Three 16-bit fields, then three bytes a pixel: 2 x 2 pixels make 6 + 12 = 18.
    const uint32_t size = uint32_t(6 + pixels.size() * 3);
    BeginObject(name, "BMP ", size, size);
    put_be16(body, 32);
    put_be16(body, uint16_t(width));
    put_be16(body, uint16_t(height));
    for (uint32_t p : pixels) {
        // The top byte of the pixel is left out: 0xff112233 is stored as 11 22 33.
        body.push_back(uint8_t(p >> 16));
        body.push_back(uint8_t(p >> 8));
        body.push_back(uint8_t(p));
    }
    return true;
}

bool DatafileWriter::AddSample(const std::string& name, int freq,
                               const std::vector<uint16_t>& samples) {
    if (!CheckName(name))
        return false;
    if (freq < 1 || freq > 65535) {
        error = "sample " + name + ": rate " + std::to_string(freq) + " Hz is outside 1..65535";
        return false;
    }
    // The upper limit keeps the object's size within a signed 32-bit value: 1073741815 samples
    // make 2147483638 bytes with the 8-byte header.
    if (samples.empty() || samples.size() > 0x7fffffffu / 2 - 8) {
        error = "sample " + name + ": " + std::to_string(samples.size()) +
                " samples (needs at least one)";
        return false;
    }
    const uint32_t size = uint32_t(8 + samples.size() * 2);
    BeginObject(name, "SAMP", size, size);
    put_be16(body, 16);
    put_be16(body, uint16_t(freq));
    put_be32(body, uint32_t(samples.size()));
    for (uint16_t s : samples) { // sample data is little-endian, unlike the headers
        body.push_back(uint8_t(s));
        body.push_back(uint8_t(s >> 8));
    }
    return true;
}

const std::vector<uint8_t>& DatafileWriter::Bytes() const {
    // Rebuilt from body on every call, so objects added since are included; a reference from an
    // earlier call sees the new contents too.
    file.clear();
    file.reserve(body.size() + 12);
    put_id(file, "slh.");
    put_id(file, "ALL.");
    put_be32(file, uint32_t(count));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

bool DatafileWriter::Write(const std::string& path) {
    const std::vector<uint8_t>& bytes = Bytes();
    // Written beside the target and renamed at the end, so a failed write leaves a file already at
    // path untouched.
    const std::string tmp = path + ".part";
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(tmp.c_str(), "wb"), fclose);
    if (!f) {
        error = "cannot create " + tmp + ": " + strerror(errno);
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    ok = (fflush(f.get()) == 0) && ok;
    // Kept before fclose, which may change errno.
    int saved = errno;
    // release() gives up ownership so that the file is closed once. fclose stands first in the
    // test to run even after a failed write; its own error is reported only when nothing failed
    // before.
    if (fclose(f.release()) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        remove(tmp.c_str());
        error = "cannot write " + tmp + ": " + strerror(saved);
        return false;
    }
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        saved = errno;
        remove(tmp.c_str());
        error = "cannot replace " + path + ": " + strerror(saved);
        return false;
    }
    return true;
}
