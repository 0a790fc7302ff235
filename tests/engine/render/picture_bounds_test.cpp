// Pictures with a place of their own: a bound refused before any decoding, a file our
// reader finds damaged never handed on to the general decoder, and a picture every scene
// shows decoded once while its file stays the same.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/trace.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/png_decode.h"
#include "engine/render/texture.h"
#include "tests/support/render_test_util.h"

namespace {

namespace fs = std::filesystem;

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
void putChunk(std::string& out, const char* type, const std::string& data, bool badCrc = false) {
    const std::string body = std::string(type, 4) + data;
    out += be32(static_cast<uint32_t>(data.size())) + body +
           be32(libdeflate_crc32(0, body.data(), body.size()) ^ (badCrc ? 1u : 0u));
}

struct Damage {
    int extraRows = 0;        // rows past the header's height in the stream
    int filter = 0;           // the filter byte of every row (5 and up are unknown)
    bool badDataCrc = false;  // the data chunk's checksum off by one bit
};

// An 8-bit RGBA PNG of one colour, w x h as its header says, damaged as asked.
std::string makePng(uint32_t w, uint32_t h, Damage damage = {}) {
    std::string row(1 + size_t{w} * 4, '\x40');
    row[0] = static_cast<char>(damage.filter);
    std::string raw;
    for (uint32_t y = 0; y < h + static_cast<uint32_t>(damage.extraRows); ++y) raw += row;
    libdeflate_compressor* packer = libdeflate_alloc_compressor(6);
    std::string z(libdeflate_zlib_compress_bound(packer, raw.size()), '\0');
    z.resize(libdeflate_zlib_compress(packer, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(packer);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5));
    putChunk(png, "IDAT", z, damage.badDataCrc);
    putChunk(png, "IEND", "");
    return png;
}

class PictureBounds : public ::testing::Test {
  protected:
    void SetUp() override {
        test::useAssetPack();
        dir_ = fs::temp_directory_path() / ("voyage-bounds-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            for (const auto& f : fields) {
                if (kind == "log" && std::holds_alternative<std::string>(f.value))
                    logs += std::get<std::string>(f.value) + "\n";
            }
        });
    }
    void TearDown() override {
        eng::setTraceSink(nullptr);
        eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
        eng::textureCache().removeAll();
        for (const auto& entry : fs::directory_iterator(dir_)) {
            eng::textureCache().remove(entry.path().string());
        }
        fs::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
    std::string logs;
};

const eng::PictureUse kSheet{{"exit tile sheet", 1600, 1600}, true};

TEST_F(PictureBounds, APictureOverItsBoundIsRefusedBeforeDecoding) {
    const std::string wide = write("wide.png", makePng(2000, 8));
    EXPECT_FALSE(eng::textureCache().load(wide, kSheet));
    EXPECT_NE(logs.find("PNG picture of 2000 x 8 pixels is over the 1600 x 1600 limit of the "
                        "exit tile sheet"),
              std::string::npos)
        << logs;
    EXPECT_TRUE(eng::textureCache().load(wide)) << "within the general limits";

    // Only the header is read: what follows it is never looked at.
    logs.clear();
    const std::string claim = write("claim.png", makePng(4096, 4096).substr(0, 33) + "junk");
    EXPECT_FALSE(eng::textureCache().load(claim, kSheet));
    EXPECT_NE(logs.find("4096 x 4096 pixels is over the 1600 x 1600 limit"), std::string::npos)
        << logs;
    EXPECT_TRUE(eng::textureCache().load(write("fits.png", makePng(1600, 4)), kSheet));
}

// The general decoder decodes what it can of a file whose stream runs past its header
// (a 478 KB file kept it busy for seconds and took hundreds of megabytes); our reader's
// verdict stands on every way in.
TEST_F(PictureBounds, AFileOurReaderFindsDamagedNeverReachesTheGeneralDecoder) {
    struct Case {
        const char* name;
        Damage damage;
        const char* why;
    } cases[] = {
        {"inflates_past_its_header", {.extraRows = 500}, "does not inflate to its header's size"},
        {"unknown_row_filter", {.filter = 7}, "unknown filter"},
        {"data_checksum_wrong", {.badDataCrc = true}, "checksum is wrong"},
    };
    for (const auto& c : cases) {
        const std::string path = write(std::string(c.name) + ".png", makePng(64, 64, c.damage));
        std::string refusal;
        EXPECT_FALSE(eng::decodePngDeflate(path, &refusal)) << c.name;
        EXPECT_NE(refusal.find(c.why), std::string::npos) << c.name << ": " << refusal;
        for (auto way : {eng::PictureDecoding::Pooled, eng::PictureDecoding::OneThreadFast}) {
            logs.clear();
            eng::textureCache().removeAll();
            eng::textureCache().setDecoding(way);
            eng::textureCache().prefetch({path});
            EXPECT_FALSE(eng::textureCache().load(path)) << c.name;
            eng::textureCache().dropPrefetched();
            EXPECT_NE(logs.find(c.why), std::string::npos) << c.name << ": " << logs;
        }
    }
    // What the general decoder alone makes of the first: a picture, from damaged data.
    std::string why;
    EXPECT_TRUE(eng::decodePngFile((dir_ / "inflates_past_its_header.png").string(), &why)) << why;
}

TEST_F(PictureBounds, APictureEverySceneShowsStaysDecodedUntilItsFileChanges) {
    const std::string path = write("exitImage.png", makePng(400, 400));
    auto first = eng::textureCache().load(path, kSheet);
    ASSERT_TRUE(first);
    const uint64_t id = first->id();
    first.reset();
    eng::textureCache().removeAll();  // a scene's set-up
    eng::textureCache().removeUnused();
    auto again = eng::textureCache().load(path, kSheet);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id(), id) << "decoded once, not once a scene";

    // Rewritten (a later download): the new file is decoded.
    fs::remove(path);
    write("exitImage.png", makePng(200, 200));
    eng::textureCache().removeAll();
    auto fresh = eng::textureCache().load(path, kSheet);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->id(), id);
    EXPECT_EQ(fresh->width(), 200);

    // A plain use is not kept.
    const std::string plain = write("plain.png", makePng(10, 10));
    const uint64_t plainId = eng::textureCache().load(plain)->id();
    eng::textureCache().removeAll();
    EXPECT_NE(eng::textureCache().load(plain)->id(), plainId);
}

}  // namespace
