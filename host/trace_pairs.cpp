// Trace lines from [key, value] pairs (see trace_pairs.h).
#include "host/trace_pairs.h"

#include <jansson.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace host {
namespace {

// None for a value a trace field cannot hold (an object or a list).
std::optional<eng::TraceField> fieldOf(const char* key, const json_t* v) {
    switch (json_typeof(v)) {
        case JSON_STRING:
            return eng::TraceField{key, std::string(json_string_value(v), json_string_length(v))};
        case JSON_INTEGER:
            return eng::TraceField{key, static_cast<long long>(json_integer_value(v))};
        case JSON_REAL:
            return eng::TraceField{key, json_real_value(v)};
        case JSON_TRUE:
            return eng::TraceField{key, true};
        case JSON_FALSE:
            return eng::TraceField{key, false};
        case JSON_NULL:
            return eng::TraceField{key, nullptr};
        default:
            return std::nullopt;
    }
}

constexpr const char* kNotJson = "not JSON";

}  // namespace

std::string readTracePairs(const std::string& pairsJson, std::vector<eng::TraceField>& out) {
    json_error_t error;
    json_t* list = json_loadb(pairsJson.data(), pairsJson.size(), 0, &error);
    if (!list) return std::string(kNotJson) + " (" + error.text + ")";
    std::string wrong;
    if (!json_is_array(list)) wrong = "not a list of [key, value] pairs";
    size_t i;
    json_t* pair;
    json_array_foreach(list, i, pair) {
        if (!wrong.empty()) break;
        const json_t* key = json_array_get(pair, 0);
        if (!json_is_array(pair) || json_array_size(pair) != 2 || !json_is_string(key)) {
            wrong =
                "field " + std::to_string(i + 1) + " is not a [key, value] pair with a string key";
        } else if (auto f = fieldOf(json_string_value(key), json_array_get(pair, 1))) {
            out.push_back(std::move(*f));
        } else {
            wrong = "the value of field " + std::to_string(i + 1) +
                    " is an object or a list, which a trace field cannot hold";
        }
    }
    json_decref(list);
    return wrong;
}

void traceFromPairs(const std::string& kind, const std::string& pairsJson) {
    std::vector<eng::TraceField> out;
    const std::string wrong = readTracePairs(pairsJson, out);
    if (wrong.rfind(kNotJson, 0) == 0) {
        eng::log("phone side: a trace line that is not JSON: %s", pairsJson.c_str());
    } else if (!wrong.empty()) {
        eng::log("phone side: a trace line read in part (%s): %s", wrong.c_str(),
                 pairsJson.c_str());
    }
    eng::trace(kind, std::span<const eng::TraceField>(out));
}

}  // namespace host
