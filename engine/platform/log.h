// The log: printf-style lines to standard error and, as "log" events, to the trace.
#pragma once

#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A line under a tag, written "tag: text" (the platform log's tag).
void logTagged(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logLine(const std::string& text);

// Keeps what is written to standard error (these lines and anyone else's, in order) in
// a buffer written out as each frame begins (flushLog(), which the director calls with
// the trace's flush) and at exit, instead of one write a line: a crash loses at most the
// lines of the frame it happened in, like the trace. For a program's main() only, before
// anything is written to standard error: it changes the whole process's stream.
void bufferStderrByFrame();
void flushLog();

// Tests silence standard error while still tracing; default on.
void setLogToStderr(bool on);

}  // namespace eng
