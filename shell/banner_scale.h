// The banner squeeze's arithmetic: the banner height from the phone side's text, the
// device screen height, and the vertical scale that leaves the banner's band free at the
// top. Heights the screen cannot hold, and heights over a quarter of it, count as no
// banner, so the scene is never flipped (scale <= 0) or crushed out of use.
#pragma once

#include <string>

// Pixels; text with more digits than this saturates here.
inline constexpr long long kMaxBannerHeightPx = 2147483647;

// The leading decimal digits of `text` as a number, 0 when there are none ("90" -> 90,
// "90px" -> 90, "-5" -> 0, "" -> 0). Saturates at kMaxBannerHeightPx, with a log line.
long long bannerHeightFromText(const std::string& text);

// The device screen height in pixels: the integer part of the view's vertical scale
// factor times the visible height (the window height in pixels).
int deviceSceneHeight();

// The most of the screen's height a banner may take: a phone's banners are 50 to 90 dp on
// screens of 500 dp and more (at most about a sixth), and a scene squeezed by more than a
// quarter loses its buttons' rows under the band. A taller answer, whatever message name
// it came under, is a fault of the phone side, not a banner to make room for.
inline constexpr int kMaxBannerShareDivisor = 4;  // a quarter of the screen

// The banner height to make room for: `bannerHeightPx` when 0 <= it <= screenHeightPx / 4,
// otherwise 0 (no banner), with a log line saying why.
long long usableBannerHeight(long long bannerHeightPx, int screenHeightPx);

// 1 - banner / screen, with the height checked by usableBannerHeight: 1.0 for no banner
// or an impossible one, always in [0.75, 1].
double bannerScale(long long bannerHeightPx, int screenHeightPx);
