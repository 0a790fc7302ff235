// The voyage program: the game on the desktop, in a window or headless.
#include "engine/platform/log.h"
#include "host/desktop.h"

int main(int argc, char** argv) {
    eng::bufferLogByFrame();
    return host::voyageMain(argc, argv);
}
