// The promotion text parser ("name=value|...") on any server answer.
#include "promotion/promotion_text.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto values = parsePromotionText(fuzz::text(data, size), &why);
    if (!values && why.empty()) std::abort();  // a refusal always says why
    return 0;
}
