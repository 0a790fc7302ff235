// The banner squeeze's arithmetic: the banner height from the phone side's text, the
// device screen height, and the vertical scale that leaves the banner's band free at the
// top. Heights the screen cannot hold count as no banner, so the scene is never flipped
// (scale <= 0) or crushed to nothing.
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

// The banner height to make room for: `bannerHeightPx` when 0 <= it < screenHeightPx,
// otherwise 0 (no banner), with a log line saying why.
long long usableBannerHeight(long long bannerHeightPx, int screenHeightPx);

// 1 - banner / screen, with the height checked by usableBannerHeight: 1.0 for no banner
// or an impossible one, always in (0, 1].
double bannerScale(long long bannerHeightPx, int screenHeightPx);
