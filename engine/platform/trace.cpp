// Trace dispatch to the installed sink.
#include "engine/platform/trace.h"

namespace eng {
namespace {
// Holds the one sink, built on first use, that both trace overloads reach and setTraceSink
// replaces.
TraceSink& sink() {
    static TraceSink s;
    return s;
}
}  // namespace

void setTraceSink(TraceSink s) {
    sink() = std::move(s);
}
bool traceEnabled() {
    return static_cast<bool>(sink());
}

void trace(std::string_view kind, std::initializer_list<TraceField> fields) {
    // The span only borrows the list's array, which outlives this call.
    trace(kind, std::span<const TraceField>(fields.begin(), fields.size()));
}

void trace(std::string_view kind, std::span<const TraceField> fields) {
    if (auto& s = sink()) s(kind, fields);
}

}  // namespace eng
