// SKELETON: replaced by the shell implementation.
#include "shell/main.h"
#include <algorithm>
bool keys_contain(const std::vector<int>* keys, int code) {
    // A null list counts as holding no key; the pointer is tested before it is used.
    return keys && std::find(keys->begin(), keys->end(), code) != keys->end();
}
// The screens dropped here are not deleted, as the list does not own them.
void switch_to(GameComponent* next) { toProcess.clear(); toProcess.push_back(next); }
int grubbo_main() { return 0; }
void loop_music_step() {}
void loop_collect_keys(std::vector<int>&) {}
bool loop_run_components(std::vector<int>&, float) { return false; }
bool loop_frame(Timer&, std::vector<int>&) { return true; }
