// The software rasteriser's thread count. Mesa's llvmpipe starts a drawing thread for every core
// and wakes them all for every frame; at the game's frames most of its CPU went there. The
// driver reads LP_NUM_THREADS once, when the process's first OpenGL context is made, so the
// count is chosen before the first display, from a measurement kept in the player's folder
// (RASTERISER_FILE: one line per screen size and number of cores the process may use). A size
// not measured yet is measured by a background run of the game (--measure-rasteriser W H), for
// the next start. LP_NUM_THREADS set by the player wins, and nothing is set or measured where
// the driver is not llvmpipe.
#pragma once

#include <string>
#include <vector>

constexpr const char* RASTERISER_FILE = "rasteriser.txt";

// One thread count tried: the CPU (all threads) and the wall time of a frame, in ms.
struct RasteriserProbe {
    int threads;
    double cpuMs, wallMs;
};

// The count that costs least CPU among those that draw the measured frame in at most 3/4 of the
// period (it is heavier than the menu's); more threads only where they save a tenth or more.
// Where none is quick enough, the fastest. -1 for none.
int rasteriser_pick(const std::vector<RasteriserProbe>& probes, double periodMs);
// The counts worth trying on a process allowed `cores` cores: 0 (drawing on the calling
// thread), then 1, 2, 4, ... up to the cores.
std::vector<int> rasteriser_candidates(int cores);
// The cores this process may run on (taskset narrows them).
int rasteriser_cores();

// The kept measurements, parsed: the chosen count for (w, h, cores), or -1.
int rasteriser_kept(const std::string& text, int w, int h, int cores);
// The text with the line for (w, h, cores) replaced or added.
std::string rasteriser_keep(const std::string& text, int w, int h, int cores, int threads);

// Before the first display: sets LP_NUM_THREADS from the kept measurement for a w x h screen,
// unless the player set it. Prints one line about it.
void rasteriser_choose(int w, int h);
// After the first frame: starts the background measurement when the driver is llvmpipe and
// nothing is kept for the size chosen at rasteriser_choose. The run outlives nothing: it ends by
// itself after a few seconds of drawing off screen.
void rasteriser_measure_in_background();
// The background run: tries each count in a process of its own, drawing a frame like the
// game's off screen, and keeps the pick in file. Exit status.
int rasteriser_measure_main(int w, int h, const char* file);
