// SKELETON
#include "shell/Sound.h"
bool sound_configure_patches() { return false; }
void sound_report_drivers() {}
