// Our PNG writer: what it writes reads back the same through our own reader and
// through SDL_image, and a write that fails leaves the file that stood before.
#include "engine/render/png_encode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/platform/file_replace.h"
#include "engine/render/png_decode.h"
#include "tests/engine/render/file_size_limit.h"
#include "tests/support/platform_test_support.h"

namespace {

// ARGB words of a picture: gradients, flat runs and noise, so every filter
// difference and byte value turns up; `alpha` < 0 gives varied alpha.
std::vector<uint32_t> picture(int w, int h, int alpha, unsigned seed) {
    // A fixed seed makes the noise repeatable, so a failing case shows the same pixels on the next
    // run.
    std::mt19937 random(seed);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The divisor is w - 1 so that the last column reaches 255: a width of 3 gives 0, 127,
            // 255. A single column or row divides by 1 instead of 0 and stays at 0.
            uint32_t r = static_cast<uint32_t>(x * 255 / (w > 1 ? w - 1 : 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / (h > 1 ? h - 1 : 1));
            // Blue is a checkerboard of 8x8 squares, noise where x / 8 + y / 8 is even and a flat
            // 200 where it is odd. A 3x7 picture lies wholly in the first square, so it is all
            // noise.
            uint32_t b = (x / 8 + y / 8) % 2 ? 200u : random() & 0xffu;
            uint32_t a = alpha >= 0 ? static_cast<uint32_t>(alpha) : random() & 0xffu;
            px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return px;
}

// The file's pixels as SDL_image reads them, as ARGB words.
std::vector<uint32_t> readWithSdl(const std::string& path, int& w, int& h) {
    std::vector<uint32_t> out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    // On a failed load or conversion the result is empty and w and h keep the caller's values, so
    // the comparison in the test fails without a crash.
    if (!loaded) return out;
    // ARGB8888 is a packed format: alpha is the top byte of each 32-bit word on any byte order,
    // matching the words picture() builds.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return out;
    w = s->w;
    h = s->h;
    for (int y = 0; y < s->h; ++y) {
        // The pitch counts bytes and may include padding after the last pixel, so rows are found
        // by byte offset and copied one at a time.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return out;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngEncodeTest, ReadsBackTheSameThroughOurReaderAndSdlImage) {
    platform_test::ScratchDir dir;
    struct Case {
        int w, h, alpha;
    } cases[] = {{720, 1280, 255}, {1, 1, 255}, {3, 7, 255}, {257, 33, 255},
                 {64, 48, -1},     {5, 2, 0},   {1, 9, 128}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " alpha " +
                     std::to_string(c.alpha));
        // The case number serves as the seed here and is only then advanced for the file name, so
        // the first case uses seed 0 and p0.png.
        const auto px = picture(c.w, c.h, c.alpha, static_cast<unsigned>(n));
        const std::string path = dir / ("p" + std::to_string(n++) + ".png");
        std::string error;
        ASSERT_TRUE(eng::writePngFile(path, px.data(), c.w, c.h, error)) << error;
        EXPECT_FALSE(std::filesystem::exists(eng::replacingTemporaryPath(path)));

        int w = 0, h = 0;
        // At alpha 0 the colours must survive too, so a writer that cleared or premultiplied
        // transparent pixels would fail here.
        EXPECT_EQ(readWithSdl(path, w, h), px) << "the bytes as written, alpha included";
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);

        auto ours = eng::decodePngFast(path);
        ASSERT_TRUE(ours) << "our reader takes what our writer writes";
        EXPECT_EQ(ours->width, c.w);
        EXPECT_EQ(ours->height, c.h);
        // With other alphas our reader's premultiplied words differ from px, so only the size is
        // compared.
        if (c.alpha == 255) {
            // Opaque: premultiplying changes nothing, so the words come back exactly.
            EXPECT_TRUE(std::equal(px.begin(), px.end(), ours->argb.begin()));
            EXPECT_TRUE(ours->opaque);
        }
    }
}

TEST(PngEncodeTest, RefusesSizesAPngCannotHold) {
    // The pointer is valid in each call, leaving the size as the only reason to refuse.
    const uint32_t one = 0xff000000u;
    EXPECT_TRUE(eng::encodePng(&one, 0, 1).empty());
    EXPECT_TRUE(eng::encodePng(&one, 1, -1).empty());
    platform_test::ScratchDir dir;
    std::string error;
    EXPECT_FALSE(eng::writePngFile(dir / "none.png", &one, 0, 0, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

TEST(PngEncodeTest, AWriteCutShortLeavesTheFileThatStoodBefore) {
    platform_test::ScratchDir dir;
    const std::string path = dir / "photo.png";
    const auto before = picture(16, 16, 255, 1);
    std::string error;
    ASSERT_TRUE(eng::writePngFile(path, before.data(), 16, 16, error)) << error;
    const std::string old = fileBytes(path);

    const auto big = picture(720, 1280, 255, 2);
    {
        // Half of the big picture's 921600 pixels have random blue bytes, about 460 KB that cannot
        // be compressed away, so the write must run past 4096 bytes. The braces end the limit
        // before the later checks and the second write.
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(eng::writePngFile(path, big.data(), 720, 1280, error));
    }
    EXPECT_NE(error.find("write"), std::string::npos) << error;
    // This is the system's text for EFBIG, so the message must carry the cause as well as the step
    // that failed.
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_FALSE(std::filesystem::exists(eng::replacingTemporaryPath(path)));

    // A path that cannot be renamed into (a folder stands there) is refused the same way.
    std::filesystem::create_directory(dir / "folder.png");
    // The inner folder keeps the target from being empty, so neither a rename nor a plain remove
    // can clear it away.
    std::filesystem::create_directory(dir / "folder.png/inside");
    EXPECT_FALSE(eng::writePngFile(dir / "folder.png", big.data(), 720, 1280, error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    // Here the data was written in full before the rename failed, and the temporary must still be
    // gone.
    EXPECT_FALSE(std::filesystem::exists(eng::replacingTemporaryPath(dir / "folder.png")));
}

}  // namespace
