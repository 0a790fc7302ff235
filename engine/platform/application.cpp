// Application services on a desktop: xdg-open for URLs, an XDG data folder for files.
#include "engine/platform/application.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppFolder = "marigold-tidewater-voyage";
// Only links the game means to open: web pages and store pages. Anything else (file:,
// custom schemes, a leading "-" that xdg-open would read as an option) is never launched.
constexpr std::array<const char*, 3> kLaunchableSchemes = {"http", "https", "market"};

bool isLaunchable(const std::string& url) {
    if (std::any_of(url.begin(), url.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        return false;
    }
    auto colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kLaunchableSchemes.begin(), kLaunchableSchemes.end(),
                       [&](const char* s) { return scheme == s; });
}

#ifdef __EMSCRIPTEN__
// In the browser a link opens in a new tab of the page (its voyageOpenUrl); 0 when it did.
// clang-format off
EM_JS(int, openInNewTab, (const char* url), {
    return typeof voyageOpenUrl === "function" && voyageOpenUrl(UTF8ToString(url)) ? 0 : 1;
});
// clang-format on
#endif

// Runs program with the one argument, detached (double fork: the launcher is reparented and
// never left a zombie), without a shell. Returns 0, or the errno of what failed; a failed
// exec is reported back through a close-on-exec pipe.
int spawnDetached(const char* program, const std::string& argument) {
    std::string prog(program), arg(argument);  // writable copies, made before the fork
    char* argv[] = {prog.data(), arg.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    pid_t child = ::fork();
    if (child < 0) {
        int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        return e;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                int e = errno;
                [[maybe_unused]] auto n = ::write(report[1], &e, sizeof e);
            }
            ::_exit(0);
        }
        ::setsid();
        ::execvp(argv[0], argv);
        int e = errno;
        [[maybe_unused]] auto n = ::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(report[1]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == static_cast<ssize_t>(sizeof e) ? e : 0;
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

const char* linkGateOutcomeName(LinkGateOutcome outcome) {
    switch (outcome) {
        case LinkGateOutcome::Passed:
            return "pass";
        case LinkGateOutcome::Failed:
            return "fail";
        case LinkGateOutcome::Off:
            return "off";
    }
    return "?";
}

void Application::openUrl(const std::string& url) {
    trace("url", {{"url", url}});
    if (!gate_) {
        launch(url);
        return;
    }
    // The gate may answer frames later, when the application object is still this one
    // (it lives for the whole process).
    gate_(url, [this, url](LinkGateOutcome outcome) {
        trace("gate", {{"outcome", linkGateOutcomeName(outcome)}, {"url", url}});
        if (outcome == LinkGateOutcome::Failed) {
            log("open URL \"%s\" not opened: the parental gate was not passed", url.c_str());
            return;
        }
        launch(url);
    });
}

void Application::launch(const std::string& url) {
    if (!launchUrls_) {
        log("open URL \"%s\" (not launched: URL launching is off)", url.c_str());
        return;
    }
    if (!isLaunchable(url)) {
        log("open URL \"%s\" refused: only http, https and market links are launched", url.c_str());
        return;
    }
#ifdef __EMSCRIPTEN__
    if (openInNewTab(url.c_str()) != 0) {
        log("open URL \"%s\" failed: the page opened no new tab", url.c_str());
        return;
    }
    log("open URL \"%s\" (opened in a new tab)", url.c_str());
    return;
#endif
    if (int e = spawnDetached(launcher_.c_str(), url)) {
        log("open URL \"%s\" failed: cannot run %s (%s)", url.c_str(), launcher_.c_str(),
            std::strerror(e));
        return;
    }
    log("open URL \"%s\" (launched with %s)", url.c_str(), launcher_.c_str());
}

std::string Application::defaultWritableDirectory() {
    // Relative XDG paths are invalid by the XDG rules and are skipped.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + kAppFolder + "/";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) {
        std::error_code ec;
        return withSlash((fs::current_path(ec) / kAppFolder).string());
    }
    return withSlash(home) + ".local/share/" + kAppFolder + "/";
}

const std::string& Application::writableDirectory() {
    if (writableDir_.empty()) setWritableDirectory(defaultWritableDirectory());
    return writableDir_;
}

bool Application::setWritableDirectory(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) p = dir;
    writableDir_ = withSlash(p.lexically_normal().string());

    fs::create_directories(writableDir_, ec);
    std::error_code statError;
    if (!fs::is_directory(writableDir_, statError)) {
        log("writable directory \"%s\" cannot be created (%s)", writableDir_.c_str(),
            ec ? ec.message().c_str() : "a file of that name is in the way");
        return false;
    }
    return true;
}

Application& application() {
    static Application app;
    return app;
}

}  // namespace eng
