// Helpers for the platform tests: a scratch folder and a recorder of trace events.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace platform_test {

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "voyage-platform-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TraceEvent {
    std::string kind;
    std::vector<eng::TraceField> fields;

    const eng::TraceValue* field(const std::string& key) const {
        for (const auto& f : fields)
            if (f.key == key) return &f.value;
        return nullptr;
    }
};

// Records every trace event while alive; log lines arrive as "log" events (standard error
// is silenced meanwhile).
class TraceRecorder {
  public:
    TraceRecorder() {
        eng::setLogToStderr(false);
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            events.push_back({std::string(kind), {fields.begin(), fields.end()}});
        });
    }
    ~TraceRecorder() {
        eng::setTraceSink({});
        eng::setLogToStderr(true);
    }

    std::vector<TraceEvent> ofKind(const std::string& kind) const {
        std::vector<TraceEvent> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    // Log lines, joined by newlines.
    std::string logText() const {
        std::string text;
        for (const auto& e : ofKind("log")) text += std::get<std::string>(*e.field("text")) + "\n";
        return text;
    }

    std::vector<TraceEvent> events;
};

}  // namespace platform_test
