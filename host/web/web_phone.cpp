// The page's phone side: each call is one method of the page's `voyagePhone` object, and
// the functions below the port are what that object calls back.
#include "host/web/web_phone.h"

#include <emscripten.h>

#include <string>

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "engine/render/renderer.h"
#include "host/phone_side.h"
#include "host/trace_pairs.h"
#include "shell/ndk_helper.h"

namespace host {
namespace {

WebPhoneSide* g_current = nullptr;

// clang-format off
EM_JS(void, phone_install, (int bannerHeight, int noBanner, double interstitialSeconds), {
    voyagePhone.install(bannerHeight, !!noBanner, interstitialSeconds);
});
EM_JS(void, phone_receive, (const char* text), { voyagePhone.receive(UTF8ToString(text)); });
EM_JS(void, phone_deliver, (const char* text), { voyagePhone.deliver(UTF8ToString(text)); });
EM_JS(void, phone_end_frame, (), { voyagePhone.endFrame(); });
EM_JS(int, phone_takes_touches, (), { return voyagePhone.takesTouches() ? 1 : 0; });
EM_JS(int, phone_banner_visible, (), { return voyagePhone.bannerVisible() ? 1 : 0; });
EM_JS(int, phone_interstitial_showing, (), { return voyagePhone.interstitialShowing() ? 1 : 0; });
// clang-format on

}  // namespace

WebPhoneSide::WebPhoneSide(PhoneSideOptions options) : options_(options) {}

WebPhoneSide::~WebPhoneSide() {
    if (g_current == this) g_current = nullptr;
}

void WebPhoneSide::install() {
    g_current = this;
    eng::nativeRegistry().registerStaticMethod(kNDKPlatformClass, kNDKPlatformMethod,
                                               kNDKPlatformSignature, [](const std::string& text) {
                                                   if (g_current) phone_receive(text.c_str());
                                               });
    phone_install(options_.bannerHeight, options_.noBanner ? 1 : 0, options_.interstitialSeconds);
    // The director's hooks cannot be taken back, so the one hook goes through the
    // current port; a phone runs the answers queued for its GL thread between frames.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        eng::director().addEndOfFrameHook([] {
            if (g_current) phone_end_frame();
        });
    }
}

void WebPhoneSide::deliver(const std::string& text) {
    phone_deliver(text.c_str());
}

bool WebPhoneSide::takesTouches() const {
    return phone_takes_touches() != 0;
}

void WebPhoneSide::draw(eng::Renderer& renderer) const {
    drawPhoneOverlay(renderer, phone_banner_visible() != 0, options_.bannerHeight,
                     phone_interstitial_showing() != 0);
}

}  // namespace host

// What the page's phone side calls.
extern "C" {

// Its answer to the game, through the game's exported entry point.
EMSCRIPTEN_KEEPALIVE void voyage_phone_answer(const char* json) {
    eng::NativeEnv env;
    eng::NativeObject caller;
    eng::NativeString text{json};
    Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(&env, &caller,
                                                                                      &text);
}

EMSCRIPTEN_KEEPALIVE void voyage_phone_trace(const char* kind, const char* pairs) {
    host::traceFromPairs(kind, pairs);
}

EMSCRIPTEN_KEEPALIVE void voyage_phone_log(const char* text) {
    eng::logLine(text);
}

EMSCRIPTEN_KEEPALIVE double voyage_phone_frame() {
    return static_cast<double>(eng::director().frame());
}

EMSCRIPTEN_KEEPALIVE double voyage_phone_frame_interval() {
    return eng::director().frameInterval();
}

EMSCRIPTEN_KEEPALIVE const char* voyage_phone_writable_directory() {
    return eng::application().writableDirectory().c_str();
}

}  // extern "C"
