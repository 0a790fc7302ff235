// Trace dispatch to the installed sink.
#include "engine/platform/trace.h"

#include <vector>

namespace eng {
namespace {
// Built on first call, so it is usable even during static initialisation; it starts empty, which
// means tracing is off.
TraceSink& sink() {
    static TraceSink s;
    return s;
}
std::function<void()>& flusher() {
    static std::function<void()> f;
    return f;
}
std::vector<std::function<void()>>& held() {
    static std::vector<std::function<void()>> releases;
    return releases;
}
}  // namespace

void setTraceSink(TraceSink s) {
    sink() = std::move(s);
}
bool traceEnabled() {
    return static_cast<bool>(sink());
}

void trace(std::string_view kind, std::initializer_list<TraceField> fields) {
    trace(kind, std::span<const TraceField>(fields.begin(), fields.size()));
}

void trace(std::string_view kind, std::span<const TraceField> fields) {
    // Runs even without a sink, since a release may do more than trace: reportCaptures also drops
    // cached textures.
    if (!held().empty()) releaseHeldTrace();
    if (auto& s = sink()) s(kind, fields);
}

void setTraceFlush(std::function<void()> flush) {
    flusher() = std::move(flush);
}

void flushTrace() {
    if (auto& f = flusher()) f();
}

void holdTrace(std::function<void()> release) {
    held().push_back(std::move(release));
}

void releaseHeldTrace() {
    // Taken out first: a release traces, and must not run itself again.
    while (!held().empty()) {
        std::vector<std::function<void()>> releases;
        // Leaves held() empty, so a release may hold another. With A and B held and A holding C, C
        // runs before B's first line, or on the next pass if B traces nothing.
        releases.swap(held());
        for (auto& r : releases) r();
    }
}

}  // namespace eng
