// The trace file: one compact JSON object per line, {"t": seconds, "frame": n, "ev": kind,
// ...fields}. Lines are kept in memory and written out as each frame begins and at the
// close (one write a frame instead of one a line, which cost a tenth of a scripted
// trip), so a crash loses only the lines of the frame it happened in. Also traces each
// scene switch ("scene": the class of the new scene's layer).
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/platform/trace.h"

namespace eng {
class Scene;
}

namespace host {

class TraceWriter {
  public:
    TraceWriter() = default;
    // Removes the sink.
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates (truncates) the file and installs the sink; false with `error` set when
    // the file cannot be opened.
    [[nodiscard]] bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // One line for the event, stamped with the director's time and frame.
    void write(std::string_view kind, std::span<const eng::TraceField> fields);
    // Writes out the lines kept so far.
    void flush();

  private:
    std::FILE* file_ = nullptr;
    std::string pending_;
};

// Traces "scene" for every scene that becomes the running one, then tells `observer` (if
// any) its class; set once at start-up.
void traceSceneSwitches(std::function<void(const std::string& scene)> observer = {});
// The class name the "scene" event reports: the scene's first child's dynamic type (the
// game's layer), or the scene's own when it has no child; without namespaces.
std::string sceneClassName(const eng::Scene& scene);
// A demangled type name without its namespaces ("eng::Layer" -> "Layer").
std::string plainTypeName(const std::type_info& type);

}  // namespace host
