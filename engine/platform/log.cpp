// Log lines go to standard error and the trace.
#include "engine/platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "engine/platform/trace.h"

namespace eng {
namespace {
bool g_toStderr = true;
// Lines for standard error kept until the frame ends (bufferLogByFrame); main thread
// only, like the trace they also go to.
bool g_byFrame = false;
std::string g_pending;
std::terminate_handler g_terminate = nullptr;
// Lines kept before a write even within one frame.
constexpr size_t kMostPendingBytes = 1 << 16;

std::string vformat(const char* fmt, va_list args) {
    // Most lines fit here: one formatting pass instead of a measuring one and a writing one.
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}
}  // namespace

void setLogToStderr(bool on) {
    g_toStderr = on;
}

void bufferLogByFrame() {
    if (g_byFrame) return;
    g_byFrame = true;
    std::atexit(flushLog);
    // An uncaught exception ends the program without the exit handlers: the lines of
    // its frame go out before the terminate handler's own message.
    g_terminate = std::set_terminate([] {
        flushLog();
        if (g_terminate) g_terminate();
        std::abort();
    });
}

void flushLog() {
    if (g_pending.empty()) return;
    // Standard error is unbuffered: one write for all the lines.
    std::fwrite(g_pending.data(), 1, g_pending.size(), stderr);
    g_pending.clear();
}

void logLine(const std::string& text) {
    if (g_toStderr && g_byFrame) {
        g_pending += text;
        g_pending += '\n';
        if (g_pending.size() > kMostPendingBytes) flushLog();
    } else if (g_toStderr) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    trace("log", {{"text", text}});
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    logLine(text);
}

void logTagged(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    logLine(std::string(tag) + ": " + text);
}

}  // namespace eng
