// SKELETON
#include "shell/Timer.h"
Timer::Timer() : frequency(1), lastCount(0), variableRate(1), constRate(0) {}
double Timer::TimeElapsed() { return 0; }
void Timer::SetConstRate(int) {}
void Timer::SetVariableRate() {}
void TimerUpdateFunction() {}
int64_t timer_counter() { return 0; }
// Nonzero, so that dividing a tick count by it stays defined.
int64_t timer_frequency() { return 1; }
