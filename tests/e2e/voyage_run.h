// Running the built `voyage` program and reading its trace, for end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <jansson.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace e2e {

inline const std::string kVoyage = VOYAGE_BINARY_DIR "/host/voyage";

using Result = test::ChildResult;

// Runs voyage with the arguments (each a safe word: our own scratch paths and options).
inline Result runVoyage(const std::string& args) {
    return test::runChild("'" + kVoyage + "' " + args);
}

struct Line {
    json_t* obj;
    std::string ev() const { return json_string_value(json_object_get(obj, "ev")); }
    std::string str(const char* key) const {
        const json_t* v = json_object_get(obj, key);
        return json_is_string(v) ? json_string_value(v) : "";
    }
    double num(const char* key) const { return json_number_value(json_object_get(obj, key)); }
    bool flag(const char* key) const { return json_is_true(json_object_get(obj, key)); }
};

class Trace {
  public:
    explicit Trace(const std::string& path) {
        std::ifstream in(path);
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            json_error_t err;
            json_t* obj = json_loads(text.c_str(), 0, &err);
            EXPECT_TRUE(json_is_object(obj)) << "trace line " << number << ": " << text;
            if (!obj) continue;
            EXPECT_TRUE(json_is_number(json_object_get(obj, "t"))) << text;
            EXPECT_TRUE(json_is_integer(json_object_get(obj, "frame"))) << text;
            EXPECT_TRUE(json_is_string(json_object_get(obj, "ev"))) << text;
            lines_.push_back({obj});
        }
    }
    ~Trace() {
        for (auto& l : lines_) json_decref(l.obj);
    }
    const std::vector<Line>& lines() const { return lines_; }
    // Index of the first line of that kind matching `pred` at or after `from`; -1 if none.
    template <typename Pred>
    int find(const std::string& ev, Pred pred, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines_.size()); ++i) {
            if (lines_[i].ev() == ev && pred(lines_[i])) return i;
        }
        return -1;
    }
    int find(const std::string& ev, int from = 0) const {
        return find(
            ev, [](const Line&) { return true; }, from);
    }

  private:
    std::vector<Line> lines_;
};

}  // namespace e2e
