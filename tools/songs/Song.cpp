/*
 * Compiles a line-based song text into timed notes and writes them as a standard MIDI file.
 * Compiler first reads the whole text, keeping each section as unparsed words, and then walks the
 * form, rendering each named section from the tick where the one before it ended. Notes, Pattern
 * and Groove all append to the shared song through Add. Any error is thrown as a Fail, which
 * song_parse turns into its message. song_seconds and song_write_smf need just the finished Song.
 */
#include "Song.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

struct Fail {
    std::string what;
};

[[noreturn]] void fail(int line, const std::string& what) {
    throw Fail{"line " + std::to_string(line) + ": " + what};
}

// A statement of the file: its words, where it started, and the words of indented lines after it.
struct Statement {
    // Number of the first line, so an error in a continuation line is reported where the statement
    // began.
    int line;
    std::vector<std::string> words;
};

// Start and length are in ticks from the start of the song, not of the section.
struct Chord {
    long start, length;
    int root;               // pitch class 0-11
    std::vector<int> tones; // semitones above the root
};

// The words stay unparsed until the section is rendered, so a part copied into another section is
// played with that section's chords and transpose.
struct VoicePart {
    enum { NOTES, PATTERN, GROOVE } kind;
    Statement st; // words after "<voice> <kind>"
};

struct Section {
    std::string name;
    int line = 0;
    Statement chords{0, {}};
    bool hasChords = false;
    int tempo = 0;                  // 0: keep the tempo
    int transpose = 0;              // semitones
    // One part per voice: a later line for the same voice replaces the earlier one.
    std::map<int, VoicePart> parts; // by voice index
};

// Programs count from 0, as the program-change byte in the MIDI file does.
const std::map<std::string, int>& instrument_names() {
    static const std::map<std::string, int> names = {
        {"piano", 0},         {"xylophone", 13},  {"marimba", 12},      {"organ", 16},
        {"accordion", 21},    {"harmonica", 22},  {"nylon", 24},        {"steelguitar", 25},
        {"acousticbass", 32}, {"fingerbass", 33}, {"slapbass", 36},     {"violin", 40},
        {"cello", 42},        {"pizzicato", 45},  {"strings", 48},      {"trumpet", 56},
        {"trombone", 57},     {"tuba", 58},       {"mutedtrumpet", 59}, {"horn", 60},
        {"sax", 65},          {"bassoon", 70},    {"clarinet", 71},     {"piccolo", 72},
        {"flute", 73},        {"banjo", 105},     {"fiddle", 110},      {"glockenspiel", 9},
        {"celesta", 8},
    };
    return names;
}

const std::map<std::string, int>& drum_names() {
    static const std::map<std::string, int> names = {
        {"kick", 36},   {"rim", 37},      {"snare", 38},    {"clap", 39},       {"snare2", 40},
        {"lowtom", 43}, {"hat", 42},      {"pedalhat", 44}, {"midtom", 47},     {"openhat", 46},
        {"crash", 49},  {"hightom", 50},  {"ride", 51},     {"tambourine", 54}, {"cowbell", 56},
        {"woodhi", 76}, {"woodlo", 77},   {"shaker", 82},   {"brush", 25},      {"sticks", 31},
        {"claves", 75}, {"triangle", 81},
    };
    return names;
}

int parse_int(const std::string& s, int line, int lo, int hi, const char* what) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The end pointer must reach the terminator, which refuses "12x". An empty string would pass
    // that test, so it has its own. A number too big for long comes back as the largest long and
    // fails the range.
    if (s.empty() || *end || v < lo || v > hi)
        fail(line, std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + ", not \"" + s + "\"");
    return int(v);
}

// "4" quarter, "8." dotted eighth, "8t" triplet eighth, "2+8" tied; in ticks.
long parse_duration(const std::string& s, int line) {
    long total = 0;
    std::stringstream parts(s);
    std::string part;
    while (std::getline(parts, part, '+')) {
        size_t i = 0;
        while (i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])))
            i++;
        // A part with no leading digits becomes 0, which the check below refuses.
        int d = i ? std::atoi(part.substr(0, i).c_str()) : 0;
        if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32)
            fail(line, "bad duration \"" + s + "\"");
        // A whole note is four beats. Each dot adds half of what was added before, so "4.." lasts
        // 1 + 1/2 + 1/4 beats.
        long ticks = 4L * SONG_TICKS_PER_BEAT / d, add = ticks;
        for (; i < part.size(); i++) {
            if (part[i] == '.') {
                add /= 2;
                ticks += add;
            } else if (part[i] == 't' && ticks % 3 == 0) {
                // Two thirds of the plain value, so three "8t" fill one beat. A value that three
                // does not divide is refused instead of being rounded, which would let the voice
                // drift from the bar.
                ticks = ticks * 2 / 3;
            } else {
                fail(line, "bad duration \"" + s + "\"");
            }
        }
        total += ticks;
    }
    // Reached by an empty string, for which the loop does not run at all.
    if (total <= 0)
        fail(line, "bad duration \"" + s + "\"");
    return total;
}

// The letter indexes the table directly, so callers must have checked that it lies between a and
// g.
int pitch_class(char letter) {
    static const int pcs[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    return pcs[letter - 'a'];
}

// "C", "F#m", "Bb7", "Dm7", "Gmaj7", "Edim", "Asus4", "C6", "Caug", "G9".
void parse_chord(const std::string& s, int line, int& root, std::vector<int>& tones) {
    if (s.empty() || s[0] < 'A' || s[0] > 'G')
        fail(line, "bad chord \"" + s + "\"");
    root = pitch_class(char(s[0] - 'A' + 'a'));
    size_t i = 1;
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); i++)
        root += s[i] == '#' ? 1 : -1;
    // Brings the root back into one octave: "Cb" gives 0 - 1 + 12 = 11, and "B#" gives 12, which
    // wraps to 0.
    root = (root + 12) % 12;
    static const std::map<std::string, std::vector<int>> qualities = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},    {"maj7", {0, 4, 7, 11}}, {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},     {"dim", {0, 3, 6}},      {"dim7", {0, 3, 6, 9}},
        {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},     {"aug", {0, 4, 8}},
        {"9", {0, 4, 7, 10, 14}}, {"add9", {0, 4, 7, 14}},
    };
    // Whatever follows the root and its accidentals must match a quality as a whole; nothing left
    // means a major chord.
    auto q = qualities.find(s.substr(i));
    if (q == qualities.end())
        fail(line, "unknown chord \"" + s + "\"");
    tones = q->second;
}

std::vector<Statement> split_statements(const std::string& text) {
    std::vector<Statement> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // Indent of the line that opened the latest statement. Continuation lines do not change it, so
    // they may differ in depth among themselves as long as each is deeper than this.
    size_t lastIndent = 0;
    while (std::getline(in, raw)) {
        line++;
        std::string body = raw.substr(0, raw.find(';'));
        std::istringstream words(body);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        // A tab counts as one column, just like a space.
        size_t indent = raw.find_first_not_of(" \t");
        // Deeper than the statement above continues it; a section heading has no continuation.
        if (!out.empty() && indent > lastIndent && out.back().words[0] != "section") {
            out.back().words.insert(out.back().words.end(), w.begin(), w.end());
        } else {
            // The first line under a section heading lands here and sets the indent for its
            // neighbours: an equal indent starts a new statement, a deeper one continues it.
            out.push_back({line, w});
            lastIndent = indent;
        }
    }
    return out;
}

// Run adds to the song it was given and clears nothing, so use one object, with an empty song, for
// one text.
class Compiler {
  public:
    explicit Compiler(Song& song) : song(song) {}

    void Run(const std::string& text) {
        std::vector<Statement> statements = split_statements(text);
        // Points into the sections vector. That is sound because the vector grows in NewSection
        // alone, and its result replaces this pointer at once.
        Section* current = nullptr;
        std::vector<std::string> form;
        int formLine = 0;
        int tempo = 0;
        for (const Statement& st : statements) {
            const std::string& head = st.words[0];
            if (head == "section") {
                current = &NewSection(st);
            } else if (head == "form") {
                // A second form line replaces the first.
                form.assign(st.words.begin() + 1, st.words.end());
                formLine = st.line;
                // Ends the open section, so the lines that follow are read as song settings again.
                current = nullptr;
            } else if (current) {
                // Inside a section every other line belongs to it: "tempo" here sets the section's
                // tempo, and "voice" would be looked up as a voice name.
                SectionLine(*current, st);
            } else if (head == "title") {
                for (size_t i = 1; i < st.words.size(); i++)
                    song.title += (i > 1 ? " " : "") + st.words[i];
            } else if (head == "tempo" && st.words.size() == 2) {
                tempo = parse_int(st.words[1], st.line, 20, 300, "tempo");
            } else if (head == "meter" && st.words.size() == 2) {
                song.beatsPerBar = parse_int(st.words[1], st.line, 2, 7, "meter");
            } else if (head == "voice") {
                Voice(st);
            } else if (head == "groove" && st.words.size() >= 4 && st.words.size() % 2 == 0) {
                // Pairs of drum and steps follow the name. Further lines with the same groove name
                // add rows to it.
                for (size_t i = 2; i < st.words.size(); i += 2)
                    grooves[st.words[1]].push_back(
                        {DrumKey(st.words[i], st.line), st.words[i + 1]});
            } else {
                fail(st.line, "cannot read \"" + head + "\" here");
            }
        }
        // Zero can stand for "not given" because parse_int refuses a tempo under 20.
        if (!tempo)
            fail(1, "the song has no tempo");
        if (song.voices.empty())
            fail(1, "the song has no voices");
        if (form.empty())
            fail(formLine ? formLine : 1, "the song has no form");
        // The song tempo goes in first. If the first section has its own, both sit at tick 0 and
        // the later entry wins, since the first then lasts no time.
        song.tempos.push_back({0, tempo});
        long at = 0;
        for (const std::string& name : form) {
            auto s = sectionIndex.find(name);
            if (s == sectionIndex.end())
                fail(formLine, "no section \"" + name + "\"");
            // A section named twice in the form is rendered twice, each time at its own place.
            at = Render(sections[s->second], at);
        }
        // A beat of room for the last notes to ring out.
        song.end = at + SONG_TICKS_PER_BEAT;
        // Notes arrive section by section and voice by voice. A stable sort puts them in time
        // order and keeps voice order among notes that start together.
        std::stable_sort(song.notes.begin(), song.notes.end(),
                         [](const SongNote& a, const SongNote& b) { return a.start < b.start; });
    }

  private:
    Song& song;
    std::vector<Section> sections;
    // Holds positions rather than pointers, because the vector may move its elements as it grows.
    std::map<std::string, size_t> sectionIndex;
    std::map<std::string, std::vector<std::pair<int, std::string>>> grooves; // name -> (key, steps)

    long Bar() const { return long(song.beatsPerBar) * SONG_TICKS_PER_BEAT; }

    int DrumKey(const std::string& s, int line) {
        auto d = drum_names().find(s);
        return d != drum_names().end() ? d->second : parse_int(s, line, 27, 87, "drum key");
    }

    // The index found here is the voice's identity in section parts and notes, so voices must not
    // be reordered once sections refer to them.
    int VoiceIndex(const std::string& name) const {
        for (size_t i = 0; i < song.voices.size(); i++)
            if (song.voices[i].name == name)
                return int(i);
        return -1;
    }

    void Voice(const Statement& st) {
        // The keyword and the name make two words and settings come in pairs, so a valid count is
        // even: "voice lead pan 64" has four.
        if (st.words.size() < 2 || st.words.size() % 2)
            fail(st.line, "voice needs a name and key/value pairs");
        if (VoiceIndex(st.words[1]) >= 0)
            fail(st.line, "voice \"" + st.words[1] + "\" given twice");
        SongVoice v;
        v.name = st.words[1];
        for (size_t i = 2; i < st.words.size(); i += 2) {
            const std::string &key = st.words[i], &value = st.words[i + 1];
            if (key == "channel")
                v.channel = parse_int(value, st.line, 1, 16, "channel");
            else if (key == "program") {
                auto n = instrument_names().find(value);
                v.program = n != instrument_names().end()
                                ? n->second
                                : parse_int(value, st.line, 0, 127, "program");
            } else if (key == "volume")
                v.volume = parse_int(value, st.line, 0, 127, "volume");
            else if (key == "pan")
                v.pan = parse_int(value, st.line, 0, 127, "pan");
            else if (key == "octave")
                v.octave = parse_int(value, st.line, 0, 8, "octave");
            else
                fail(st.line, "unknown voice setting \"" + key + "\"");
        }
        if (song.voices.size() >= 15)
            fail(st.line, "too many voices");
        // Program, volume and pan are sent per channel, so two voices on one channel would
        // overwrite each other's settings.
        for (const SongVoice& other : song.voices)
            if (other.channel == v.channel)
                fail(st.line,
                     "voices \"" + other.name + "\" and \"" + v.name + "\" share a channel");
        song.voices.push_back(v);
    }

    Section& NewSection(const Statement& st) {
        if (st.words.size() != 2 && !(st.words.size() == 4 && st.words[2] == "from"))
            fail(st.line, "write \"section NAME\" or \"section NAME from OTHER\"");
        if (sectionIndex.count(st.words[1]))
            fail(st.line, "section \"" + st.words[1] + "\" given twice");
        Section s;
        if (st.words.size() == 4) {
            auto base = sectionIndex.find(st.words[3]);
            if (base == sectionIndex.end())
                fail(st.line, "no section \"" + st.words[3] + "\" before this one");
            // Copies everything, with chords, tempo and transpose, and the lines that follow
            // replace single items. The base stands earlier in the text, so it is complete by now.
            s = sections[base->second];
        }
        s.name = st.words[1];
        s.line = st.line;
        sectionIndex[s.name] = sections.size();
        sections.push_back(s);
        return sections.back();
    }

    void SectionLine(Section& s, const Statement& st) {
        const std::string& head = st.words[0];
        if (head == "chords") {
            // Keeps the leading word "chords" too, which is why Chords starts reading at word 1.
            s.chords = st;
            s.hasChords = true;
        } else if (head == "tempo" && st.words.size() == 2) {
            s.tempo = parse_int(st.words[1], st.line, 20, 300, "tempo");
        } else if (head == "transpose" && st.words.size() == 2) {
            s.transpose = parse_int(st.words[1], st.line, -12, 12, "transpose");
        } else {
            int v = VoiceIndex(head);
            if (v < 0)
                fail(st.line, "no voice \"" + head + "\"");
            if (st.words.size() < 2)
                fail(st.line, "say what \"" + head + "\" plays");
            const std::string& kind = st.words[1];
            Statement rest{st.line, {st.words.begin() + 2, st.words.end()}};
            // Silences a voice that came along from a copied section; where the voice has no part,
            // erasing does nothing.
            if (kind == "rest")
                s.parts.erase(v);
            else if (kind == "notes")
                s.parts[v] = {VoicePart::NOTES, rest};
            else if (kind == "pattern")
                s.parts[v] = {VoicePart::PATTERN, rest};
            else if (kind == "groove")
                s.parts[v] = {VoicePart::GROOVE, rest};
            else
                fail(st.line, "a voice plays notes, pattern, groove or rest, not \"" + kind + "\"");
            if (kind != "rest" && rest.words.empty())
                fail(st.line, "nothing to play");
        }
    }

    std::vector<Chord> Chords(const Section& s, long at) const {
        if (!s.hasChords)
            fail(s.line, "section \"" + s.name + "\" has no chords line (it sets its length)");
        std::vector<Chord> out;
        // Begins with one open bar, and each "|" opens another. A "|" at either end of the line
        // therefore leaves an empty bar, which is refused.
        std::vector<std::vector<std::string>> bars(1);
        for (size_t i = 1; i < s.chords.words.size(); i++) {
            if (s.chords.words[i] == "|")
                bars.emplace_back();
            else
                bars.back().push_back(s.chords.words[i]);
        }
        long bar = at;
        for (const auto& names : bars) {
            if (names.empty())
                fail(s.chords.line, "empty bar in the chords");
            long each = Bar() / long(names.size());
            // Multiplying back shows whether the division left a remainder. Two names in a
            // four-beat bar get two beats each.
            if (each * long(names.size()) != Bar())
                fail(s.chords.line, "chords do not divide the bar evenly");
            for (size_t i = 0; i < names.size(); i++) {
                // Holds the last chord for one more share, even across a bar line. In four beats,
                // "C . . G" gives C three beats and G one.
                if (names[i] == ".") {
                    if (out.empty())
                        fail(s.chords.line, "\".\" with no chord before it");
                    out.back().length += each;
                    continue;
                }
                Chord c{bar + long(i) * each, each, 0, {}};
                parse_chord(names[i], s.chords.line, c.root, c.tones);
                // Adding 24 keeps the sum positive even for a transpose of -12. The root wraps
                // within its octave: root 11 moved up 2 becomes 1, so a pattern may drop where
                // written notes would rise.
                c.root = (c.root + s.transpose + 24) % 12;
                out.push_back(c);
            }
            bar += Bar();
        }
        return out;
    }

    // Louder on the bar's first beat, a little on the other beats, softer between them.
    int Velocity(long start, long sectionStart, bool accent) const {
        long pos = (start - sectionStart) % Bar();
        // An accented first beat reaches 98 + 18 = 116.
        int v = pos == 0 ? 98 : pos % SONG_TICKS_PER_BEAT == 0 ? 88 : 80;
        if (accent)
            v += 18;
        return std::clamp(v, 1, 127);
    }

    void Add(int voice, long start, long length, int key, int velocity, int line) {
        if (key < 0 || key > 127)
            fail(line, "note out of the MIDI range");
        // A note lasts at least one tick. At equal ticks the writer puts note-offs before
        // note-ons, so a note of no length would be ended before it began and then go on sounding.
        song.notes.push_back({voice, start, std::max(1L, length), key, velocity});
    }

    // Suffixes: "!" accent, "'" short (staccato).
    static void Marks(std::string& token, bool& accent, bool& staccato) {
        accent = staccato = false;
        // Takes the marks in either order, and a repeated mark changes nothing. Callers strip them
        // before looking for the colon, so the duration text is free of them.
        while (!token.empty() && (token.back() == '!' || token.back() == '\'')) {
            (token.back() == '!' ? accent : staccato) = true;
            token.pop_back();
        }
    }

    // Only the sounding time shrinks; callers still move on by the full duration. From 100 ticks a
    // plain note sounds for 92 and a staccato one for 45.
    static long Gate(long length, bool staccato) {
        return staccato ? length * 45 / 100 : length * 92 / 100;
    }

    void Notes(int v, const VoicePart& p, const Section& s, long at, long end) {
        // Duration and octave carry over from note to note until changed, so "c5:8 d e" plays
        // three eighths in octave 5. Each part starts anew with one beat and octave 4.
        long t = at, dur = SONG_TICKS_PER_BEAT;
        int octave = 4;
        for (std::string token : p.st.words) {
            if (token == "|") {
                if ((t - at) % Bar())
                    fail(p.st.line,
                         "bar line in the middle of a bar (" + song.voices[v].name + ")");
                continue;
            }
            bool accent, staccato;
            Marks(token, accent, staccato);
            size_t colon = token.find(':');
            std::string pitch = token.substr(0, colon);
            if (colon != std::string::npos)
                dur = parse_duration(token.substr(colon + 1), p.st.line);
            if (pitch != "r") {
                if (pitch.empty() || pitch[0] < 'a' || pitch[0] > 'g')
                    fail(p.st.line, "bad note \"" + token + "\"");
                int key = pitch_class(pitch[0]);
                size_t i = 1;
                // The first letter is taken as the note and later ones as accidentals, so "bb" is
                // B flat: 11 - 1 = 10.
                for (; i < pitch.size() && (pitch[i] == '#' || pitch[i] == 'b'); i++)
                    key += pitch[i] == '#' ? 1 : -1;
                if (i < pitch.size()) {
                    // The octave is a single digit and must end the pitch.
                    if (i + 1 != pitch.size() ||
                        !std::isdigit(static_cast<unsigned char>(pitch[i])))
                        fail(p.st.line, "bad note \"" + token + "\"");
                    octave = pitch[i] - '0';
                }
                // c4 gives 12 * 5 + 0 = 60. The accidental is not wrapped, so cb4 falls to 59,
                // below the octave it names.
                Add(v, t, Gate(dur, staccato), 12 * (octave + 1) + key + s.transpose,
                    Velocity(t, at, accent), p.st.line);
            }
            t += dur;
        }
        // The part must fill the section exactly. A missing or surplus note is reported here
        // instead of shifting the voice against the others.
        if (t != end)
            fail(p.st.line, song.voices[v].name + " plays " + std::to_string(t - at) +
                                " ticks in a section of " + std::to_string(end - at));
    }

    // Chord tones by degree: 1 root, 3 third, 5 fifth, 7 seventh (or the octave), 2 4 6 9 by
    // interval, 8 the octave; "c" the whole chord; "-"/"+" move an octave.
    void Pattern(int v, const VoicePart& p, const std::vector<Chord>& chords, long at, long end) {
        struct Step {
            char degree;
            int shift;
            long dur;
            bool accent, staccato;
        };
        std::vector<Step> steps;
        // As in Notes, a duration holds for the following steps until another is given.
        long dur = SONG_TICKS_PER_BEAT;
        for (std::string token : p.st.words) {
            Step st{};
            Marks(token, st.accent, st.staccato);
            size_t colon = token.find(':');
            std::string head = token.substr(0, colon);
            if (colon != std::string::npos)
                dur = parse_duration(token.substr(colon + 1), p.st.line);
            if (head.empty() || std::string("r123456789c").find(head[0]) == std::string::npos)
                fail(p.st.line, "bad pattern step \"" + token + "\"");
            st.degree = head[0];
            for (size_t i = 1; i < head.size(); i++) {
                if (head[i] == '-')
                    st.shift -= 12;
                else if (head[i] == '+')
                    st.shift += 12;
                else
                    fail(p.st.line, "bad pattern step \"" + token + "\"");
            }
            st.dur = dur;
            steps.push_back(st);
        }
        const SongVoice& voice = song.voices[v];
        size_t chord = 0;
        // The steps repeat until the section is full. This ends because parse_duration refuses
        // zero, and the modulo is sound because SectionLine refuses a part without words.
        for (long t = at, i = 0; t < end; i++) {
            const Step& st = steps[size_t(i) % steps.size()];
            // The chord in force when a step starts is used for the whole step, even if it changes
            // midway. Time moves forward only, so the index need not go back.
            while (chord + 1 < chords.size() && chords[chord + 1].start <= t)
                chord++;
            const Chord& c = chords[chord];
            // The last step is cut at the section's end, so a pattern, unlike written notes, need
            // not fit it evenly.
            long length = std::min(st.dur, end - t);
            int root = 12 * (voice.octave + 1) + c.root + st.shift;
            int vel = Velocity(t, at, st.accent);
            // A degree the chord lacks becomes the octave: "7" plays 10 above the root on C7 but
            // 12 on plain C. Counting goes by position, so "3" on a sus4 chord plays 5 semitones
            // up.
            auto tone = [&](size_t n) { return n < c.tones.size() ? c.tones[n] : 12; };
            std::vector<int> keys;
            switch (st.degree) {
            case 'r':
                break;
            case 'c':
                for (int semis : c.tones)
                    keys.push_back(root + semis);
                // An unaccented whole chord on the first beat gets 90 where a single note gets 98.
                vel -= 8;
                break;
            case '1':
                keys.push_back(root);
                break;
            case '3':
                keys.push_back(root + tone(1));
                break;
            case '5':
                keys.push_back(root + tone(2));
                break;
            case '7':
                keys.push_back(root + tone(3));
                break;
            case '8':
                keys.push_back(root + 12);
                break;
            default:
                // Fixed distances from the root whatever the chord's quality; "9" lies 14
                // semitones up, above the octave.
                keys.push_back(
                    root + std::map<char, int>{{'2', 2}, {'4', 5}, {'6', 9}, {'9', 14}}[st.degree]);
            }
            for (int k : keys)
                Add(v, t, Gate(length, st.staccato), k, vel, p.st.line);
            t += st.dur;
        }
    }

    // One groove name per bar, repeated through the section; each step line divides the bar.
    void Groove(int v, const VoicePart& p, long at, long end) {
        std::vector<std::string> names = p.st.words;
        // Checked before any note is added, so the at() lookup below cannot fail.
        for (const std::string& n : names)
            if (!grooves.count(n))
                fail(p.st.line, "no groove \"" + n + "\"");
        // Counts bars as well as ticks, so two names over four bars play as first, second, first,
        // second.
        for (long bar = at, i = 0; bar < end; bar += Bar(), i++) {
            for (const auto& [key, steps] : grooves.at(names[size_t(i) % names.size()])) {
                // Step words come from split text and are not empty, so this does not divide by
                // zero. Sixteen steps in a four-beat bar are a quarter of a beat each.
                long step = Bar() / long(steps.size());
                for (size_t k = 0; k < steps.size(); k++) {
                    char c = steps[k];
                    if (c == '.')
                        continue;
                    // Zero marks an unknown character. Steps are checked here, so a bad one in a
                    // groove that no section plays goes unreported.
                    int vel = c == 'X' ? 112 : c == 'x' ? 88 : c == 'o' ? 58 : 0;
                    if (!vel)
                        fail(p.st.line,
                             "groove steps are X x o or ., not \"" + std::string(1, c) + "\"");
                    // A drum note lasts a quarter of a beat however long its step is.
                    Add(v, bar + long(k) * step, SONG_TICKS_PER_BEAT / 4, key, vel, p.st.line);
                }
            }
        }
    }

    long Render(const Section& s, long at) {
        std::vector<Chord> chords = Chords(s, at);
        // Chords fails on an empty bar and on a leading ".", so at least one chord exists here.
        // The last chord's end sets the section's length for every voice.
        long end = chords.back().start + chords.back().length;
        // This tempo stays in force in later sections until one of them sets its own.
        if (s.tempo)
            song.tempos.push_back({at, s.tempo});
        for (const auto& [v, part] : s.parts) {
            bool drums = song.voices[v].channel == 10;
            // Channel 10 is the General MIDI drum channel, where keys choose drums, so notes and
            // patterns are refused there and grooves elsewhere.
            if (drums != (part.kind == VoicePart::GROOVE))
                fail(part.st.line,
                     drums ? "the drum voice plays grooves" : "only the drum voice plays grooves");
            if (part.kind == VoicePart::NOTES)
                Notes(v, part, s, at, end);
            else if (part.kind == VoicePart::PATTERN)
                Pattern(v, part, chords, at, end);
            else
                Groove(v, part, at, end);
        }
        return end;
    }
};

// MIDI files store numbers with the highest byte first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

// Cuts the value into groups of seven bits, lowest first, then writes them in reverse with the top
// bit set on all but the last. 200 splits into 72 and 1 and is written as 0x81 0x48. Zero still
// takes one byte, and five bytes are enough for 32 bits.
void put_varlen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = uint8_t(v & 0x7f);
        v >>= 7;
    } while (v);
    while (n--)
        out.push_back(uint8_t(bytes[n] | (n ? 0x80 : 0)));
}

struct Event {
    long at;
    int order; // at one tick: set-up first, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> track_chunk(std::vector<Event> events, long end) {
    // Each event is stored as its distance from the one before, so the events must be in time
    // order or a distance would turn negative. The stable sort keeps set-up events in the order
    // they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    std::vector<uint8_t> body;
    long now = 0;
    for (const Event& e : events) {
        put_varlen(body, uint32_t(e.at - now));
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        now = e.at;
    }
    // Delays the end mark to the song's end so that the tracks finish together; if the last event
    // lies later, the mark follows it at once.
    put_varlen(body, uint32_t(std::max(0L, end - now)));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    // The length stands ahead of the content, so the body is built first.
    put32(chunk, uint32_t(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<uint8_t> meta_text(uint8_t type, const std::string& text) {
    std::vector<uint8_t> b = {0xFF, type};
    // The length counts bytes, not characters.
    put_varlen(b, uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

} // namespace

bool song_parse(const std::string& text, Song& out, std::string& error) {
    // Works on a local song, so a failed parse leaves the caller's song untouched.
    Song song;
    try {
        Compiler(song).Run(text);
    } catch (const Fail& f) {
        error = f.what;
        return false;
    }
    out = song;
    return true;
}

double song_seconds(const Song& song) {
    double seconds = 0;
    for (size_t i = 0; i < song.tempos.size(); i++) {
        // Each tempo lasts until the next one, and the last until the song's end. Eight beats at
        // 120 take 8 * 60 / 120 = 4 seconds.
        long until = i + 1 < song.tempos.size() ? song.tempos[i + 1].at : song.end;
        seconds +=
            double(until - song.tempos[i].at) / SONG_TICKS_PER_BEAT * 60.0 / song.tempos[i].bpm;
    }
    return seconds;
}

std::vector<uint8_t> song_write_smf(const Song& song) {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    // Six bytes of header follow: format, track count and ticks per beat, two bytes each.
    put32(file, 6);
    // Format 1: several tracks played together, the first one holding the tempo and meter.
    file.insert(file.end(), {0, 1});
    uint16_t tracks = uint16_t(song.voices.size() + 1);
    file.insert(file.end(), {uint8_t(tracks >> 8), uint8_t(tracks), SONG_TICKS_PER_BEAT >> 8,
                             SONG_TICKS_PER_BEAT & 0xff});

    std::vector<Event> conductor;
    conductor.push_back({0, 0, meta_text(0x03, song.title)});
    // The 2 after the beat count is a power of two, so the beat is a quarter note.
    conductor.push_back({0, 0, {0xFF, 0x58, 0x04, uint8_t(song.beatsPerBar), 2, 24, 8}});
    for (const SongTempo& t : song.tempos) {
        // MIDI gives tempo as microseconds per beat: 120 becomes 500000, the bytes 07 A1 20. Even
        // the slowest tempo the parser accepts, 20, gives 3000000 and fits in three bytes.
        uint32_t us = uint32_t(60000000L / t.bpm);
        conductor.push_back(
            {t.at, 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
    }
    std::vector<uint8_t> chunk = track_chunk(conductor, song.end);
    file.insert(file.end(), chunk.begin(), chunk.end());

    for (size_t v = 0; v < song.voices.size(); v++) {
        const SongVoice& voice = song.voices[v];
        // Songs count channels from 1 to 16, while MIDI messages carry 0 to 15 in their low four
        // bits.
        uint8_t ch = uint8_t(voice.channel - 1);
        std::vector<Event> events;
        events.push_back({0, 0, meta_text(0x03, voice.name)});
        if (voice.channel != 10)
            events.push_back({0, 0, {uint8_t(0xC0 | ch), uint8_t(voice.program)}});
        // Controller 7 is volume and 10 is pan. Order 0 puts them ahead of a note at tick 0.
        events.push_back({0, 0, {uint8_t(0xB0 | ch), 7, uint8_t(voice.volume)}});
        events.push_back({0, 0, {uint8_t(0xB0 | ch), 10, uint8_t(voice.pan)}});
        for (const SongNote& n : song.notes) {
            if (n.voice != int(v))
                continue;
            events.push_back(
                {n.start, 2, {uint8_t(0x90 | ch), uint8_t(n.key), uint8_t(n.velocity)}});
            // The note-off has the lower order, so when a key is struck again on the tick where it
            // ends, the old note stops first and the new one is not cut off.
            events.push_back({n.start + n.length, 1, {uint8_t(0x80 | ch), uint8_t(n.key), 0}});
        }
        chunk = track_chunk(events, song.end);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}
