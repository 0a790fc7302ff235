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

}  // namespace
