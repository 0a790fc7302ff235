// The exported entry point through which the phone side answers: any text, as the
// platform would hand it over, and the JSON-to-value conversion behind it.
#include <jansson.h>

#include "engine/platform/native_registry.h"
#include "shell/ndk_helper.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::quietEngine(), true);
    (void)ready;
    eng::NativeEnv env;
    eng::NativeObject caller;
    eng::NativeString json{fuzz::text(data, size)};
    Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(&env, &caller,
                                                                                      &json);
    json_error_t error;
    if (json_t* root = json_loadb(json.text.data(), json.text.size(), 0, &error)) {
        NDKValue::Ptr value = NDKHelper::GetObjectFromJson(root);
        if (json_t* back = NDKHelper::GetJsonFromObject(value.get())) json_decref(back);
        json_decref(root);
    }
    return 0;
}
