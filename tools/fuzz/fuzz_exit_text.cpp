// The exit text parser ("<ids>...</ids><img>...</img>") on any server answer.
#include "promotion/promotion_text.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto links = parseExitText(fuzz::text(data, size), &why);
    if (!links && why.empty()) std::abort();  // a refusal always says why
    return 0;
}
