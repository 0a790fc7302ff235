// The texture cache: one texture per path, dropping the unused ones or all.
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include "engine/core/sprite.h"
#include "tests/support/render_test_util.h"

namespace {

class TextureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { test::useAssetPack(); }
};

TEST_F(TextureCacheTest, TextureCacheLoadsOnceAndDropsWhatNobodyUses) {
    auto& cache = eng::textureCache();
    auto a = cache.load("render/red.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.load("render/red.png"), a);
    EXPECT_FALSE(cache.load("render/missing.png"));
    {
        auto held = eng::Sprite::create("render/blue.png");
        (void)cache.load("render/green.png");  // cached, held by nothing
        a.reset();
        cache.removeUnused();
        EXPECT_TRUE(cache.contains("render/blue.png")) << "a sprite uses it";
        EXPECT_FALSE(cache.contains("render/red.png"));
        EXPECT_FALSE(cache.contains("render/green.png"));
    }
    cache.removeUnused();
    EXPECT_EQ(cache.size(), 0u);
    auto b = cache.load("render/red.png");
    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_NE(cache.load("render/red.png"), b) << "loaded anew after removeAll";
}

// What the cache starts decoding ahead: only what a load would decode (not a loaded
// picture, not one kept across scenes, not a missing file), each once; and what it
// noted of the loads, for a scene's next set-up.
TEST_F(TextureCacheTest, PrefetchStartsOnlyWhatALoadWouldDecode) {
    auto& cache = eng::textureCache();
    cache.removeAll();
    (void)cache.takeLoadsNoted();
    auto kept = cache.load("render/red.png", eng::PictureUse{{}, true});
    auto loaded = cache.load("render/green.png");
    ASSERT_TRUE(kept && loaded);
    cache.removeAll();
    loaded = cache.load("render/green.png");
    cache.prefetch({"render/red.png", "render/green.png", "render/blue.png", "render/blue.png",
                    "render/missing.png", ""});
    EXPECT_FALSE(cache.onTheWay("render/red.png")) << "kept across scenes";
    EXPECT_FALSE(cache.onTheWay("render/green.png")) << "loaded";
    EXPECT_TRUE(cache.onTheWay("render/blue.png"));
    EXPECT_FALSE(cache.onTheWay("render/missing.png"));
    EXPECT_EQ(cache.load("render/red.png", eng::PictureUse{{}, true}), kept);
    EXPECT_TRUE(cache.load("render/blue.png"));
    EXPECT_FALSE(cache.onTheWay("render/blue.png"));
    // Not the one loaded for a use of its own: its bound is checked before it is read.
    EXPECT_EQ(
        cache.takeLoadsNoted(),
        (std::vector<std::string>{"render/green.png", "render/green.png", "render/blue.png"}));
    cache.remove("render/red.png");
    cache.removeAll();
}

}  // namespace
