/* Preloaded into sanitizer runs of the game: a dlclose that keeps every module loaded, so the
 * leak report at exit can still name the functions of Allegro's driver modules (which Allegro
 * unloads before the report runs) and the suppressions that name them apply. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
