// The settings file's reading through Allegro's reader and its checks, and the bindings.
#include <gtest/gtest.h>

#include <allegro.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Bindings.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

// Each line gets its own newline, so an empty result means that there were no problems, and a
// failure prints them one to a line.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

} // namespace

// The defaults alone would also pass with a reader that ignored its input, so a second set with
// changed volumes, display shape, keys and buttons goes the same way. No problem may be reported
// for either, which also proves that the writer never produces text the reader objects to.
TEST(SettingsFile, WhatTheGameWritesReadsBackTheSame) {
    Settings s;
    // Volumes run from 0 to 255 here but are written in per cent, so they are made from whole per
    // cents: 45 gives 115 and 81 gives 207. A volume between two per cents could not be expected
    // back exactly.
    s.musicVolume = settings_volume(45);
    s.soundVolume = settings_volume(81);
    s.fullscreen = true;
    s.shape = 2;
    // 1.5 is exact in binary, which lets the test compare the scale with plain equality after its
    // trip through text.
    s.scale = 1.5f;
    s.ghost = false;
    s.bindings.keys[BIND_LEFT] = KEY_A;
    s.bindings.keys[BIND_RIGHT] = KEY_D;
    s.bindings.keys[BIND_JUMP] = KEY_W;
    s.bindings.keys[BIND_CONFIRM] = KEY_ENTER_PAD;
    s.bindings.keys[BIND_BACK] = KEY_BACKSPACE;
    // Buttons count from 0 in the bindings and from 1 in the file, so this one is written as 3.
    s.bindings.buttons[BIND_PAD_JUMP] = 2;
    // This is jump's default button. It is free because jump has just moved to another; with both
    // on it the reader would revert one and report it.
    s.bindings.buttons[BIND_PAD_BACK] = 0;
    for (const Settings& written : {Settings(), s}) {
        std::vector<std::string> problems;
        const Settings read = settings_parse(settings_text(written), problems);
        EXPECT_EQ(joined(problems), "");
        EXPECT_EQ(read.musicVolume, written.musicVolume);
        EXPECT_EQ(read.soundVolume, written.soundVolume);
        EXPECT_EQ(read.fullscreen, written.fullscreen);
        EXPECT_EQ(read.shape, written.shape);
        EXPECT_EQ(read.scale, written.scale);
        EXPECT_EQ(read.ghost, written.ghost);
        for (int i = 0; i < BIND_KEY_COUNT; i++)
            EXPECT_EQ(read.bindings.keys[i], written.bindings.keys[i]) << bind_key_names[i];
        for (int i = 0; i < BIND_PAD_COUNT; i++)
            EXPECT_EQ(read.bindings.buttons[i], written.bindings.buttons[i]) << bind_pad_names[i];
    }
}

// The menu shows volumes in per cent; the file keeps that, and every volume comes back as one
// the menu shows with the same per cent.
TEST(SettingsFile, VolumesKeepTheirPerCent) {
    EXPECT_EQ(settings_volume(75), 191); // the music's volume at a first start
    EXPECT_EQ(settings_volume(100), 255);
    // There are 256 volumes and at most 101 per cents, so a volume need not come back as itself.
    // What must hold is that the per cent the player sees does not change after saving and
    // loading.
    for (int volume = 0; volume <= 255; volume++) {
        const int percent = settings_percent(volume);
        EXPECT_EQ(settings_percent(settings_volume(percent)), percent) << volume;
    }
}

// Parsing starts from the defaults (volumes 191 and 255, shape 0, no full screen) and replaces
// just what it can accept. A bad line costs its own setting and leaves the good lines around it in
// force.
TEST(SettingsFile, WhatIsWrongKeepsItsDefaultAndIsNamed) {
    struct Case {
        const char* name;
        const char* text;
        const char* problem; // a piece of the one line expected, "" for none
        int music, sound, shape;
        bool fullscreen;
    };
    // The texts give volumes in per cent and the columns give them from 0 to 255: 45 becomes 115,
    // 81 becomes 207, and the default 75 is 191. A # opens a comment at the start of a line but
    // not after a value, so "45 # quieter" is refused whole. A last line without its newline is
    // still read: "sou" is reported and the music before it kept. When two actions want one key,
    // the message names the action that holds it and the default the other falls back to.
    const Case cases[] = {
        {"no settings at all", "", "", 191, 255, 0, false},
        {"comments and spacing", "# mine\n[volume]\n  music   =   45  \n", "", 115, 255, 0, false},
        {"names in any case", "[VOLUME]\nMusic = 45\n[Display]\nSHAPE = Wide\n", "", 115, 255, 1,
         false},
        {"a word for a number", "[volume]\nmusic = loud\nsound = 81\n",
         "[volume] music = loud: not a whole number from 0 to 100; 75 is used", 191, 207, 0, false},
        {"a fraction", "[volume]\nsound = 50.5\n", "[volume] sound = 50.5", 191, 255, 0, false},
        {"a trailing comment", "[volume]\nmusic = 45 # quieter\n", "[volume] music = 45 # quieter",
         191, 255, 0, false},
        {"out of range", "[volume]\nmusic = 101\nsound = -1\n", "[volume] music = 101", 191, 255, 0,
         false},
        {"a negative volume", "[volume]\nsound = -1\n", "[volume] sound = -1", 191, 255, 0, false},
        {"not yes or no", "[display]\nfullscreen = maybe\n",
         "[display] fullscreen = maybe: neither yes nor no; no is used", 191, 255, 0, false},
        {"an unknown shape", "[display]\nshape = round\nfullscreen = yes\n",
         "[display] shape = round: not standard, wide or tall; standard is used", 191, 255, 0,
         true},
        {"a scale too large", "[display]\nscale = 9\n", "[display] scale = 9", 191, 255, 0, false},
        {"an unknown setting", "[volume]\nloudness = 3\n",
         "[volume] loudness: no such setting; ignored", 191, 255, 0, false},
        {"an unknown section", "[colours]\npig = pink\n", "[colours]: no such section; ignored",
         191, 255, 0, false},
        {"outside any section", "music = 3\n", "music: a setting outside any section; ignored", 191,
         255, 0, false},
        {"cut short", "[volume]\nmusic = 45\nsou", "[volume] sou: no such setting", 115, 255, 0,
         false},
        {"an unknown key", "[keys]\njump = SPACEBAR\n",
         "[keys] jump = SPACEBAR: no such key; SPACE is used", 191, 255, 0, false},
        {"a fixed key", "[keys]\nconfirm = UP\n",
         "[keys] confirm = UP: that key moves through the menus; ENTER is used", 191, 255, 0,
         false},
        {"a key bound twice", "[keys]\nleft = A\nright = A\n",
         "[keys] right = A: A is already left; right stays RIGHT", 191, 255, 0, false},
        {"a key taken from a default", "[keys]\njump = ENTER\n",
         "[keys] jump = ENTER: ENTER is already confirm; jump stays SPACE", 191, 255, 0, false},
        {"an unknown button", "[pad]\njump = 0\n",
         "[pad] jump = 0: not a button from 1 to 32 or LAST; 1 is used", 191, 255, 0, false},
        {"a button bound twice", "[pad]\njump = 3\nback = 3\n",
         "[pad] back = 3: 3 is already jump; back stays LAST", 191, 255, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        const Settings s = settings_parse(c.text, problems);
        // Searching for an empty string succeeds in any text, so a row without a problem needs
        // this separate check that nothing was reported.
        if (*c.problem) {
            EXPECT_NE(joined(problems).find(c.problem), std::string::npos) << joined(problems);
        } else {
            EXPECT_EQ(joined(problems), "");
        }
        // Checked for each row, whichever setting it is about, so that one bad value cannot
        // disturb another: with "music = loud" the music stays at 191 while the sound still
        // becomes 207.
        EXPECT_EQ(s.musicVolume, c.music);
        EXPECT_EQ(s.soundVolume, c.sound);
        EXPECT_EQ(s.shape, c.shape);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
    }
}

// However the keys are bound twice over, every action ends with a key of its own, and only
// the bindings the file chose are changed back.
TEST(Bindings, EveryActionEndsWithAKeyOfItsOwn) {
    // The expected keys stand in the order left, right, jump, confirm, back. The count of problems
    // is exact: one for each binding that was changed back.
    struct Case {
        const char* name;
        const char* text;
        int expected[BIND_KEY_COUNT];
        size_t problems;
    };
    // Clashes are settled after the whole text is read, which is why two defaults can be swapped
    // without a complaint. With all five on A, left keeps it and the other four revert, giving
    // four problems. In the last row right loses ESC to back, which the file did not choose, and
    // reverts to RIGHT; that is the key left had chosen, so left reverts to LEFT, giving two
    // problems.
    const Case cases[] = {
        {"a free choice",
         "[keys]\nleft = A\nright = D\njump = W\n",
         {KEY_A, KEY_D, KEY_W, KEY_ENTER, KEY_ESC},
         0},
        {"swapped defaults",
         "[keys]\nconfirm = SPACE\njump = ENTER\n",
         {KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_SPACE, KEY_ESC},
         0},
        {"all on one key",
         "[keys]\nleft = A\nright = A\njump = A\nconfirm = A\nback = A\n",
         {KEY_A, KEY_RIGHT, KEY_SPACE, KEY_ENTER, KEY_ESC},
         4},
        // jump gives way to right (the earlier action), and left then to jump's default
        {"a chain back to a default",
         "[keys]\nleft = SPACE\njump = A\nright = A\n",
         {KEY_LEFT, KEY_A, KEY_SPACE, KEY_ENTER, KEY_ESC},
         2},
        {"a revert that collides again",
         "[keys]\nleft = RIGHT\nright = ESC\n",
         {KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ENTER, KEY_ESC},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        const Settings s = settings_parse(c.text, problems);
        for (int i = 0; i < BIND_KEY_COUNT; i++)
            EXPECT_EQ(s.bindings.keys[i], c.expected[i]) << bind_key_names[i];
        EXPECT_EQ(problems.size(), c.problems) << joined(problems);
        // States the rule itself, apart from the table: a new row whose expected keys held the
        // same one twice would still fail here.
        for (int i = 0; i < BIND_KEY_COUNT; i++)
            for (int j = i + 1; j < BIND_KEY_COUNT; j++)
                EXPECT_NE(s.bindings.keys[i], s.bindings.keys[j]);
    }
}

// Names have to survive the way from code to name and back, in capitals as they are written and in
// small letters as a player may type them.
TEST(Bindings, EveryKeyNameIsReadBackAsItsKey) {
    for (int code : bindings_bindable_keys()) {
        const std::string name = bindings_key_name(code);
        EXPECT_EQ(bindings_key_code(name), code) << name;
        std::string lower = name;
        // The cast matters because tolower is undefined for a negative char other than EOF.
        for (char& ch : lower)
            ch = char(tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(bindings_key_code(lower), code) << lower;
    }
    // 0 is the answer for a name that cannot be bound. UP is a real key but is kept for moving
    // through the menus, and F12 is refused as well.
    EXPECT_EQ(bindings_key_code("UP"), 0);
    EXPECT_EQ(bindings_key_code("F12"), 0);
    EXPECT_EQ(bindings_key_code(""), 0);
    int button = 0;
    // The file's 1 to 32 become 0 to 31, and LAST, in either case, becomes a marker of its own.
    // The whole text has to be a number in that range, so "1x" fails although it begins with a
    // valid one.
    EXPECT_TRUE(bindings_button_code("32", button));
    EXPECT_EQ(button, 31);
    EXPECT_TRUE(bindings_button_code("last", button));
    EXPECT_EQ(button, PAD_LAST_BUTTON);
    for (const char* bad : {"0", "33", "", "1x", "-1", "999"})
        EXPECT_FALSE(bindings_button_code(bad, button)) << bad;
}

// The screens read the default keys from the key list; the bindings decide what each pressed
// key becomes there.
TEST(Bindings, PressedKeysReachTheMenusAsTheirActions) {
    // Four actions move and right stays put. ENTER changes its role from confirm to jump, which is
    // the case a simple lookup of default keys would get wrong.
    Bindings moved;
    moved.keys[BIND_CONFIRM] = KEY_J;
    moved.keys[BIND_BACK] = KEY_Q;
    moved.keys[BIND_LEFT] = KEY_A;
    moved.keys[BIND_JUMP] = KEY_ENTER;
    // The pressed key, then what the menus receive with the default bindings and with the moved
    // ones; 0 means that the press is dropped.
    struct Case {
        int key, defaults, moved;
    };
    // A bound key turns into its action's default key: J confirms, so it arrives as ENTER. A
    // default key whose action has moved away gives 0, as LEFT does, unless it now serves another
    // action. Keys outside the bindings, such as UP, F12 or Z, pass unchanged.
    const Case cases[] = {
        {KEY_ENTER, KEY_ENTER, KEY_SPACE}, // Enter is jump now: it no longer confirms
        {KEY_J, KEY_J, KEY_ENTER},
        {KEY_ESC, KEY_ESC, 0},
        {KEY_Q, KEY_Q, KEY_ESC},
        {KEY_A, KEY_A, KEY_LEFT},
        {KEY_LEFT, KEY_LEFT, 0},
        {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
        {KEY_SPACE, KEY_SPACE, 0},
        {KEY_UP, KEY_UP, KEY_UP},
        {KEY_DOWN, KEY_DOWN, KEY_DOWN},
        {KEY_F12, KEY_F12, KEY_F12},
        {KEY_Z, KEY_Z, KEY_Z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bindings_key_name(c.key) + " (" + std::to_string(c.key) + ")");
        EXPECT_EQ(bindings_list_code(Bindings(), c.key), c.defaults);
        EXPECT_EQ(bindings_list_code(moved, c.key), c.moved);
    }
}

TEST(SettingsFolder, ConfigHomeOrTheHomeFoldersConfig) {
    // A null pointer stands for a variable that is not set, an empty string for one set to
    // nothing; for xdg both lead to the home folder. Without an absolute path from either variable
    // the result is empty.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/config", "/home/p", "/x/config/grubbo"},
        {"relative/config", "/home/p", "/home/p/.config/grubbo"}, // a relative one is ignored
        {"", "/home/p", "/home/p/.config/grubbo"},
        {nullptr, "/home/p", "/home/p/.config/grubbo"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        // A std::string cannot be built from a null pointer, so unset values are given a text of
        // their own.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + ", " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(paths_settings_dir(c.xdg, c.home), c.expected);
    }
}

// The manual lists every key name the file takes: by name, or in a range ("A to Z", "0 to 9",
// "F1 to F11", "0_PAD to 9_PAD").
TEST(Bindings, TheManualNamesEveryKey) {
    std::ifstream in(GRUBBO_SOURCE_DIR "/assets/desktop/grubbo.6.in");
    ASSERT_TRUE(in) << "no manual page";
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // If the heading is missing, find returns npos and substr throws, so the test fails rather
    // than searching nothing.
    const std::string section = page.substr(page.find(".SH SETTINGS"));
    // Tells which names a range covers and so need not appear singly: A, 7, F5 and 7_PAD do,
    // ENTER_PAD does not and has to be found by name.
    auto in_range = [](const std::string& name) {
        if (name.size() == 1)
            return isalnum(static_cast<unsigned char>(name[0])) != 0;
        if (name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos)
            return true;
        return name.size() == 5 && isdigit(static_cast<unsigned char>(name[0])) &&
               name.compare(1, 4, "_PAD") == 0;
    };
    for (int code : bindings_bindable_keys()) {
        const std::string name = bindings_key_name(code);
        if (in_range(name))
            continue;
        // What follows the name is part of the search, so that ENTER_PAD in the text cannot pass
        // for ENTER.
        EXPECT_TRUE(section.find(" " + name + " ") != std::string::npos ||
                    section.find(" " + name + ",") != std::string::npos ||
                    section.find(" " + name + " ,") != std::string::npos ||
                    section.find(" " + name + " .") != std::string::npos)
            << name;
    }
}
