// The game in the page: the `voyage` command line with the page's arguments, the phone's
// side played by the page, and the exit status handed to the page when the run ends (the
// page keeps the runtime, its files and its storage, after main returns).
#include <emscripten.h>

#include <memory>

#include "host/desktop.h"
#include "host/web/web_phone.h"

int main(int argc, char** argv) {
    int status = host::voyageMain(argc, argv, [](const host::PhoneSideOptions& options) {
        return std::make_unique<host::WebPhoneSide>(options);
    });
    EM_ASM({ if (Module.onVoyageExit) Module.onVoyageExit($0); }, status);
    return status;
}
