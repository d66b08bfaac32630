// Writes uncompressed Allegro 4 datafiles: 32-bit bitmaps, 16-bit mono samples, each with a
// "NAME" property. Used by the media tool for media/grubbo.dat and by tests for fixtures.
// Objects load in the order they were added: object i of load_datafile's array is the i-th Add.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DatafileWriter {
  public:
    // pixels: width * height values 0xRRGGBB, top row first. Stored as 32-bit (R, G, B per
    // pixel), which keeps the mask colour 0xFF00FF exact. Refuses (false, Error() says why) a
    // size outside 1..32767 or a pixel count that does not match.
    bool AddBitmap(const std::string& name, int width, int height,
                   const std::vector<uint32_t>& pixels);
    // samples: unsigned 16-bit mono (0x8000 is silence) at freq Hz, which Allegro plays at its
    // normal speed (1000). Refuses a rate outside 1..65535 or an empty sample.
    bool AddSample(const std::string& name, int freq, const std::vector<uint16_t>& samples);

    // Adds an object exactly as given, unchecked: its 4-character type, the two sizes stored in
    // its header and the payload. Only for fixtures of damaged files; the game's own datafile
    // is written through the two calls above.
    void AddRaw(const std::string& name, const char type[4], uint32_t size, uint32_t stored,
                const std::vector<uint8_t>& payload);

    int Count() const { return count; }
    // The whole file as it would be written.
    const std::vector<uint8_t>& Bytes() const;
    // Writes beside the target and renames over it, so a failed build never leaves a half
    // file where the game looks. False (Error() says why) if anything could not be written.
    bool Write(const std::string& path);
    const std::string& Error() const { return error; }

  private:
    bool CheckName(const std::string& name);
    void BeginObject(const std::string& name, const char type[4], uint32_t size, uint32_t stored);

    std::vector<uint8_t> body; // the objects, after the header
    mutable std::vector<uint8_t> file;
    int count = 0;
    std::string error;
};
