// The process entry point; everything else lives in grubbo_core.
#include "shell/main.h"

int main(int, char**) {
    return grubbo_main();
}
END_OF_MAIN()
