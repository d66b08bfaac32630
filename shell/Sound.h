// Sound start-up: points Allegro's software MIDI synthesiser at the patch set the build made.
#pragma once

// Before install_sound: names the patch index in the run directory to Allegro's configuration.
// Returns false when the patch index is missing (the game then runs without MIDI music).
bool sound_configure_patches();
// After install_sound: prints the digital and MIDI driver names on standard output.
void sound_report_drivers();
