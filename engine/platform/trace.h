// The trace: one event per notable thing the engine or the game did (a sound, a
// settings write, a URL, a request...). The host installs a sink that writes JSON
// lines with the game time; without a sink, tracing costs one branch.
#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

using TraceValue = std::variant<std::nullptr_t, bool, long long, double, std::string>;

struct TraceField {
    std::string key;
    TraceValue value;

    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) TraceField(std::string k, T v)
        : key(std::move(k)), value(static_cast<long long>(v)) {}
    template <std::floating_point T>
    TraceField(std::string k, T v) : key(std::move(k)), value(static_cast<double>(v)) {}
    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::nullptr_t) : key(std::move(k)), value(nullptr) {}
};

using TraceSink = std::function<void(std::string_view kind, std::span<const TraceField> fields)>;

// Replaces the sink; an empty function turns tracing off.
void setTraceSink(TraceSink sink);
bool traceEnabled();
// Main thread only, like everything that traces.
void trace(std::string_view kind, std::initializer_list<TraceField> fields = {});
void trace(std::string_view kind, std::span<const TraceField> fields);

// A sink that keeps lines and writes them in batches gives its `flush` here; the
// director calls flushTrace() as each frame begins (and before the program ends), so
// a crash loses no line of a frame that was finished. An empty function removes it.
void setTraceFlush(std::function<void()> flush);
void flushTrace();

// A line whose contents a worker is still finding out (a capture being written) but
// whose place is now: `release` runs, on the main thread, before the next line is
// traced or when releaseHeldTrace() is called (the director does at the start of every
// frame, before the frame moves on; the trace writer does before it closes), and
// traces it then. Releases run in the order they were held.
void holdTrace(std::function<void()> release);
void releaseHeldTrace();

}  // namespace eng
