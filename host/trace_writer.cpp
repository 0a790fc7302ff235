// The trace file writer over Jansson, and the scene-switch trace.
#include "host/trace_writer.h"

#include <cxxabi.h>
#include <jansson.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "engine/core/scene.h"
#include "engine/director/director.h"

namespace host {
namespace {

// Significant digits of numbers with a fraction: frame times (n / 30) stay readable and
// exact enough to tell frames apart in a run of days.
constexpr int kRealDigits = 10;
// Lines kept before a write even within one frame (a frame of many log lines).
constexpr size_t kMostPendingBytes = 1 << 20;

json_t* toJson(const eng::TraceValue& v) {
    struct Visit {
        json_t* operator()(std::nullptr_t) const { return json_null(); }
        json_t* operator()(bool b) const { return json_boolean(b); }
        json_t* operator()(long long i) const { return json_integer(i); }
        // JSON has no NaN or infinity: those become null.
        json_t* operator()(double d) const { return std::isfinite(d) ? json_real(d) : json_null(); }
        json_t* operator()(const std::string& s) const {
            // Text that is not UTF-8 (a path, a server's body) is kept byte for byte as far
            // as JSON allows: invalid sequences would make Jansson refuse the whole string.
            json_t* j = json_stringn(s.data(), s.size());
            if (j) return j;
            std::string clean;
            for (unsigned char c : s) clean += c < 0x80 ? static_cast<char>(c) : '?';
            return json_stringn(clean.data(), clean.size());
        }
    };
    return std::visit(Visit{}, v);
}

bool reserved(const std::string& key) {
    return key == "t" || key == "frame" || key == "ev";
}

}  // namespace

TraceWriter::~TraceWriter() {
    close();
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
        write(kind, fields);
    });
    eng::setTraceFlush([this] { flush(); });
    return true;
}

void TraceWriter::close() {
    if (!file_) return;
    eng::releaseHeldTrace();
    eng::setTraceSink({});
    eng::setTraceFlush({});
    flush();
    std::fclose(file_);
    file_ = nullptr;
}

void TraceWriter::write(std::string_view kind, std::span<const eng::TraceField> fields) {
    if (!file_) return;
    std::unique_ptr<json_t, void (*)(json_t*)> line(json_object(),
                                                    [](json_t* j) { json_decref(j); });
    json_object_set_new(line.get(), "t", json_real(eng::director().time()));
    json_object_set_new(line.get(), "frame",
                        json_integer(static_cast<json_int_t>(eng::director().frame())));
    json_object_set_new(line.get(), "ev", json_stringn(kind.data(), kind.size()));
    for (const auto& f : fields) {
        // A field never overwrites the stamp.
        std::string key = reserved(f.key) ? "_" + f.key : f.key;
        json_object_set_new(line.get(), key.c_str(), toJson(f.value));
    }
    char* text = json_dumps(line.get(),
                            JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(kRealDigits));
    if (!text) return;
    pending_ += text;
    pending_ += '\n';
    std::free(text);
    if (pending_.size() > kMostPendingBytes) flush();
}

void TraceWriter::flush() {
    if (!file_ || pending_.empty()) return;
    std::fwrite(pending_.data(), 1, pending_.size(), file_);
    std::fflush(file_);
    pending_.clear();
}

std::string plainTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Strip the namespaces of the outer name only ("a::B<c::D>" -> "B<c::D>").
    size_t cut = std::string::npos, depth = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>' && depth > 0) --depth;
        if (depth == 0 && name.compare(i, 2, "::") == 0) cut = i + 2;
    }
    return cut == std::string::npos ? name : name.substr(cut);
}

std::string sceneClassName(const eng::Scene& scene) {
    const auto& children = scene.children();
    if (!children.empty() && children.front()) {
        const eng::Node& first = *children.front();  // named, so typeid has no side effect
        return plainTypeName(typeid(first));
    }
    return plainTypeName(typeid(scene));
}

void traceSceneSwitches(std::function<void(const std::string& scene)> observer) {
    eng::director().setSceneObserver([observer](eng::Scene& scene) {
        std::string name = sceneClassName(scene);
        eng::trace("scene", {{"name", name}});
        if (observer) observer(name);
    });
}

}  // namespace host
