// The phone side's stand-in: parses the game's messages with Jansson and answers on later
// frames through the exported entry point.
#include "host/phone_side.h"

#include <jansson.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "engine/platform/temporary_files.h"
#include "engine/platform/trace.h"
#include "engine/render/renderer.h"
#include "shell/ndk_helper.h"

namespace host {
namespace fs = std::filesystem;
namespace {

constexpr const char* kPhotoFile = "GalleryImageName.png";
constexpr const char* kGalleryFolder = "gallery";
constexpr const char* kPhotoPrefix = "photo-";
constexpr const char* kPhotoSuffix = ".png";
constexpr const char* kStagingSuffix = ".tmp";  // a photo on its way: "photo-XXXXXX.tmp"

bool isPhotoStagingName(std::string_view name) {
    return eng::matchesStagingPattern(name, kPhotoPrefix, kStagingSuffix);
}
constexpr eng::Color4 kBannerColour{24, 24, 24, 240};
constexpr eng::Color4 kInterstitialColour{28, 32, 64, 255};
constexpr eng::Color4 kLabelColour{235, 235, 235, 255};
constexpr float kBannerLabelPoints = 28;
constexpr float kInterstitialLabelPoints = 40;

PhoneSide* g_current = nullptr;

struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

std::string dumpCompact(const json_t* value) {
    char* text = json_dumps(value, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_ENCODE_ANY);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

void deliverToEntryPoint(const std::string& json) {
    eng::NativeEnv env;
    eng::NativeObject caller;
    eng::NativeString text{json};
    Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(&env, &caller,
                                                                                      &text);
}

// Photo numbers stay below this, so the next one never overflows; a name claiming more
// (put there by hand) is not counted, and the search for a free name starts over at 1.
constexpr unsigned long long kMaxPhotoNumber = 999'999'999'999ull;
// Names tried per save when others took them meanwhile.
constexpr int kSaveAttempts = 1000;

// The number of "photo-NNNN.png", or 0 for any other name or a number over the limit.
unsigned long long photoNumber(const std::string& name) {
    const std::string prefix = kPhotoPrefix, suffix = kPhotoSuffix;
    if (name.size() <= prefix.size() + suffix.size()) return 0;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    unsigned long long number = 0;
    for (unsigned char c : digits) {
        if (!std::isdigit(c)) return 0;
        number = number * 10 + (c - '0');
        if (number > kMaxPhotoNumber) return 0;
    }
    return number;
}

std::string photoName(unsigned long long number) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04llu%s", kPhotoPrefix, number, kPhotoSuffix);
    return name;
}

}  // namespace

PhoneSide* currentPhoneSide() {
    return g_current;
}

PhoneSide::PhoneSide(PhoneSideOptions options) : options_(options), sink_(deliverToEntryPoint) {}

PhoneSide::~PhoneSide() {
    if (g_current == this) g_current = nullptr;
}

void PhoneSide::install() {
    g_current = this;
    // A run killed between staging a photo and linking it leaves the staging file behind.
    eng::removeLeftoverTemporaries(
        (fs::path(eng::application().writableDirectory()) / kGalleryFolder).string(),
        &isPhotoStagingName);
    // The registry and the director live for the whole process and their hooks cannot be
    // taken back, so both go through the current stand-in.
    eng::nativeRegistry().registerStaticMethod(
        kNDKPlatformClass, kNDKPlatformMethod, kNDKPlatformSignature, [](const std::string& text) {
            if (g_current) {
                g_current->receive(text);
            } else {
                eng::trace("send", {{"json", text}});
                eng::log("phone side: no stand-in installed, message dropped: %s", text.c_str());
            }
        });
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        eng::director().addEndOfFrameHook([] {
            if (g_current) g_current->endFrame();
        });
    }
}

void PhoneSide::after(int frames, std::function<void()> fire) {
    timers_.push_back(
        {eng::director().frame() + static_cast<uint64_t>(std::max(frames, 0)), std::move(fire)});
}

void PhoneSide::endFrame() {
    uint64_t now = eng::director().frame();
    // Firing may queue new answers (the game answers an answer), so take the due ones out first.
    std::vector<Timer> due;
    auto split = std::stable_partition(timers_.begin(), timers_.end(),
                                       [now](const Timer& t) { return t.dueFrame > now; });
    std::move(split, timers_.end(), std::back_inserter(due));
    timers_.erase(split, timers_.end());
    for (auto& t : due) t.fire();
}

void PhoneSide::deliver(const std::string& text) {
    eng::trace("recv", {{"json", text}});
    if (sink_) sink_(text);
}

void PhoneSide::answer(const char* name, const char* bundleid) {
    JsonPtr msg(json_object());
    json_object_set_new(msg.get(), "calling_method_name", json_string(name));
    if (bundleid) {
        json_object_set_new(msg.get(), "calling_method_params",
                            json_pack("{s:s}", "bundleid", bundleid));
    }
    deliver(dumpCompact(msg.get()));
}

void PhoneSide::receive(const std::string& text) {
    eng::trace("send", {{"json", text}});
    json_error_t error;
    JsonPtr doc(json_loadb(text.data(), text.size(), 0, &error));
    if (!doc) {
        eng::log("phone side: malformed JSON on line %d: %s: %s", error.line, error.text,
                 text.c_str());
        return;
    }
    const json_t* nameValue =
        json_is_object(doc.get()) ? json_object_get(doc.get(), "calling_method_name") : nullptr;
    if (!json_is_string(nameValue)) {
        eng::log("phone side: message without a \"calling_method_name\" string: %s", text.c_str());
        return;
    }
    const std::string name = json_string_value(nameValue);

    if (name == "loadAdMobBanner") {
        if (options_.noBanner) {
            eng::log("phone side: no banner (--no-banner), loadAdMobBanner not answered");
            return;
        }
        std::string height = std::to_string(options_.bannerHeight);
        after(kBannerAnswerFrames, [this, height] {
            // A loaded banner comes up at once, as on the phone; the game's answer handling
            // hides it until a scene has made room for it.
            bannerLoaded_ = true;
            setBanner(true);
            answer("returnFromBanner", height.c_str());
        });
    } else if (name == "showAd") {
        if (bannerLoaded_) {
            setBanner(true);
        } else {
            eng::log("phone side: showAd before a banner has loaded: nothing to show");
        }
    } else if (name == "hideAd") {
        setBanner(false);
    } else if (name == "requestAdMobInterstitial") {
        after(kAdReadyFrames, [this] { answer("returnFromAD"); });
    } else if (name == "loadAdMobInterstitial") {
        showInterstitial();
    } else if (name == "savePhoto") {
        savePhoto();
    } else {
        eng::log("phone side: unknown message \"%s\" ignored", name.c_str());
    }
}

void PhoneSide::setBanner(bool visible) {
    if (visible == bannerVisible_) return;
    bannerVisible_ = visible;
    eng::trace("banner", {{"visible", visible}, {"height", options_.bannerHeight}});
}

void PhoneSide::showInterstitial() {
    if (interstitialShowing_) {
        eng::log("phone side: an interstitial is already showing; loadAdMobInterstitial ignored");
        return;
    }
    interstitialShowing_ = true;
    eng::trace("interstitial", {{"state", "shown"}, {"seconds", options_.interstitialSeconds}});
    double interval = eng::director().frameInterval();
    int frames = static_cast<int>(
        std::lround(std::max(0.0, options_.interstitialSeconds) / (interval > 0 ? interval : 1)));
    after(frames, [this] {
        interstitialShowing_ = false;
        eng::trace("interstitial", {{"state", "closed"}});
        answer("onCloseReturn");
    });
}

void PhoneSide::draw(eng::Renderer& renderer) const {
    drawPhoneOverlay(renderer, bannerVisible_, options_.bannerHeight, interstitialShowing_);
}

void drawPhoneOverlay(eng::Renderer& renderer, bool bannerVisible, int bannerHeight,
                      bool interstitialShowing) {
    const eng::Size design = eng::director().designSize();
    if (interstitialShowing) {
        eng::Rect all{0, 0, design.width, design.height};
        renderer.fillRect(all, kInterstitialColour);
        renderer.drawText("advertisement", all, kLabelColour, kInterstitialLabelPoints);
        return;  // it covers the banner too
    }
    if (bannerVisible && bannerHeight > 0) {
        // The height is in window pixels: the band covers that many rows of the window.
        float h = static_cast<float>(bannerHeight) / eng::director().viewScaleY();
        eng::Rect band{0, design.height - h, design.width, h};
        renderer.fillRect(band, kBannerColour);
        renderer.drawText("banner", band, kLabelColour, std::min(kBannerLabelPoints, h * 0.6f));
    }
}

void PhoneSide::savePhoto() {
    const std::string dir = eng::application().writableDirectory();
    const fs::path source = fs::path(dir) / kPhotoFile;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        eng::log("phone side: savePhoto: no %s in %s, nothing saved", kPhotoFile, dir.c_str());
        eng::trace("photo_saved", {{"source", source.string()}, {"ok", false}});
        return;
    }
    const fs::path gallery = fs::path(dir) / kGalleryFolder;
    fs::create_directories(gallery, ec);
    unsigned long long last = 0;
    for (fs::directory_iterator it(gallery, ec), end; !ec && it != end; it.increment(ec)) {
        last = std::max(last, photoNumber(it->path().filename().string()));
    }
    // Copied under a temporary name of its own first, so the gallery never holds half a
    // picture; then linked onto the photo's name, which fails rather than replace a photo
    // that is there already (made meanwhile, or uncounted above).
    std::string staging =
        (gallery / (std::string(kPhotoPrefix) + "XXXXXX" + kStagingSuffix)).string();
    int fd = mkstemps(staging.data(), static_cast<int>(std::strlen(kStagingSuffix)));
    bool ok = fd >= 0;
    std::string why = ok ? "" : std::strerror(errno);
    if (ok) {
        ::close(fd);
        ok = fs::copy_file(source, staging, fs::copy_options::overwrite_existing, ec);
        if (!ok) why = ec.message();
    }
    fs::path target;
    unsigned long long number = last < kMaxPhotoNumber ? last + 1 : 1;
    for (int attempt = 0; ok && attempt < kSaveAttempts; ++attempt) {
        target = gallery / photoName(number);
        if (::link(staging.c_str(), target.c_str()) == 0) break;
        if (errno != EEXIST) {
            ok = false;
            why = std::strerror(errno);
            break;
        }
        number = number < kMaxPhotoNumber ? number + 1 : 1;
        if (attempt + 1 == kSaveAttempts) {
            ok = false;
            why = "no free photo name";
        }
    }
    if (fd >= 0) fs::remove(staging, ec);
    if (!ok) {
        eng::log("phone side: savePhoto: copying %s to %s failed: %s", source.c_str(),
                 target.empty() ? gallery.c_str() : target.c_str(), why.c_str());
    }
    eng::trace("photo_saved", {{"source", source.string()}, {"path", target.string()}, {"ok", ok}});
}

}  // namespace host
