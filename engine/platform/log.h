// The log: printf-style lines to standard error and, as "log" events, to the trace.
#pragma once

#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A line under a tag, written "tag: text" (the platform log's tag).
void logTagged(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logLine(const std::string& text);

// Keeps the log's lines for standard error and writes them out together as each frame
// begins (flushLog(), which the director calls with the trace's flush), at exit and on
// an uncaught exception, instead of one write a line: a crash loses at most the lines of
// the frame it happened in, like the trace. Others writing to standard error are not
// held back. For a program's main(); tests and libraries keep one write a line.
void bufferLogByFrame();
void flushLog();

// Tests silence standard error while still tracing; default on.
void setLogToStderr(bool on);

}  // namespace eng
