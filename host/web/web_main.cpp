// The game in the page: the `voyage` command line with the page's arguments, the phone's
// side played by the page, the canvas drawn by SDL's software renderer, and the exit
// status handed to the page when the run ends (the page keeps the runtime, its files and
// its storage, after main returns).
#include <SDL.h>
#include <emscripten.h>

#include <memory>

#include "host/desktop.h"
#include "host/web/web_phone.h"

extern "C" void voyage_web_link_audio_helpers();  // host/web/voyage_library.js

int main(int argc, char** argv) {
    voyage_web_link_audio_helpers();
    // The frame is drawn in software already: SDL's software renderer hands it to a 2D
    // canvas as it is, where its WebGL one would want a GPU (or a software GL) for one copy.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    int status = host::voyageMain(argc, argv, [](const host::PhoneSideOptions& options) {
        return std::make_unique<host::WebPhoneSide>(options);
    });
    // clang-format off
    EM_ASM({ if (Module.onVoyageExit) Module.onVoyageExit($0); }, status);
    // clang-format on
    return status;
}
