// Log lines go to standard error and the trace.
#include "engine/platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/platform/trace.h"

namespace eng {
namespace {
bool g_toStderr = true;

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

void bufferStderrByFrame() {
    // Set before anything is written to the stream; stdio writes it out when it fills, at
    // flushLog() and when the program exits.
    static char buffer[1 << 16];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
}

void flushLog() {
    std::fflush(stderr);
}

void logLine(const std::string& text) {
    if (g_toStderr) std::fprintf(stderr, "%s\n", text.c_str());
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
