// What the fuzzers share: Allegro without a display, a scratch folder for the inputs, and one
// way to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts Allegro without a display and makes the scratch folder, which goes at exit with
// everything in it; name ("level", "datafile") starts each failure message. Call once, from
// LLVMFuzzerInitialize.
void fuzz_start(const char* name);
// The path of a file in the scratch folder.
std::string fuzz_file(const char* file);
// Ends the run with the message unless ok: abort, which libFuzzer reports with the input.
void fuzz_check(bool ok, const char* what);
// Writes the input's bytes to path.
void fuzz_write(const std::string& path, const uint8_t* bytes, size_t size);
