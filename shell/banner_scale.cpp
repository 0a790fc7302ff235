// The banner squeeze's arithmetic, with the phone side's numbers checked.
#include "shell/banner_scale.h"

#include <cctype>
#include <cmath>

#include "engine/director/director.h"
#include "engine/platform/log.h"

// Turns banner height text into a number, judges a height against the screen and derives a
// vertical scale from it. bannerScale leaves the checks to usableBannerHeight, whose 0 stands for
// no banner.
long long bannerHeightFromText(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the value far from overflow, however long the text is.
        if (value > kMaxBannerHeightPx) {
            eng::log("banner: height text \"%.40s\" is too large; using %lld", text.c_str(),
                     kMaxBannerHeightPx);
            return kMaxBannerHeightPx;
        }
    }
    return value;
}

int deviceSceneHeight() {
    const eng::Director& d = eng::director();
    // The scale is a float: 1794 / 960 * 960 comes out a hair under 1794, which must not
    // truncate to 1793.
    double px = static_cast<double>(d.viewScaleY()) * d.visibleSize().height;
    // The small addition lifts 1793.9999 to 1794, while 1793.5 still gives 1793.
    return static_cast<int>(std::floor(px + 1e-3));
}

long long usableBannerHeight(long long bannerHeightPx, int screenHeightPx) {
    if (bannerHeightPx == 0) return 0;
    if (screenHeightPx <= 0 || bannerHeightPx < 0 || bannerHeightPx >= screenHeightPx) {
        eng::log("banner: height %lld px does not fit a screen %d px high; no squeeze",
                 bannerHeightPx, screenHeightPx);
        return 0;
    }
    // Exactly a quarter passes: 480 px on 1920 is kept, 481 is refused. The height is already
    // below the screen's here, so the product cannot overflow.
    if (bannerHeightPx * kMaxBannerShareDivisor > screenHeightPx) {
        eng::log("banner: height %lld px is over a quarter of a screen %d px high; no squeeze",
                 bannerHeightPx, screenHeightPx);
        return 0;
    }
    return bannerHeightPx;
}

double bannerScale(long long bannerHeightPx, int screenHeightPx) {
    long long height = usableBannerHeight(bannerHeightPx, screenHeightPx);
    if (height == 0) return 1.0;
    // A height other than 0 means the screen height is positive, so the division is sound: 192 on
    // 1920 gives 0.9.
    return 1.0 - static_cast<double>(height) / static_cast<double>(screenHeightPx);
}
