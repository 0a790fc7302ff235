// The voyage program: the game on the desktop, in a window or headless.
#include <cstdio>

#include "host/app_factory.h"
#include "host/desktop.h"

int main(int argc, char** argv) {
    host::DesktopOptions options;
    std::string error;
    switch (host::parseOptions(argc, argv, options, error)) {
        case host::ParseOutcome::Help:
            std::fputs(host::usageText().c_str(), stdout);
            return 0;
        case host::ParseOutcome::BadUsage:
            std::fprintf(stderr, "voyage: %s (see --help)\n", error.c_str());
            return host::kExitBadUsage;
        case host::ParseOutcome::Run:
            break;
    }
    return host::runDesktop(options, makeApplication);
}
