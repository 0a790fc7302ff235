// A stand-in for the game's exported entry point, so the host links before the game
// defines it. Weak: the game's own definition replaces it when it is linked in.
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "host/phone_side.h"

extern "C" __attribute__((weak)) void
Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
    eng::NativeEnv* /*env*/, eng::NativeObject* /*caller*/, eng::NativeString* json) {
    eng::log("phone side: no native handler linked in; answer dropped: %s",
             json ? json->text.c_str() : "");
}
