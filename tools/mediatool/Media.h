// The media tool's pieces: the manifest of media/grubbo.dat and the SVG pictures behind it.
// The manifest (assets/media/manifest.txt) fixes every object's index, kind and NAME.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MediaEntry {
    int index = 0;
    bool sample = false; // false: a bitmap
    std::string name;    // the object's NAME property
};

// Reads the manifest: "index kind NAME description" per line, '#' starts a comment line.
// Indices must run 0, 1, 2 ... in order, kinds be "bitmap" or "sample", names unique.
// False with a message naming the line on any other content.
bool media_read_manifest(const std::string& path, std::vector<MediaEntry>& out, std::string& error);

// A picture as the datafile stores it: 0xRRGGBB, top row first, 0xFF00FF transparent.
struct MediaPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

constexpr uint32_t media_mask = 0xff00ff;

// One pixel of a cairo ARGB32 surface (premultiplied 0xAARRGGBB) to the one-bit rule:
// alpha below one half is the mask colour; the rest un-premultiplied and opaque, never exactly
// the mask colour (such a pixel is nudged to 0xFE00FF).
uint32_t media_mask_pixel(uint32_t premultiplied_argb);

// Where a bitmap's drawing lives under the assets folder: its own "<name in lower case>.svg",
// except the pig frames, which share "pig.svg" as layers with ids PIG00 ... PIG11.
struct MediaSource {
    std::string file;  // relative to the assets folder
    std::string layer; // "" for the whole document, otherwise the element id
};
MediaSource media_source_for(const std::string& name);

// Renders an SVG (or one of its layers) at its own pixel size with the mask rule applied.
bool media_render_svg(const std::string& path, const std::string& layer, MediaPicture& out,
                      std::string& error);
