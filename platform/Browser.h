// Opening a web address in the player's browser.
#pragma once

// Through xdg-open, without a shell, in a process of its own; failure is ignored.
void browser_open(const char* url);
