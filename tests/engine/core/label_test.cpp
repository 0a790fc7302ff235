// Labels: the content size follows the text (or the fixed dimensions), the text
// is redrawn when it changes, and a missing font is harmless.
#include "engine/core/label.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/font_cache.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/render_test_util.h"

namespace {

// The tests make labels from one font, change one property at a time and compare the content size,
// the texture or the drawn pixels with what they were before. Sizes are mostly held against an
// earlier measurement instead of fixed glyph metrics. Only tests that draw need a renderer, and
// they add the label to the fixture's `scene` first, since that is what renderScene draws.
constexpr const char* kFont = "coins/fonts/ARLRDBD_0.TTF";

class LabelTest : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
    }
};

TEST_F(LabelTest, SizeFollowsTheText) {
    auto label = eng::Label::create("20", kFont, 18);
    ASSERT_TRUE(label->hasFont());
    // A copy, so it stays the two-digit yardstick while the label changes below.
    eng::Size two = label->contentSize();
    EXPECT_GT(two.width, 10);
    EXPECT_GT(two.height, 15);
    EXPECT_LT(two.height, 30);
    EXPECT_EQ(label->anchorPoint(), (eng::Vec2{0.5f, 0.5f}));

    label->setString("2000");
    EXPECT_EQ(label->string(), "2000");
    // The slack is 3 either way: had "20" measured 22 wide, 41 to 47 would pass.
    EXPECT_NEAR(label->contentSize().width, two.width * 2, 3) << "twice the digits";
    EXPECT_EQ(label->contentSize().height, two.height);

    label->setString("20\n20");
    EXPECT_NEAR(label->contentSize().height, two.height * 2, 3);

    label->setFontSize(36);
    // The text is still "20\n20" here, but its widest line is "20", so the first width remains a
    // fair measure for the doubled font size.
    EXPECT_GT(label->contentSize().width, two.width * 1.7f);

    label->setString("");
    // Empty text leaves no texture at all, so code that reads textTexture() must expect null.
    EXPECT_EQ(label->contentSize().width, 0);
    EXPECT_FALSE(label->textTexture());
}

TEST_F(LabelTest, DimensionsFixTheSizeAndWrap) {
    auto label = eng::Label::create("one two three four five six", kFont, 20);
    float oneLine = label->contentSize().height;
    // A height of 0 leaves the height to the text; only the width is fixed.
    label->setDimensions({120, 0});
    EXPECT_EQ(label->contentSize().width, 120);
    EXPECT_GT(label->contentSize().height, oneLine * 2) << "wrapped at the width";
    // With both given, the box is the size, however much room the text takes.
    label->setDimensions({300, 200});
    EXPECT_EQ(label->contentSize(), (eng::Size{300, 200}));
}

TEST_F(LabelTest, DrawsInTheTextColourAtItsAlignment) {
    auto renderer = eng::Renderer::createHeadless(640, 960);
    auto label = eng::Label::create("IIII", kFont, 40);
    label->setTextColor({255, 0, 0, 255});
    label->setDimensions({400, 100});
    label->setPosition(320, 480);  // box x 120..520, y 430..530
    scene->addChild(label);
    // Counts the columns of x0..x1-1 holding at least one strongly red pixel; the break keeps a
    // column from counting twice. Dim, blended glyph edges may fall under the threshold.
    auto litColumns = [&](int x0, int x1) {
        int lit = 0;
        for (int x = x0; x < x1; ++x) {
            for (int y = 430; y < 530; ++y) {
                test::Rgb c = test::canvasAt(*renderer, x, y);
                if (c.r > 200 && c.g < 40) {
                    ++lit;
                    break;
                }
            }
        }
        return lit;
    };
    struct Case {
        eng::TextHAlign align;
        int left, middle, right;  // whether columns in each third are lit
    } cases[] = {{eng::TextHAlign::Left, 1, 0, 0},
                 {eng::TextHAlign::Center, 0, 1, 0},
                 {eng::TextHAlign::Right, 0, 0, 1}};
    // The box's 400 columns are split at 253 and 386. "IIII" must stay narrower than a third, or
    // the centred text would spill into its neighbours. The same label goes through all three
    // cases, so a drawing left over from the previous alignment would fail the zeros.
    for (const Case& c : cases) {
        label->setHorizontalAlignment(c.align);
        renderer->renderScene();
        EXPECT_EQ(litColumns(120, 253) > 0, c.left == 1);
        EXPECT_EQ(litColumns(253, 386) > 0, c.middle == 1);
        EXPECT_EQ(litColumns(386, 520) > 0, c.right == 1);
    }
    // Nothing outside the box.
    EXPECT_EQ(litColumns(0, 118), 0);
}

// A drawing of text is kept for the next label of the same text (every set-up makes the
// same labels again): the same pixels whatever was drawn between, and a change of wrap
// width, alignment or size is a drawing of its own.
TEST_F(LabelTest, TheSameTextIsDrawnOnceAndTheSame) {
    // Copies the pixels, so they can be compared after the label has moved on to another texture.
    // The label must have a texture, as the pointer is dereferenced unchecked.
    auto pixelsOf = [](const eng::Label& label) {
        const auto& t = *label.textTexture();
        return std::vector<uint32_t>(t.pixels(),
                                     t.pixels() + static_cast<size_t>(t.width()) * t.height());
    };
    auto first = eng::Label::create("one two three four", kFont, 20);
    const auto drawn = pixelsOf(*first);
    first->setDimensions({90, 0});  // wrapped: another drawing
    auto second = eng::Label::create("one two three four", kFont, 20);
    // Compares the texture pointers: the two labels share one texture, not just equal pixels.
    EXPECT_EQ(second->textTexture(),
              eng::Label::create("one two three four", kFont, 20)->textTexture());
    EXPECT_EQ(pixelsOf(*second), drawn);
    EXPECT_NE(first->textTexture(), second->textTexture());
    EXPECT_NE(pixelsOf(*first), drawn);
    EXPECT_NE(eng::Label::create("one two three four", kFont, 24)->textTexture(),
              second->textTexture());
    // Closing the fonts also ends the sharing of kept drawings. `second` still has its old
    // texture, so the next label must get a different one with equal pixels.
    eng::closeAllFonts();
    auto afterClose = eng::Label::create("one two three four", kFont, 20);
    EXPECT_NE(afterClose->textTexture(), second->textTexture());
    EXPECT_EQ(pixelsOf(*afterClose), drawn);
}

TEST_F(LabelTest, MissingFontKeepsTheTextAndDrawsNothing) {
    auto label = eng::Label::create("hello", "fonts/missing.ttf", 18);
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->contentSize(), (eng::Size{0, 0}));
    label->setString("again");
    EXPECT_EQ(label->string(), "again");
    auto renderer = eng::Renderer::createHeadless(640, 960);
    scene->addChild(label);
    // There is nothing to compare: the test passes if drawing a label without a texture does no
    // harm.
    renderer->renderScene();
}

}  // namespace
