// The log: printf-style lines to standard error and, as "log" events, to the trace.
#pragma once

#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A line under a tag, written "tag: text" (the platform log's tag).
void logTagged(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logLine(const std::string& text);

// Tests silence standard error while still tracing; default on.
void setLogToStderr(bool on);

}  // namespace eng
