// The text check that stands before Allegro's configuration reader, and the choice of the file
// Allegro reads at start-up.
#include <gtest/gtest.h>

#include <allegro.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "platform/ConfigCheck.h"
#include "scratch_dir.h"

namespace {

// Reads bytes with Allegro in a child process allowed one second of processor time (however
// loaded the machine, a loop runs out of it and a read does not): true when Allegro came back.
bool allegro_reads_in_time(const std::string& bytes) {
    // A child process takes the risk: a reader that never returns can be ended from outside, and
    // nothing it did to Allegro's state reaches the tests that follow.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit second = {1, 1};
        // Soft and hard limit are both one second, so the system kills a child that is still
        // looping by then.
        setrlimit(RLIMIT_CPU, &second);
        push_config_state();
        set_config_data(bytes.data(), int(bytes.size()));
        get_config_string("volume", "music", nullptr);
        // Allegro expects a null pointer on the first call; it allocates the list itself, and
        // free_config_entries gives it back.
        const char** names = nullptr;
        list_config_sections(&names);
        free_config_entries(&names);
        pop_config_state();
        // _exit skips the exit handlers and the buffered output inherited from the parent, which
        // would otherwise run or be printed a second time.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by the limit did not exit by itself, so WIFEXITED is false and the answer is
    // that Allegro did not come back.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(ConfigText, TextPassesAndWhatAllegroCannotReadIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        bool text;
    };
    // Two spellings are deliberate. The letters after \xbc are written as \x62, because a hex
    // escape would take a following b as one more digit. The string with a NUL is given its
    // length, because it would otherwise end at the NUL. The last two cases mark the size limit:
    // CONFIG_MAX_BYTES itself passes and one byte more does not.
    const Case cases[] = {
        {"empty", "", true},
        {"settings", "# comment\n[volume]\r\nmusic = 45\n\tsound=81\n", true},
        {"latin letters and symbols", "name = Gr\xc3\xbc\x62\x62o \xe2\x82\xac \xf0\x9f\x90\x96\n",
         true},
        {"the damaged ~/.allegrorc", "\xfd\x96\x80\x97\xb8\xbd", false},
        {"five-byte form", "a = \xf8\x88\x80\x80\x80\n", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"lone continuation", "a\x80", false},
        {"cut short at the end", "music = \xc3", false},
        {"NUL", std::string("a\0b", 3), false},
        {"escape character", "a\x1b[0m", false},
        {"DEL", "a\x7f", false},
        {"too large", std::string(CONFIG_MAX_BYTES + 1, 'a'), false},
        {"largest", std::string(CONFIG_MAX_BYTES, 'a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(config_text_check(c.bytes, reason), c.text) << reason;
        // A reason is given exactly when the text is refused.
        EXPECT_EQ(reason.empty(), c.text);
    }
    std::string reason;
    config_text_check("ab\xfd\x96\x80\x97\xb8\xbd", reason);
    // The position counts from 0: a and b are bytes 0 and 1, and the first bad byte is number 2.
    EXPECT_NE(reason.find("byte 2"), std::string::npos) << reason;
}

// The check is only worth its place if whatever it lets through Allegro reads: random text
// made of the configuration format's own pieces and of characters of every width.
TEST(ConfigText, AllegroReadsEveryTextTheCheckPasses) {
    // Bytes known to trap Allegro's reader must still fail here. If they did not, the helper could
    // no longer tell a loop from a read, and the rounds below would prove nothing.
    ASSERT_FALSE(allegro_reads_in_time("\xfd\x96\x80\x97\xb8\xbd")) << "the known loop is gone";
    // Each piece is whole, valid text, so they can be joined in any order without breaking a
    // character. The wide ones include the first two-byte character, U+0080, and the last of all,
    // U+10FFFF.
    const std::string pieces[] = {"[",
                                  "]",
                                  "=",
                                  " ",
                                  "\t",
                                  "\n",
                                  "\r\n",
                                  "#",
                                  "a",
                                  "key",
                                  "[volume]",
                                  "music",
                                  "\xc3\xa9",
                                  "\xe2\x82\xac",
                                  "\xf0\x9f\x90\x96",
                                  "\xf4\x8f\xbf\xbf",
                                  "\xef\xbf\xbf",
                                  "\xc2\x80",
                                  "\\",
                                  "\""};
    // A fixed seed, and a generator whose output the C++ standard lays down, so a failing round
    // can be repeated.
    std::mt19937 random(20261219);
    for (int round = 0; round < 60; round++) {
        std::string text;
        // Up to 199 pieces; 0 is possible and tests the empty text.
        const int count = int(random() % 200);
        for (int i = 0; i < count; i++)
            text += pieces[random() % std::size(pieces)];
        std::string reason;
        ASSERT_TRUE(config_text_check(text, reason)) << reason;
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(allegro_reads_in_time(text));
    }
}

TEST(ConfigRead, OnlyPlainFilesOfTextAreRead) {
    const ScratchDir scratch("configcheck");
    const std::string& dir = scratch.Path();
    write_file(dir + "/good.cfg", "[volume]\nmusic = 45\n");
    write_file(dir + "/bad.cfg", "\xfd\x96\x80\x97\xb8\xbd");
    mkdir((dir + "/folder.cfg").c_str(), 0700);
    mkfifo((dir + "/fifo.cfg").c_str(), 0600); // nobody writes to it: reading would block
    struct Case {
        const char* name;
        ConfigRead expected;
        // An empty text is found in any string, so cases that expect no particular reason pass the
        // search below.
        const char* reasonHas;
    };
    const Case cases[] = {
        {"good.cfg", ConfigRead::Read, ""},
        {"missing.cfg", ConfigRead::Missing, ""},
        {"bad.cfg", ConfigRead::Refused, "not UTF-8"},
        {"folder.cfg", ConfigRead::Refused, "folder"},
        {"fifo.cfg", ConfigRead::Refused, "FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes, reason;
        EXPECT_EQ(config_read(dir + "/" + c.name, bytes, reason), c.expected);
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
        // Only a file that was read may hand over bytes. For the refused bad.cfg they must stay
        // empty, although its contents had to be looked at.
        if (c.expected == ConfigRead::Read)
            EXPECT_EQ(bytes, "[volume]\nmusic = 45\n");
        else
            EXPECT_EQ(bytes, "");
    }
}

// Allegro's own order, seen with its reader: beside the executable, $ALLEGRO, ~/allegro.cfg,
// ~/.allegrorc (which counts even as a folder), then the system's files.
TEST(ConfigAllegroFile, TheFirstPresentInAllegrosOrderIsChosen) {
    // The candidates are added from the weakest to the strongest, and each new one must win over
    // those already there.
    const ScratchDir scratch("configcheck");
    const std::string& dir = scratch.Path();
    const std::string exe = dir + "/exe", env = dir + "/env", home = dir + "/home";
    for (const std::string& d : {exe, env, home})
        mkdir(d.c_str(), 0700);
    // Without a program folder, ALLEGRO or a home, only the system's files remain, so this is the
    // answer to expect while the folders hold nothing that counts.
    const std::string system_file =
        config_allegro_file("", nullptr, nullptr); // whatever /etc holds on this machine
    mkdir((home + "/allegro.cfg").c_str(), 0700);  // a folder named allegro.cfg does not count
    EXPECT_EQ(config_allegro_file(exe, env.c_str(), home.c_str()), system_file);
    mkdir((home + "/.allegrorc").c_str(), 0700);
    EXPECT_EQ(config_allegro_file(exe, env.c_str(), home.c_str()), home + "/.allegrorc");
    // The folder has to go before a file can take its name. The .allegrorc stays, so the next
    // check shows allegro.cfg winning over it.
    rmdir((home + "/allegro.cfg").c_str());
    write_file(home + "/allegro.cfg", "");
    EXPECT_EQ(config_allegro_file(exe, env.c_str(), home.c_str()), home + "/allegro.cfg");
    write_file(env + "/allegro.cfg", "");
    EXPECT_EQ(config_allegro_file(exe, env.c_str(), home.c_str()), env + "/allegro.cfg");
    // An empty ALLEGRO counts as unset: the choice falls back to the home folder although env
    // still holds an allegro.cfg.
    EXPECT_EQ(config_allegro_file(exe, "", home.c_str()), home + "/allegro.cfg");
    write_file(exe + "/allegro.cfg", "");
    // All the candidates are present by now, and the one beside the executable wins.
    EXPECT_EQ(config_allegro_file(exe, env.c_str(), home.c_str()), exe + "/allegro.cfg");
}
