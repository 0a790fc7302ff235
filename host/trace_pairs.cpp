// Trace lines from [key, value] pairs (see trace_pairs.h).
#include "host/trace_pairs.h"

#include <jansson.h>

#include <span>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace host {
namespace {

// The JSON type alone picks the trace type, so 3 stays an integer and 3.0 stays a real.
eng::TraceField fieldOf(const char* key, const json_t* v) {
    switch (json_typeof(v)) {
        case JSON_STRING:
            return {key, std::string(json_string_value(v), json_string_length(v))};
        case JSON_INTEGER:
            return {key, static_cast<long long>(json_integer_value(v))};
        case JSON_REAL:
            return {key, json_real_value(v)};
        case JSON_TRUE:
            return {key, true};
        case JSON_FALSE:
            return {key, false};
        default:
            // JSON null lands here, and so do nested arrays and objects: the key is kept but their
            // content is dropped.
            return {key, nullptr};
    }
}

}  // namespace

void traceFromPairs(const std::string& kind, const std::string& pairsJson) {
    json_error_t error;
    json_t* list = json_loadb(pairsJson.data(), pairsJson.size(), 0, &error);
    std::vector<eng::TraceField> out;
    size_t i;
    json_t* pair;
    // After a failed parse the list is null, which Jansson counts as size 0, so the loop body
    // never runs.
    json_array_foreach(list, i, pair) {
        const json_t* key = json_array_get(pair, 0);
        // An entry that is not an array, or is empty, yields a null key and is skipped.
        if (json_is_string(key))
            out.push_back(fieldOf(json_string_value(key), json_array_get(pair, 1)));
    }
    if (!list) eng::log("phone side: a trace line that is not JSON: %s", pairsJson.c_str());
    // The fields own copies of their text, so the tree can go before the trace call.
    json_decref(list);
    eng::trace(kind, std::span<const eng::TraceField>(out));
}

}  // namespace host
