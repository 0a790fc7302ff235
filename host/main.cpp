// The voyage program: the game on the desktop, in a window or headless.
#include <algorithm>
#include <cstdio>
#include <string>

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
    if (!options.start.empty()) {
        auto names = startableScenes();
        if (std::find(names.begin(), names.end(), options.start) == names.end()) {
            std::string list;
            for (const auto& n : names) list += "\n  " + n;
            std::fprintf(stderr,
                         "voyage: --start: no scene \"%s\" in this build; the scenes are:%s\n",
                         options.start.c_str(), list.c_str());
            return host::kExitBadUsage;
        }
    }
    return host::runDesktop(options, makeApplication);
}
