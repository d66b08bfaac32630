// Whether an X display can be opened: tests that need one exit with SKIP_EXIT (CTest's
// SKIP_RETURN_CODE) when there is none, rather than fail. ./test always provides one.
#pragma once

constexpr int SKIP_EXIT = 77;

// True when the display in DISPLAY opens; otherwise says why on standard error.
bool test_display_available();
