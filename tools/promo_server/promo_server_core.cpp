// The promotion server: cpp-httplib serving root folders, with the faults the game's
// network code has to survive (slow answers, error statuses, bodies cut short).
#include "tools/promo_server/promo_server_core.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace promo {
namespace fs = std::filesystem;

namespace {
// Runs an HTTP server on the loopback address in a background thread and answers GET requests with
// files from the root folders. Each request passes through the optional delay, then the forced
// status, then the path lookup, and a file that is found goes out whole or in one of the faulty
// ways the options select. The request handlers, the accept thread and the owner share one Impl
// object: its options, roots and port are set before the thread starts and stay unchanged, while
// the stop flag is guarded by a mutex. Stopping wakes handlers that are waiting, ends the accept
// loop and joins the thread before Impl is freed.
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kServerToken = "{{SERVER}}";
constexpr size_t kChunkBytes = 64 * 1024;  // piece of a chunked body
constexpr time_t kReadTimeoutSeconds = 2;  // idle client connections

// The extension is lowered first, so "A.PNG" counts as image/png. The cast to unsigned char keeps
// tolower defined for bytes above 127.
std::string contentType(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".xml") return "text/xml";
    if (ext == ".txt") return "text/plain";
    if (ext == ".png") return "image/png";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

// Decides by the content type, so upper-case extensions count too, and the bytes of pictures and
// other files are left as they are.
bool substitutesToken(const fs::path& path) {
    std::string type = contentType(path);
    return type == "text/xml" || type == "text/plain";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// True when child is root itself or lies inside it (both canonical).
bool isInside(const fs::path& child, const fs::path& root) {
    // Compares whole path components, not characters: /srv/promo2 is not inside /srv/promo,
    // although the string begins the same way.
    auto differ = std::mismatch(root.begin(), root.end(), child.begin(), child.end());
    return differ.first == root.end();
}
}  // namespace

// Lives on the heap at a fixed address, because the request handler and the accept thread keep a
// raw pointer to it until stop() has joined them.
struct PromoServer::Impl {
    httplib::Server server;
    std::vector<fs::path> roots;  // canonical
    ServerOptions options;
    int port = -1;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;  // guarded by mutex
    // Set by the accept thread and polled by start() without the mutex, hence atomic.
    std::atomic<bool> listenEnded{false};

    // Waits out the configured delay; false when the server stops meanwhile.
    bool waitDelay() {
        if (options.delaySeconds <= 0) return true;
        std::unique_lock lock(mutex);
        auto delay = std::chrono::duration<double>(options.delaySeconds);
        // wait_for returns the predicate's value: false after the full delay, which becomes true
        // here, and true as soon as stopping is set. The mutex is released during the wait, so
        // several requests can sit out their delays at the same time.
        return !wake.wait_for(lock, delay, [this] { return stopping; });
    }

    // The file a request path names, or nothing when it names none inside a root.
    std::optional<fs::path> resolve(const std::string& requestPath) const {
        if (requestPath.empty() || requestPath[0] != '/') return std::nullopt;
        if (requestPath.find('\0') != std::string::npos ||
            requestPath.find('\\') != std::string::npos) {
            return std::nullopt;
        }
        fs::path relative;
        std::stringstream segments(requestPath.substr(1));
        for (std::string segment; std::getline(segments, segment, '/');) {
            // Empty and "." segments are dropped, so "/a//./b.xml" looks up a/b.xml. Any ".."
            // refuses the whole request, even where it would stay inside the root.
            if (segment.empty() || segment == ".") continue;
            if (segment == "..") return std::nullopt;
            relative /= segment;
        }
        if (relative.empty()) return std::nullopt;
        for (const fs::path& root : roots) {
            std::error_code ec;
            // Symbolic links are resolved before the inside check, so a link that leads out of the
            // root is passed over and the next root is tried. The weak form also accepts paths
            // that do not exist; the regular file test below sorts those out.
            fs::path candidate = fs::weakly_canonical(root / relative, ec);
            if (ec || !isInside(candidate, root)) continue;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
        return std::nullopt;
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        // The delay comes first, so it also holds back forced statuses and 404 answers.
        if (!waitDelay()) {
            response.status = 503;
            response.set_content("promo_server: stopping\n", "text/plain");
            return;
        }
        if (options.status != 0) {
            response.status = options.status;
            response.set_content(
                "promo_server: answering " + std::to_string(options.status) + " to every request\n",
                "text/plain");
            return;
        }
        std::optional<fs::path> file = resolve(request.path);
        if (!file) {
            response.status = 404;
            response.set_content("promo_server: not found: " + request.path + "\n", "text/plain");
            return;
        }
        std::ifstream in(*file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set without the end-of-file bit, and is
        // answered with 500 instead of an empty body.
        if (!in.good() && !in.eof()) {
            response.status = 500;
            response.set_content("promo_server: cannot read " + request.path + "\n", "text/plain");
            return;
        }
        if (substitutesToken(*file)) {
            replaceAll(body, kServerToken,
                       "http://" + std::string(kHost) + ":" + std::to_string(port));
        }
        send(response, std::move(body), contentType(*file));
    }

    void send(httplib::Response& response, std::string body, const std::string& type) {
        // The providers below run after this method has returned, so they share ownership of the
        // body through this pointer. Of the fault modes, dripping wins over cutting, and cutting
        // over chunking.
        auto data = std::make_shared<std::string>(std::move(body));
        response.status = 200;
        if (options.dripSeconds > 0) {
            // A slow but steady server: always above a low-speed limit of a byte a second
            // when dripping faster than that, never done before the client gives up.
            response.set_content_provider(
                data->size(), type, [this, data](size_t offset, size_t, httplib::DataSink& sink) {
                    std::unique_lock lock(mutex);
                    auto pause = std::chrono::duration<double>(options.dripSeconds);
                    if (wake.wait_for(lock, pause, [this] { return stopping; })) return false;
                    // Unlocked before writing, so a client that reads slowly cannot keep the mutex
                    // from stop() and the other waiting handlers.
                    lock.unlock();
                    sink.write(data->data() + offset, 1);
                    return true;
                });
        } else if (options.cutBody) {
            // The full length is announced, half is sent, then the provider fails, which
            // makes httplib drop the connection: the client sees a body cut short.
            size_t half = data->size() / 2;
            // For a body of 1001 bytes, half is 500: the header announces 1001, the first call can
            // send bytes 0 to 499, and the call at offset 500 fails.
            response.set_content_provider(
                data->size(), type, [data, half](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset >= half) return false;
                    sink.write(data->data() + offset, half - offset);
                    return true;
                });
        } else if (options.chunked) {
            response.set_chunked_content_provider(
                type, [data](size_t offset, httplib::DataSink& sink) {
                    if (offset >= data->size()) {
                        sink.done();
                        return true;
                    }
                    // A body of 150000 bytes goes out as pieces of 65536, 65536 and 18928 bytes;
                    // the call at offset 150000 then ends the stream.
                    sink.write(data->data() + offset, std::min(kChunkBytes, data->size() - offset));
                    return true;
                });
        } else {
            response.set_content(*data, type);
        }
    }
};

PromoServer::PromoServer() = default;

PromoServer::~PromoServer() {
    stop();
}

// Returns the bound port, or -1 with the reason in error_. A running server is stopped first, so
// one object can be started again with other folders. One bad folder refuses the whole start.
int PromoServer::start(const std::vector<std::string>& roots, const ServerOptions& options,
                       int port) {
    stop();
    error_.clear();
    if (roots.empty()) {
        error_ = "no root folder given";
        return -1;
    }
    auto impl = std::make_unique<Impl>();
    for (const std::string& root : roots) {
        std::error_code ec;
        fs::path canonical = fs::canonical(root, ec);
        if (ec || !fs::is_directory(canonical, ec)) {
            error_ = "not a folder: " + root;
            return -1;
        }
        impl->roots.push_back(canonical);
    }
    impl->options = options;
    // Writing to a client that went away must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);

    Impl* self = impl.get();
    self->server.Get(".*", [self](const httplib::Request& request, httplib::Response& response) {
        self->handle(request, response);
        // Added after handle(), so the error answers carry the headers too and a page can read
        // their status.
        if (!self->options.corsOrigin.empty()) {
            response.set_header("Access-Control-Allow-Origin", self->options.corsOrigin);
            response.set_header("Vary", "Origin");
        }
    });
    // One request per connection: a client's idle keep-alive connection would otherwise
    // hold stop() for seconds.
    self->server.set_keep_alive_max_count(1);
    self->server.set_read_timeout(kReadTimeoutSeconds);
    if (options.logRequests) {
        self->server.set_logger(
            [](const httplib::Request& request, const httplib::Response& response) {
                std::fprintf(stderr, "promo_server: %s %s -> %d\n", request.method.c_str(),
                             request.path.c_str(), response.status);
            });
    }

    // Port 0 lets the system choose, so the bound number has to come from httplib; otherwise the
    // requested port is the answer.
    int bound = port == 0 ? self->server.bind_to_any_port(kHost)
                          : (self->server.bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0) {
        error_ = "cannot listen on " + std::string(kHost) + ":" + std::to_string(port);
        return -1;
    }
    // Stored before the thread starts, because handlers read it without a lock when they fill in
    // the server address.
    self->port = bound;
    self->thread = std::thread([self] {
        self->server.listen_after_bind();
        self->listenEnded = true;
    });
    // httplib's stop() only reaches a server whose accept loop runs; wait for it.
    while (!self->server.is_running() && !self->listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl_ = std::move(impl);
    if (impl_->listenEnded) {
        error_ = "the accept loop ended at once";
        stop();
        return -1;
    }
    return bound;
}

// Does nothing when no server is running, so the destructor and start() can call it freely. It
// must not be called from a request handler, since the join would wait for that same handler.
void PromoServer::stop() {
    if (!impl_) return;
    {
        // The flag changes under the mutex so that a handler between testing it and falling asleep
        // cannot miss the wake-up. Without the notify, the join below would last until the pending
        // delays had run out.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_.reset();
}

// Gives -1 before a successful start and after stop(), so baseUrl() names a usable address only
// while the server runs.
int PromoServer::port() const {
    return impl_ ? impl_->port : -1;
}

std::string PromoServer::baseUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(port());
}

}  // namespace promo
