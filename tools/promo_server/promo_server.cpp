// promo_server: serves promotion files from local folders on 127.0.0.1, so the game
// can be run and tested without the publisher's server.
#include <pthread.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/promo_server/promo_server_core.h"

namespace {

// Turns the command line into a list of root folders, a set of server options and a port, then
// runs one promo::PromoServer until a signal arrives. Options are read left to right, and the
// first bad one ends the program with a message, before anything is bound. The stop signals are
// blocked before the server starts its threads, so the main thread alone collects them and then
// shuts the server down in order. Exit codes tell the outcomes apart: 0 for help or a normal stop,
// 1 when the server cannot start, 2 for bad usage.
constexpr int kBadUsage = 2;

void printHelp() {
    std::printf(
        "usage: promo_server --root DIR [--root DIR ...] [--port N] [options]\n"
        "\n"
        "Serves the files under DIR on http://127.0.0.1:N until SIGINT or SIGTERM.\n"
        "A request path is looked up in each --root in turn; the first file found\n"
        "answers. In .xml and .txt files every {{SERVER}} is replaced by\n"
        "http://127.0.0.1:N, so promotion files can name images on this server.\n"
        "\n"
        "options:\n"
        "  --root DIR         folder to serve (required; may be given more than once)\n"
        "  --port N           port to listen on; 0 (default) picks a free one\n"
        "  --delay SECONDS    wait this long before every answer\n"
        "  --status CODE      answer CODE (e.g. 404 or 500) to every request\n"
        "  --cut-body         announce the full Content-Length, send half the body, close\n"
        "  --chunked          send bodies chunked, without a Content-Length\n"
        "  --quiet            no line per request on standard error\n"
        "  --cors ORIGIN      let pages of ORIGIN (http://HOST:PORT) read the answers\n"
        "  --help             this text\n"
        "\n"
        "Prints \"listening on PORT\" on standard output once it accepts connections.\n");
}

// Hands back the exit code, so main can report and leave in one return statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "promo_server: %s (see --help)\n", message.c_str());
    return kBadUsage;
}

// Accepts the text only if strtod consumed all of it: "1.5" passes, "1.5s" stops at the s and
// fails, and an empty text fails because end never moves. The out value is written even on
// failure, so use it only after true.
bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// Base 10 is fixed, so "010" is 10 and "0x50" is refused at the x. A number too large for long is
// clamped by strtol and still returns true; the range checks in main turn it down.
bool parseInt(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

// "http://HOST[:PORT]" or "https://...": a scheme and a host, no path, nothing that would
// end or split a header line.
bool isOrigin(const std::string& text) {
    std::string rest;
    if (text.rfind("http://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("https://", 0) == 0) {
        rest = text.substr(8);
    } else {
        return false;
    }
    if (rest.empty()) return false;
    for (unsigned char c : rest) {
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> roots;
    promo::ServerOptions options;
    options.logRequests = true;
    long port = 0;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option. It takes whatever follows: in "--root --quiet" the folder is "--quiet". Null
        // means the line ended.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        } else if (arg == "--root") {
            const char* dir = value();
            if (!dir) return usageError("--root needs a folder");
            roots.emplace_back(dir);
        } else if (arg == "--port") {
            const char* text = value();
            if (!text || !parseInt(text, port) || port < 0 || port > 65535) {
                return usageError("--port needs a number from 0 to 65535");
            }
        } else if (arg == "--delay") {
            const char* text = value();
            if (!text || !parseNumber(text, options.delaySeconds) || options.delaySeconds < 0) {
                return usageError("--delay needs a number of seconds, 0 or more");
            }
        } else if (arg == "--status") {
            const char* text = value();
            long status = 0;
            // The lower bound also keeps 0 out, which the server reads as "no forced status".
            if (!text || !parseInt(text, status) || status < 200 || status > 599) {
                return usageError("--status needs an HTTP status from 200 to 599, e.g. 404 or 500");
            }
            options.status = static_cast<int>(status);
        } else if (arg == "--cut-body") {
            options.cutBody = true;
        } else if (arg == "--chunked") {
            options.chunked = true;
        } else if (arg == "--quiet") {
            options.logRequests = false;
        } else if (arg == "--cors") {
            const char* origin = value();
            if (!origin || !isOrigin(origin)) {
                return usageError("--cors needs an origin, http://HOST:PORT");
            }
            options.corsOrigin = origin;
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (roots.empty()) return usageError("--root DIR is required");

    // The signals are taken by sigwait below; every server thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    promo::PromoServer server;
    int bound = server.start(roots, options, static_cast<int>(port));
    if (bound < 0) {
        std::fprintf(stderr, "promo_server: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("listening on %d\n", bound);
    // Standard output is fully buffered when it goes to a pipe, so without the flush a script
    // waiting for the port would see nothing while the server runs.
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "promo_server: stopping on signal %d\n", signal);
    server.stop();
    return 0;
}
