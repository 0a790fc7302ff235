// The fast decoding (our PNG reader over libdeflate, the vector premultiply, the decode pool)
// against the old one (SDL2_image, a scalar premultiply): the same pixels for every picture of the
// pack, and the same failure and log line for a picture that cannot be decoded.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/trace.h"
#include "engine/render/png_decode.h"
#include "engine/render/premultiply.h"
#include "engine/render/texture.h"
#include "tests/support/render_test_util.h"

namespace {

namespace fs = std::filesystem;

// The reference for the comparisons below: SDL_image loads the file and the texture is built from
// its surface. A file it cannot load gives null. The surface is freed here, so the caller's later
// reads of the texture happen after it is gone.
std::shared_ptr<eng::Texture> oldWay(const std::string& fullPath) {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) return nullptr;
    auto texture = eng::Texture::createFromSurface(surface);
    SDL_FreeSurface(surface);
    return texture;
}

TEST(PictureDecoding, EveryPictureOfThePackDecodesToTheSamePixels) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VOYAGE_ASSET_DIR)) {
        if (entry.path().extension() != ".png") continue;
        const std::string path = entry.path().string();
        auto before = oldWay(path);
        ASSERT_TRUE(before) << path;
        auto fast = eng::decodePngFast(path);
        ASSERT_TRUE(fast) << path << ": the pack's pictures are plain 8-bit RGBA";
        // The move hands the decoded picture over to the texture, so `fast` must not be read after
        // this.
        auto after = eng::Texture::createFromDecoded(std::move(*fast));
        ASSERT_EQ(after->width(), before->width()) << path;
        ASSERT_EQ(after->height(), before->height()) << path;
        EXPECT_EQ(after->isWhite(), before->isWhite()) << path;
        EXPECT_EQ(after->isOpaque(), before->isOpaque()) << path;
        EXPECT_TRUE(after->texelBounds() == before->texelBounds())
            << path << ": the reader's bounds, found row by row, are those of the pixels";
        std::span<const uint32_t> a(after->pixels(),
                                    static_cast<size_t>(after->width()) * after->height());
        // The second span borrows the first one's length, which holds only because the width and
        // height were compared with ASSERT. With EXPECT, a smaller `before` would be read past its
        // end.
        std::span<const uint32_t> b(before->pixels(), a.size());
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << path;
        ++checked;
    }
    // A wrong or emptied asset folder would leave the loop with nothing to compare and the test
    // would pass. This demands at least 101 compared pictures.
    EXPECT_GT(checked, 100);
}

TEST(PictureDecoding, PremultiplyMatchesTheScalarRuleForEveryColourAndAlpha) {
    std::vector<uint32_t> px;
    // 256 x 256 pixels. Red runs through every value at each alpha, and so do green (255 - c) and
    // blue (c ^ 0x5a), since both only reorder the values. The three differ in every pixel, so
    // swapped channels show up.
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c)
            px.push_back(c | (255 - c) << 8 | (c ^ 0x5a) << 16 | a << 24);
    }
    px.push_back(0x80ff4020u);  // an odd count leaves a tail for the scalar loop
    std::vector<uint32_t> want;
    for (uint32_t p : px) {
        uint32_t a = p >> 24;
        // Adding 127 before dividing by 255 rounds to the nearest. At alpha 128, red 32 becomes
        // (4096 + 127) / 255 = 16.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        // Red comes in as the lowest byte and leaves in bits 16 to 23, blue goes the other way,
        // and alpha stays as it was. The odd pixel 0x80ff4020 becomes 0x80102080.
        want.push_back(a << 24 | mul(p & 0xff) << 16 | mul((p >> 8) & 0xff) << 8 |
                       mul((p >> 16) & 0xff));
    }
    // This overwrites `px`, so the expected values had to be worked out first.
    eng::premultiplyRgbaToArgb(px.data(), px.size());
    EXPECT_EQ(px, want);
}

// A picture named by a scene file goes through the pool; one that cannot be decoded
// must fail there exactly as on the old path: null, and the same log line.
std::string halfOfAPackPicture() {
    std::ifstream in(std::string(VOYAGE_ASSET_DIR) + "/black.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.size() / 2);
}

// Gives each case its own folder on the asset search path and collects the log text. The texture
// cache, asset paths and trace sink are shared by the whole process, so whatever SetUp or loadLogs
// changes there, TearDown has to put back.
class DamagedPicture : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        test::useAssetPack();
        // The process id keeps test processes running side by side out of each other's files.
        dir_ = fs::temp_directory_path() / ("voyage-damaged-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        eng::assetPaths().addSearchPath(dir_.string());
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            for (const auto& f : fields) {
                // The type is checked before std::get, which throws when the variant holds
                // something else.
                if (kind == "log" && f.key == "text" &&
                    std::holds_alternative<std::string>(f.value)) {
                    logs.push_back(std::get<std::string>(f.value));
                }
            }
        });
    }
    void TearDown() override {
        // The sink holds `this`, so it has to go before the fixture and its `logs` are destroyed.
        eng::setTraceSink(nullptr);
        eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
        eng::assetPaths().clearSearchPaths();
        eng::textureCache().removeAll();
        fs::remove_all(dir_);
    }
    // Loads `name` the given way and returns what was logged.
    std::vector<std::string> loadLogs(eng::PictureDecoding way, const std::string& name) {
        logs.clear();
        // Emptied before the switch, so that no way of decoding starts with what another left in
        // the cache.
        eng::textureCache().removeAll();
        eng::textureCache().setDecoding(way);
        eng::textureCache().prefetch({name});
        EXPECT_FALSE(eng::textureCache().load(name));
        eng::textureCache().dropPrefetched();
        // Returned as a copy, so the reference lines survive the clear at the start of the next
        // call.
        return logs;
    }
    fs::path dir_;
    std::vector<std::string> logs;
};

// SDL_image runs first and sets the expected log. The other two ways must match the whole list, so
// an extra or repeated line fails as well as different wording.
TEST_P(DamagedPicture, FailsWithTheSameLogLineOnEveryPath) {
    const std::string name = "damaged.png";
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        const std::string& kind = GetParam();
        // Nothing to write: opening the stream has already made a file of zero length.
        if (kind == "empty") {
        } else if (kind == "text") {
            out << "not a picture at all";
        } else if (kind == "header_only") {
            // The length is given because the literal holds zero bytes, at which a plain
            // conversion would stop. The 20 bytes are the signature (8), the chunk length (4), the
            // type (4) and the width (4), so the file ends before the height.
            out << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
        } else {
            out << halfOfAPackPicture();
        }
    }
    auto before = loadLogs(eng::PictureDecoding::OneThreadSdlImage, name);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NE(before[0].find("texture: cannot decode"), std::string::npos) << before[0];
    EXPECT_EQ(loadLogs(eng::PictureDecoding::Pooled, name), before);
    EXPECT_EQ(loadLogs(eng::PictureDecoding::OneThreadFast, name), before);
}

// The last name has no branch of its own in the test: any kind it does not recognise is written as
// half a pack picture.
INSTANTIATE_TEST_SUITE_P(Files, DamagedPicture,
                         ::testing::Values("empty", "text", "header_only", "cut_in_half"));

}  // namespace

namespace {

// PNG files made here, for the layouts and filters the pack may not hold: `colour` 6
// (RGBA) or 2 (RGB), every row filtered with `filterOf(row)`, the stream cut into
// `chunks` IDAT chunks.
uint32_t crcOf(const std::string& typeAndData) {
    return libdeflate_crc32(0, typeAndData.data(), typeAndData.size());
}
// Appends one chunk: length, type, data, checksum. The length counts the data alone while the
// checksum covers type and data, so an empty IEND takes 12 bytes with a length of 0.
void putChunk(std::string& out, const char* type, const std::string& data) {
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    std::string body = std::string(type, 4) + data;
    out += be(static_cast<uint32_t>(data.size())) + body + be(crcOf(body));
}
// Builds raw rows, filters them, packs them as one zlib stream and wraps that in chunks.
// `filterOf` must give 0 to 4 and `chunks` must not be zero, as it is a divisor.
std::string makePng(int w, int h, int colour, int (*filterOf)(int), int chunks) {
    const int bpp = colour == 6 ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    std::vector<std::vector<uint8_t>> raw(h, std::vector<uint8_t>(rowBytes));
    for (int y = 0; y < h; ++y) {
        for (size_t i = 0; i < rowBytes; ++i) {
            // The cast keeps the low eight bits. The extra y * 5 reaches only the alpha byte of
            // RGBA, since i % 3 is never 3. For RGBA at y = 1, i = 3: (37 + 33 + 5) ^ 3 = 72.
            raw[y][i] =
                static_cast<uint8_t>((y * 37 + i * 11 + (i % bpp == 3 ? y * 5 : 0)) ^ (i * y % 13));
        }
    }
    std::string filtered;
    for (int y = 0; y < h; ++y) {
        const int f = filterOf(y);
        filtered += static_cast<char>(f);
        for (size_t i = 0; i < rowBytes; ++i) {
            // Left, above and above-left are taken from the unfiltered bytes, which is what a
            // decoder has rebuilt by then. Neighbours outside the picture count as 0.
            int a = i >= static_cast<size_t>(bpp) ? raw[y][i - bpp] : 0;
            int b = y > 0 ? raw[y - 1][i] : 0;
            int c = (y > 0 && i >= static_cast<size_t>(bpp)) ? raw[y - 1][i - bpp] : 0;
            int pred = 0;
            if (f == 1) pred = a;
            if (f == 2) pred = b;
            if (f == 3) pred = (a + b) / 2;
            if (f == 4) {
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // The neighbour nearest to a + b - c wins, with ties going to a, then b. For a =
                // 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b is
                // chosen.
                pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            // The difference wraps modulo 256: 3 - 10 is stored as 249, and adding 10 back gives
            // 259, which is 3 again in a byte.
            filtered += static_cast<char>(raw[y][i] - pred);
        }
    }
    libdeflate_compressor* packer = libdeflate_alloc_compressor(6);
    std::string z(libdeflate_zlib_compress_bound(packer, filtered.size()), '\0');
    // The buffer starts at the worst-case size and is cut to the bytes really written, so no
    // padding ends up in the IDAT data.
    z.resize(
        libdeflate_zlib_compress(packer, filtered.data(), filtered.size(), z.data(), z.size()));
    libdeflate_free_compressor(packer);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr(13, '\0');
    for (int k = 0; k < 4; ++k) {
        ihdr[k] = static_cast<char>(w >> (24 - 8 * k));
        ihdr[4 + k] = static_cast<char>(h >> (24 - 8 * k));
    }
    // Eight bits a channel. The last three header bytes stay zero: standard compression and
    // filtering, no interlacing.
    ihdr[8] = 8;
    ihdr[9] = static_cast<char>(colour);
    putChunk(png, "IHDR", ihdr);
    // The + 1 keeps the step above zero and the count within `chunks`: 100 bytes in three chunks
    // go as 34, 34 and 32.
    const size_t piece = z.size() / chunks + 1;
    for (size_t at = 0; at < z.size(); at += piece) putChunk(png, "IDAT", z.substr(at, piece));
    putChunk(png, "IEND", "");
    return png;
}

struct MadeCase {
    const char* name;
    int colour;
    int (*filterOf)(int);
    int chunks;
};

class MadePicture : public ::testing::TestWithParam<MadeCase> {};

// Calls the libdeflate reader directly. The 23 rows are enough for the mixed cases to use each of
// the five filters at least four times.
TEST_P(MadePicture, DecodesLikeTheOldPath) {
    const MadeCase& c = GetParam();
    const std::string path =
        (fs::temp_directory_path() / ("voyage-made-" + std::to_string(::getpid()) + ".png"))
            .string();
    {
        std::ofstream out(path, std::ios::binary);
        out << makePng(37, 23, c.colour, c.filterOf, c.chunks);
    }
    auto before = oldWay(path);
    ASSERT_TRUE(before);
    auto fast = eng::decodePngDeflate(path);
    // Removed before the next ASSERT, which would leave the function on a failed decode.
    fs::remove(path);
    ASSERT_TRUE(fast);
    auto after = eng::Texture::createFromDecoded(std::move(*fast));
    ASSERT_EQ(after->width(), 37);
    ASSERT_EQ(after->height(), 23);
    EXPECT_TRUE(std::equal(after->pixels(), after->pixels() + 37 * 23, before->pixels()));
    EXPECT_EQ(after->isOpaque(), before->isOpaque());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MadePicture,
    ::testing::Values(MadeCase{"rgba_none", 6, [](int) { return 0; }, 1},
                      MadeCase{"rgba_sub", 6, [](int) { return 1; }, 1},
                      MadeCase{"rgba_up", 6, [](int) { return 2; }, 1},
                      MadeCase{"rgba_average", 6, [](int) { return 3; }, 1},
                      MadeCase{"rgba_paeth", 6, [](int) { return 4; }, 1},
                      MadeCase{"rgba_mixed_in_three_chunks", 6, [](int y) { return y % 5; }, 3},
                      MadeCase{"rgb_mixed", 2, [](int y) { return (y * 3) % 5; }, 1},
                      MadeCase{"rgb_paeth_in_two_chunks", 2, [](int) { return 4; }, 2}),
    [](const auto& made) { return std::string(made.param.name); });

}  // namespace

namespace {

// Downloaded pictures reach the reader too: damaged files of every kind (bytes
// changed anywhere, cut anywhere) are refused or decoded, never read out of bounds
// (the sanitizer run checks that) and never decoded to another size than the header's.
TEST(PictureDecoding, DamagedFilesAreRefusedOrDecodedWithinTheirHeader) {
    std::ifstream in(std::string(VOYAGE_ASSET_DIR) + "/render/sprite.png", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also guards the `%` below, which must not divide by an empty file's size.
    ASSERT_GT(good.size(), 100u);
    const std::string path =
        (fs::temp_directory_path() / ("voyage-bent-" + std::to_string(::getpid()) + ".png"))
            .string();
    // A fixed seed bends the files the same way on every run, so a failing round can be repeated.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so they are dropped.
        return state >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string bent = good;
        // Every third round, 100 in all, cuts the file to a strictly shorter length, possibly
        // zero. The others overwrite one to four bytes: round 7 makes four writes, which may fall
        // on the same place.
        if (round % 3 == 0) {
            bent.resize(next() % bent.size());
        } else {
            for (int k = 0; k < 1 + round % 4; ++k) {
                bent[next() % bent.size()] = static_cast<char>(next());
            }
        }
        {
            std::ofstream out(path, std::ios::binary);
            out << bent;
        }
        // A refusal is a valid outcome and needs no check. A decoded picture must hold exactly
        // width times height pixels.
        if (auto picture = eng::decodePngFast(path)) {
            EXPECT_EQ(picture->argb.size(),
                      static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
            EXPECT_LE(picture->width, 8192);
        }
    }
    fs::remove(path);
}

}  // namespace
