// The application the `voyage` program runs: the game's own application object,
// made by its native initialisation hook.
#include "host/app_factory.h"

#include "shell/app_delegate.h"

std::unique_ptr<eng::AppDelegate> makeApplication() {
    return nativeApplicationInit();
}
