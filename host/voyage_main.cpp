// The `voyage` command line, shared by the desktop program and the library the Java phone
// side loads: options, the check of --start against the scenes of this build, the run.
#include <algorithm>
#include <cstdio>
#include <string>

#include "host/app_factory.h"
#include "host/desktop.h"

namespace host {

int voyageMain(int argc, const char* const* argv, const PhoneFactory& makePhone) {
    DesktopOptions options;
    std::string error;
    switch (parseOptions(argc, argv, options, error)) {
        case ParseOutcome::Help:
            std::fputs(usageText().c_str(), stdout);
            return 0;
        case ParseOutcome::BadUsage:
            std::fprintf(stderr, "voyage: %s (see --help)\n", error.c_str());
            return kExitBadUsage;
        case ParseOutcome::Run:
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
            return kExitBadUsage;
        }
    }
    return runDesktop(options, makeApplication, makePhone);
}

}  // namespace host
