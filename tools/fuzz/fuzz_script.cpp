// The script reader on any text.
#include "host/script.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::quietEngine(), true);
    (void)ready;
    host::Script script;
    std::string error;
    if (!script.parse(fuzz::text(data, size), "fuzz.script", error) && error.empty()) {
        std::abort();  // a refused script always says why
    }
    return 0;
}
