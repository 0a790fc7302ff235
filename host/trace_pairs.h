// Trace lines written by a phone side in another language (the Java one through JNI, the
// page's JavaScript one): its fields arrive as a JSON list of [key, value] pairs, in order,
// a number with a decimal point being a real and one without an integer.
#pragma once

#include <string>

namespace host {

// Writes one trace line of that kind from the pairs; a text that is not such a list is
// logged and its line written with the fields that could be read.
void traceFromPairs(const std::string& kind, const std::string& pairsJson);

}  // namespace host
