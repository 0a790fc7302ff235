// The application the `voyage` program runs: the demo until the game's own exists.
#include "host/app_factory.h"

#include "host/demo_app.h"

std::unique_ptr<eng::AppDelegate> makeApplication() {
    return std::make_unique<host::DemoApp>();
}
