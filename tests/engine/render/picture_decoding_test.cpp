// The fast decoding (libspng, the vector premultiply, the decode pool) against the
// old one (SDL2_image, a scalar premultiply): the same pixels for every picture of
// the pack, and the same failure and log line for a picture that cannot be decoded.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/trace.h"
#include "engine/render/png_decode.h"
#include "engine/render/premultiply.h"
#include "engine/render/texture.h"
#include "tests/engine/render/render_test_util.h"

namespace {

namespace fs = std::filesystem;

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
        auto after = eng::Texture::createFromDecoded(std::move(*fast));
        ASSERT_EQ(after->width(), before->width()) << path;
        ASSERT_EQ(after->height(), before->height()) << path;
        EXPECT_EQ(after->isWhite(), before->isWhite()) << path;
        EXPECT_EQ(after->isOpaque(), before->isOpaque()) << path;
        std::span<const uint32_t> a(after->pixels(),
                                    static_cast<size_t>(after->width()) * after->height());
        std::span<const uint32_t> b(before->pixels(), a.size());
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << path;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(PictureDecoding, PremultiplyMatchesTheScalarRuleForEveryColourAndAlpha) {
    std::vector<uint32_t> px;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c)
            px.push_back(c | (255 - c) << 8 | (c ^ 0x5a) << 16 | a << 24);
    }
    px.push_back(0x80ff4020u);  // an odd count leaves a tail for the scalar loop
    std::vector<uint32_t> want;
    for (uint32_t p : px) {
        uint32_t a = p >> 24;
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        want.push_back(a << 24 | mul(p & 0xff) << 16 | mul((p >> 8) & 0xff) << 8 |
                       mul((p >> 16) & 0xff));
    }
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

class DamagedPicture : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        test::useAssetPack();
        dir_ = fs::temp_directory_path() / ("voyage-damaged-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        eng::assetPaths().addSearchPath(dir_.string());
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            for (const auto& f : fields) {
                if (kind == "log" && f.key == "text" &&
                    std::holds_alternative<std::string>(f.value)) {
                    logs.push_back(std::get<std::string>(f.value));
                }
            }
        });
    }
    void TearDown() override {
        eng::setTraceSink(nullptr);
        eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
        eng::assetPaths().clearSearchPaths();
        eng::textureCache().removeAll();
        fs::remove_all(dir_);
    }
    // Loads `name` the given way and returns what was logged.
    std::vector<std::string> loadLogs(eng::PictureDecoding way, const std::string& name) {
        logs.clear();
        eng::textureCache().removeAll();
        eng::textureCache().setDecoding(way);
        eng::textureCache().prefetch({name});
        EXPECT_FALSE(eng::textureCache().load(name));
        eng::textureCache().dropPrefetched();
        return logs;
    }
    fs::path dir_;
    std::vector<std::string> logs;
};

TEST_P(DamagedPicture, FailsWithTheSameLogLineOnEveryPath) {
    const std::string name = "damaged.png";
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        const std::string& kind = GetParam();
        if (kind == "empty") {
        } else if (kind == "text") {
            out << "not a picture at all";
        } else if (kind == "header_only") {
            out << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
        } else {
            out << halfOfAPackPicture();
        }
    }
    auto before = loadLogs(eng::PictureDecoding::OneThreadSdlImage, name);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NE(before[0].find("texture: cannot decode"), std::string::npos) << before[0];
    EXPECT_EQ(loadLogs(eng::PictureDecoding::Pooled, name), before);
    EXPECT_EQ(loadLogs(eng::PictureDecoding::OneThreadSpng, name), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPicture,
                         ::testing::Values("empty", "text", "header_only", "cut_in_half"));

}  // namespace
