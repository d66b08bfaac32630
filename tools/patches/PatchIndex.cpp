/*
 * Parses timidity text line by line into two maps from number to path, then writes those maps out
 * as numbered lines. The file test comes in as a callback, so this code does not touch the disk
 * itself. A PatchSet holds just what the parser found; gaps are filled while writing, when the
 * writer asks patch_stand_in for each of the 128 programs.
 */
#include "PatchIndex.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string join(const std::string& dir, const std::string& name) {
    // Absolute names pass through unchanged, and so do relative ones while no directory has been
    // set.
    if (name.empty() || name[0] == '/' || dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Digits alone, without a sign, so the number read from such a word cannot be negative.
bool is_number(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool patch_read_timidity(const std::string& text,
                         const std::function<bool(const std::string&)>& exists, PatchSet& out,
                         std::string& error) {
    enum { NONE, TONES, DRUMS } section = NONE;
    std::string dir;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first, second;
        if (!(words >> first))
            continue;
        words >> second;
        if (first == "dir") {
            dir = second;
        } else if (first == "bank") {
            // A bank other than "0" switches collecting off until the next bank or drumset line.
            section = second == "0" ? TONES : NONE;
        } else if (first == "drumset") {
            section = second == "0" ? DRUMS : NONE;
        } else if (is_number(first) && !second.empty() && section != NONE) {
            int n = std::atoi(first.c_str());
            if (n > 127)
                continue;
            std::string path = join(dir, second);
            // The size test comes first because a path under four characters would make the start
            // position wrap round.
            if (path.size() < 4 || path.compare(path.size() - 4, 4, ".pat") != 0)
                path += ".pat";
            if (!exists(path))
                continue;
            (section == TONES ? out.tones : out.drums)[n] = path;
        }
    }
    if (out.tones.empty()) {
        error = "no instrument patches found (is the freepats package installed?)";
        return false;
    }
    return true;
}

int patch_stand_in(const PatchSet& set, int program) {
    if (set.tones.count(program))
        return program;
    // Hand-picked kin where the family rule below would pick something that sounds wrong.
    static const std::map<int, int> kin = {
        {22, 21},  // harmonica: accordion, the other free reed
        {105, 25}, // banjo: steel-string guitar
        {106, 25}, // shamisen
        {107, 46}, // koto: harp
        {110, 40}, // fiddle: violin
        {41, 40},  // viola
        {43, 42},  // contrabass: cello
        {62, 61},  // synth brass
        {63, 61},
    };
    auto k = kin.find(program);
    if (k != kin.end() && set.tones.count(k->second))
        return k->second;
    // Otherwise the nearest program of the same General MIDI family of eight, then the nearest.
    int family = program / 8 * 8;
    // Distance grows from 1 and the lower neighbour goes first: program 30 tries 29, 31, 28, then
    // skips 32, which is outside family 24-31.
    for (int d = 1; d < 8; d++)
        for (int p : {program - d, program + d})
            if (p >= family && p < family + 8 && set.tones.count(p))
                return p;
    for (int d = 1; d < 128; d++)
        for (int p : {program - d, program + d})
            if (p >= 0 && p < 128 && set.tones.count(p))
                return p;
    return -1;
}

std::string patch_write_allegro(const PatchSet& set) {
    std::ostringstream out;
    out << "# Patch index for Allegro's software MIDI synthesiser, made at build time.\n";
    for (int program = 0; program < 128; program++) {
        int use = patch_stand_in(set, program);
        // Negative means tones is empty, so at() finds its entry whenever it is reached.
        if (use >= 0)
            out << program + 1 << " " << set.tones.at(use) << "\n";
    }
    if (!set.drums.empty()) {
        out << "129 begin_multipatch\n";
        for (const auto& [key, path] : set.drums)
            out << key << " " << path << "\n";
        out << "end_multipatch\n";
    }
    return out.str();
}
