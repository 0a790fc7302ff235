// The recorder's lines, written with Jansson so every text is escaped as the script
// reader expects.
#include "host/recorder.h"

#include <jansson.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/director/director.h"

namespace host {
namespace {

// Window pixels as the shortest text that reads back as the same float: replayed touches
// then convert to exactly the design points the recorded run saw.
std::string pixel(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string quoted(const std::string& text) {
    json_t* s = json_stringn(text.data(), text.size());
    if (!s) return "\"\"";
    char* out = json_dumps(s, JSON_ENCODE_ANY | JSON_ENSURE_ASCII);
    std::string result = out ? out : "\"\"";
    std::free(out);
    json_decref(s);
    return result;
}

}  // namespace

Recorder::~Recorder() {
    close();
}

bool Recorder::open(const std::string& path, const std::string& header, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    std::istringstream lines(header);
    std::string text;
    while (std::getline(lines, text)) std::fprintf(file_, "# %s\n", text.c_str());
    std::fflush(file_);
    return true;
}

void Recorder::close() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
}

void Recorder::line(const std::string& command) {
    if (!file_) return;
    std::fprintf(file_, "{\"frame\": %llu, %s}\n",
                 static_cast<unsigned long long>(eng::director().frame()), command.c_str());
    std::fflush(file_);
}

void Recorder::touch(eng::TouchPhase phase, eng::Vec2 px) {
    line(std::string("\"touch\": \"") + eng::touchPhaseName(phase) + "\", \"px\": " + pixel(px.x) +
         ", \"py\": " + pixel(px.y));
}

void Recorder::key(bool released) {
    line(std::string("\"key\": \"back\", \"released\": ") + (released ? "true" : "false"));
}

void Recorder::app(bool background) {
    line(std::string("\"app\": \"") + (background ? "background" : "foreground") + "\"");
}

void Recorder::platform(const std::string& text) {
    line("\"platform\": " + quoted(text));
}

void Recorder::gate(bool passed) {
    line(std::string("\"gate\": \"") + (passed ? "pass" : "fail") + "\"");
}

void Recorder::quit() {
    line("\"quit\": true");
}

}  // namespace host
