// Screen capture requests: served by the next renderer that draws, or, in a
// process without one (game tests), by a private headless renderer at the end of
// the next frame.
#include "engine/render/capture.h"

#include <vector>

#include "engine/director/director.h"
#include "engine/director/main_queue.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

struct Request {
    CaptureOf what;
    std::string path;
    std::function<void(bool, const std::string&)> done;
};

std::vector<Request>& pending() {
    static std::vector<Request> requests;
    return requests;
}

void ensureFallback() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    director().addEndOfFrameHook([] {
        if (pending().empty() || Renderer::instances() > 0) return;
        auto renderer =
            Renderer::createHeadless(director().windowWidth(), director().windowHeight());
        renderer->drawFrame();
    });
}

void ask(CaptureOf what, const std::string& fileName,
         std::function<void(bool ok, const std::string& fullPath)> done) {
    std::string full = !fileName.empty() && fileName[0] == '/'
                           ? fileName
                           : application().writableDirectory() + fileName;
    pending().push_back({what, std::move(full), std::move(done)});
    ensureFallback();
}

}  // namespace

void captureScreen(const std::string& fileName,
                   std::function<void(bool ok, const std::string& fullPath)> done) {
    ask(CaptureOf::Game, fileName, std::move(done));
}

void captureShown(const std::string& fileName,
                  std::function<void(bool ok, const std::string& fullPath)> done) {
    ask(CaptureOf::Shown, fileName, std::move(done));
}

bool capturePending(CaptureOf what) {
    for (const Request& r : pending()) {
        if (r.what == what) return true;
    }
    return false;
}

void serveCaptures(Renderer& renderer) {
    std::vector<Request> requests;
    requests.swap(pending());
    for (Request& r : requests) {
        bool ok = !r.path.empty() && r.path.back() != '/' && renderer.writeCapture(r.path, r.what);
        trace("capture", {{"path", r.path}, {"ok", ok}});
        if (ok) {
            // A later load of this picture must see the new frame, not a cached one.
            textureCache().remove(r.path);
        } else {
            log("capture: could not write %s", r.path.c_str());
        }
        if (r.done) {
            mainQueue().post([done = std::move(r.done), ok, path = r.path] { done(ok, path); });
        }
    }
}

void clearCaptures() {
    pending().clear();
}

}  // namespace eng
