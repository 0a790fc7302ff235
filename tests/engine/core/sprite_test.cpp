// Sprites: images, sheet frames, textures and texture rectangles, and what the
// content size does with each; the texture and frame caches behind them.
#include "engine/core/sprite.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/render_test_util.h"

namespace {

// Each test makes sprites from the asset pack and checks how the content size, texture rectangle
// and frame move together when one of them is set. Textures and sheet frames come from shared
// caches, so equal pointers show that a picture was loaded once. Nothing is drawn here.
class SpriteTest : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
    }
};

TEST_F(SpriteTest, ImageGivesItsSizeAndAMissingOneAnEmptySprite) {
    auto s = eng::Sprite::create("render/green.png");
    ASSERT_TRUE(s->texture());
    EXPECT_EQ(s->contentSize(), (eng::Size{60, 30}));
    EXPECT_EQ(s->textureRect(), eng::Rect(0, 0, 60, 30));
    EXPECT_EQ(s->anchorPoint(), (eng::Vec2{0.5f, 0.5f}));

    // Each way of creating a sprite returns an object even without a picture, so callers test
    // texture(), not the sprite.
    for (auto empty : {eng::Sprite::create("render/missing.png"),
                       eng::Sprite::createWithSpriteFrameName("noSuchFrame.png"),
                       eng::Sprite::createWithTexture(nullptr)}) {
        ASSERT_TRUE(empty);
        EXPECT_FALSE(empty->texture());
        EXPECT_EQ(empty->contentSize(), (eng::Size{0, 0}));
    }
}

TEST_F(SpriteTest, SetTextureKeepsTheSizeAndShowsTheWholeNewPicture) {
    auto s = eng::Sprite::create("render/green.png");
    auto red = eng::textureCache().load("render/red.png");
    // Only the rectangle follows the new texture, from 60 x 30 to 40 x 40. The content size stays
    // until it is set by hand, as below.
    s->setTexture(red);
    EXPECT_EQ(s->texture(), red);
    EXPECT_EQ(s->contentSize(), (eng::Size{60, 30})) << "the caller sets the size";
    EXPECT_EQ(s->textureRect(), eng::Rect(0, 0, 40, 40));
    s->setContentSize(red->size());
    EXPECT_EQ(s->contentSize(), (eng::Size{40, 40}));
}

TEST_F(SpriteTest, TextureRectSetsTheSize) {
    auto s = eng::Sprite::create("render/big.png");
    // Unlike setTexture, this changes the content size too, to the rectangle's 100 x 50.
    s->setTextureRect(eng::Rect(10, 20, 100, 50));
    EXPECT_EQ(s->textureRect(), eng::Rect(10, 20, 100, 50));
    EXPECT_EQ(s->contentSize(), (eng::Size{100, 50}));
    EXPECT_EQ(s->boundingBox().size, (eng::Size{100, 50}));
}

TEST_F(SpriteTest, SheetFramesByName) {
    // Frames are found by name alone, so the sheet has to be added before any lookup or
    // createWithSpriteFrameName.
    ASSERT_TRUE(eng::spriteFrameCache().addSheet("render/testSheet.plist"));
    auto left = eng::spriteFrameCache().find("left.png");
    auto right = eng::spriteFrameCache().find("right.png");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(right->rect(), eng::Rect(32, 0, 32, 16));
    EXPECT_EQ(left->texture(), eng::textureCache().load("render/sheet.png")) << "one texture";
    // Frames outside the picture or without a size are skipped, the rest load.
    EXPECT_FALSE(eng::spriteFrameCache().find("tooWide.png"));
    EXPECT_FALSE(eng::spriteFrameCache().find("noSize.png"));

    auto s = eng::Sprite::createWithSpriteFrameName("right.png");
    EXPECT_EQ(s->contentSize(), (eng::Size{32, 16}));
    EXPECT_EQ(s->spriteFrame(), right);
    EXPECT_TRUE(s->isFrameDisplayed(*right));
    // Setting a frame takes the size along: 32 x 16 becomes 32 x 32.
    s->setSpriteFrame(left);
    EXPECT_EQ(s->contentSize(), (eng::Size{32, 32}));
    EXPECT_FALSE(s->isFrameDisplayed(*right));

    // Empties the cache's names only; frames still held by a sprite or by a pointer such as `left`
    // live on.
    eng::spriteFrameCache().removeAll();
    EXPECT_FALSE(eng::spriteFrameCache().find("left.png"));
    EXPECT_EQ(s->spriteFrame(), left) << "a sprite keeps its frame";
}

}  // namespace
