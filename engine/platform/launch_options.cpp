// The process's launch options.
#include "engine/platform/launch_options.h"

namespace eng {

LaunchOptions& launchOptions() {
    static LaunchOptions options;
    return options;
}

}  // namespace eng
