// Configuration files read through Allegro: ours (the settings) and Allegro's own (allegro.cfg,
// ~/.allegrorc). Allegro's reader trusts its input: some bytes that are not UTF-8 text make it
// loop for ever (a six-byte sequence led by 0xFD, seen in a damaged ~/.allegrorc), and a FIFO
// in place of the file blocks it. So a file reaches Allegro only once these checks pass.
#pragma once

#include <string>

constexpr size_t CONFIG_MAX_BYTES = 256 * 1024; // far beyond any real configuration file

// True when bytes are text Allegro's reader takes: strict UTF-8 (at most four bytes a character,
// no overlong forms, nothing beyond U+10FFFF), no NUL and no control character but tab, line
// feed and carriage return, at most CONFIG_MAX_BYTES. Otherwise reason says what and where.
bool config_text_check(const std::string& bytes, std::string& reason);

enum class ConfigRead { Missing, Read, Refused };
// Reads a configuration file without ever blocking: only a regular file is read, and only up to
// CONFIG_MAX_BYTES + 1 bytes. Read: bytes hold text config_text_check accepts. Missing: no such
// file (nothing else is set). Refused: reason says why (a folder, unreadable, not text, ...).
ConfigRead config_read(const std::string& path, std::string& bytes, std::string& reason);

// The file allegro_init would read its own settings from: the first present of allegro.cfg
// beside the executable, in $ALLEGRO and in HOME, then HOME/.allegrorc, /etc/allegro.cfg and
// /etc/allegrorc. Empty when there is none.
std::string config_allegro_file(const std::string& exe_dir, const char* allegro_env,
                                const char* home);
// Before allegro_init: when the file Allegro would read is not text it can read, points Allegro
// at an empty configuration instead (set_config_file on /dev/null, which Allegro may also write
// to harmlessly) and says so in one line. True when the file is left to Allegro.
bool config_guard_allegro_file(const std::string& exe_dir);
