// The settings file on any content: loading it, then one write that replaces it.
#include "engine/platform/settings_store.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::quietEngine(), true);
    (void)ready;
    const std::string& path = fuzz::scratchFile(data, size, ".json");
    eng::SettingsStore store;
    store.open(path);
    store.getString("rulesMetaResponce", "NULL");
    store.getInt("totalCoins", 0);
    store.setBool("KSound", !store.getBool("KSound", false));
    store.flush();
    return 0;
}
