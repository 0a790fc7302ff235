// Screen capture requests: served by the next renderer that draws, or, in a
// process without one (game tests), by a private headless renderer at the end of
// the next frame. The frame is copied out and written by one worker thread, in the
// order asked, while the main thread goes on; its "capture" line and its callback
// keep the places they would have had if it were written at once (see holdTrace).
#include "engine/render/capture.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/director/director.h"
#include "engine/director/main_queue.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/threads.h"
#include "engine/platform/trace.h"
#include "engine/render/png_encode.h"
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

// One frame's pixels, shared by the captures served from it.
struct Frame {
    std::vector<uint32_t> argb;
    int width = 0;
    int height = 0;
};

struct Job {
    std::string path;
    std::shared_ptr<const Frame> frame;  // null: refused before any writing
    // Set by the worker under the writer's mutex.
    bool finished = false;
    bool ok = false;
    std::string error;
};

// The one thread that encodes and writes captures, first asked first written (two
// captures of one path must land in that order, and share its temporary file).
class CaptureWriter {
  public:
    ~CaptureWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void start(std::shared_ptr<Job> job) {
        if (!kThreadsAvailable) {
            // Written at once on the asking thread; its report keeps its place all the same.
            job->ok = write(*job, job->error);
            job->finished = true;
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
        wake_.notify_all();
    }

    void wait(const Job& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return job.finished; });
    }

  private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, with nothing left to write
            std::shared_ptr<Job> job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            std::string error;
            bool ok = write(*job, error);
            lock.lock();
            job->ok = ok;
            job->error = std::move(error);
            job->finished = true;
            finished_.notify_all();
        }
    }

    // Encodes and writes the job's frame to its path.
    static bool write(const Job& job, std::string& error) {
        const Frame& f = *job.frame;
        return writePngFile(job.path, f.argb.data(), f.width, f.height, error);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

CaptureWriter& writer() {
    static CaptureWriter w;
    return w;
}

// Captures served whose line is not traced yet, oldest first (main thread).
std::deque<std::shared_ptr<Job>>& unreported() {
    static std::deque<std::shared_ptr<Job>> jobs;
    return jobs;
}

// Waits for each served capture in turn and reports it: the trace line, the
// texture cache, the log.
void reportCaptures() {
    auto& jobs = unreported();
    while (!jobs.empty()) {
        std::shared_ptr<Job> job = std::move(jobs.front());
        jobs.pop_front();
        if (job->frame) writer().wait(*job);
        trace("capture", {{"path", job->path}, {"ok", job->ok}});
        if (job->ok) {
            // A later load of this picture must see the new frame, not a cached one.
            textureCache().remove(job->path);
        } else {
            if (!job->error.empty()) {
                log("renderer: cannot write %s: %s", job->path.c_str(), job->error.c_str());
            }
            log("capture: could not write %s", job->path.c_str());
        }
    }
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
    if (requests.empty()) return;
    std::shared_ptr<Frame> game, shown;
    for (Request& r : requests) {
        auto job = std::make_shared<Job>();
        job->path = r.path;
        if (!r.path.empty() && r.path.back() != '/') {
            // One copy of each kind of frame, shared by the captures of it.
            std::shared_ptr<Frame>& frame = r.what == CaptureOf::Game ? game : shown;
            if (!frame) {
                frame = std::make_shared<Frame>();
                const uint32_t* px = renderer.capturePixels(r.what);
                frame->width = renderer.windowWidth();
                frame->height = renderer.windowHeight();
                frame->argb.assign(px, px + static_cast<size_t>(frame->width) * frame->height);
            }
            job->frame = frame;
            writer().start(job);
        } else {
            job->finished = true;
        }
        unreported().push_back(job);
        if (r.done) {
            mainQueue().post([done = std::move(r.done), job] {
                reportCaptures();
                done(job->ok, job->path);
            });
        }
    }
    holdTrace(reportCaptures);
}

void finishCaptures() {
    reportCaptures();
}

void clearCaptures() {
    pending().clear();
    for (const auto& job : unreported()) {
        if (job->frame) writer().wait(*job);
    }
    unreported().clear();
}

}  // namespace eng
