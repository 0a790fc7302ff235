// The voyage program: the game on the desktop, in a window or headless.
#include "host/desktop.h"

int main(int argc, char** argv) {
    return host::voyageMain(argc, argv);
}
