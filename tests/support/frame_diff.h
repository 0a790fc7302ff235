// How far apart two frames of opaque ARGB words are, for comparing what the
// software and the GLES backends draw. The tolerance of those comparisons: a mean
// difference of at most 1/255 in each colour channel, and at most 1% of pixels with
// a channel more than 16/255 apart (edges of turned pictures and text, where the
// two rasterise a pixel's coverage differently). Under Mesa's llvmpipe the worst
// seen are the render benchmark's busy frame (0.33/255, 0.43% of pixels) and, over
// the tour's scenes, 0.12/255 and 0.23%.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace test {

constexpr double kMostMeanDifference = 1.0;  // of 255, per channel
constexpr int kFarApart = 16;                // of 255, in any channel
constexpr double kMostFarApartShare = 0.01;  // of all pixels

struct FrameDiff {
    double mean[3] = {0, 0, 0};  // red, green, blue, of 255
    double farShare = 0;         // pixels with a channel more than kFarApart apart
    int largest = 0;
    bool withinTolerance() const {
        return mean[0] <= kMostMeanDifference && mean[1] <= kMostMeanDifference &&
               mean[2] <= kMostMeanDifference && farShare <= kMostFarApartShare;
    }
    friend std::ostream& operator<<(std::ostream& os, const FrameDiff& d) {
        return os << "mean difference r " << d.mean[0] << " g " << d.mean[1] << " b " << d.mean[2]
                  << " of 255, " << d.farShare * 100 << "% of pixels more than " << kFarApart
                  << " apart, largest " << d.largest;
    }
};

inline FrameDiff diffFrames(const uint32_t* a, const uint32_t* b, size_t n) {
    FrameDiff d;
    if (n == 0) return d;
    uint64_t sum[3] = {0, 0, 0};
    size_t far = 0;
    for (size_t i = 0; i < n; ++i) {
        bool isFar = false;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const int diff = std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                                      static_cast<int>((b[i] >> shift) & 0xff));
            sum[c] += static_cast<uint64_t>(diff);
            isFar = isFar || diff > kFarApart;
            d.largest = std::max(d.largest, diff);
        }
        far += isFar;
    }
    for (int c = 0; c < 3; ++c) d.mean[c] = static_cast<double>(sum[c]) / static_cast<double>(n);
    d.farShare = static_cast<double>(far) / static_cast<double>(n);
    return d;
}

inline FrameDiff diffFrames(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    return a.size() == b.size() ? diffFrames(a.data(), b.data(), a.size())
                                : FrameDiff{{255, 255, 255}, 1, 255};
}

}  // namespace test
