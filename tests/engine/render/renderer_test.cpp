// The renderer: sprites land on the right canvas pixels with their transform,
// opacity, tint, texture rectangle and draw order; fades, overlays, frame
// skipping and large rotated pictures.
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/core/sprite.h"
#include "engine/render/pixel_kernels.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/render_test_util.h"

namespace {

using test::canvasAt;
using test::Rgb;

// Black is also what the canvas shows where nothing was drawn, so expecting kBlack in these tests
// means that no picture covers the point.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

class RendererTest : public test::EngineTest {
  protected:
    // The base class goes first because the tests use its scene. The asset pack must be in place
    // before a picture is loaded by name.
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
        renderer = eng::Renderer::createHeadless(640, 960);
    }
    // The position is the picture's centre. The scene holds the sprite as well, so a test may
    // ignore the returned pointer or keep it to change the sprite between draws.
    std::shared_ptr<eng::Sprite> add(const std::string& image, eng::Vec2 pos, int z = 0) {
        auto s = eng::Sprite::create(image);
        s->setPosition(pos);
        scene->addChild(s, z);
        return s;
    }
    // This calls renderScene directly because drawFrame skips its work on a headless renderer
    // unless setAlwaysDraw is on.
    void draw() { renderer->renderScene(); }
    Rgb at(int x, int y) const { return canvasAt(*renderer, x, y); }

    std::unique_ptr<eng::Renderer> renderer;
};

// Four 16 x 16 quadrants: red top left, green top right, blue bottom left, white
// bottom right (texture rows top down).
std::shared_ptr<eng::Texture> quadrants() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            Rgb c = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
            // Four bytes per texel, rows from the top: x = 16, y = 0 starts at byte 64 and is the
            // first green texel. The bytes are in r, g, b, a order, unlike the canvas words, which
            // keep red above blue.
            uint8_t* p = &rgba[(y * 32 + x) * 4];
            p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b), p[3] = 255;
        }
    }
    return eng::Texture::createFromRgba(32, 32, rgba.data());
}

TEST_F(RendererTest, UprightSpriteCoversItsBoxExactly) {
    add("render/red.png", {100, 100});  // 40 x 40, centred: x and y 80..120
    draw();
    EXPECT_EQ(renderer->canvasWidth(), 640);
    EXPECT_EQ(renderer->canvasHeight(), 960);
    // The covered box is half open: from 100 - 20 = 80 up to and including 119. The points 79 and
    // 120 lie just outside and must stay black, which catches a box shifted or widened by one
    // pixel.
    struct Case {
        int x, y;
        Rgb want;
    } cases[] = {{100, 100, kRed},   {80, 80, kRed},    {119, 119, kRed},  {79, 100, kBlack},
                 {120, 100, kBlack}, {100, 79, kBlack}, {100, 120, kBlack}};
    for (const Case& c : cases) {
        EXPECT_TRUE(test::near(at(c.x, c.y), c.want)) << c.x << "," << c.y << " " << at(c.x, c.y);
    }
}

TEST_F(RendererTest, OpacityTintAndScaleApply) {
    // Over black, a channel ends as texel times tint times opacity, each taken as a fraction of
    // 255: red 255 at opacity 128 gives 128, and blue 255 at opacity 64 gives 64.
    struct Case {
        const char* image;
        uint8_t opacity;
        eng::Color3 tint;
        float scale;
        Rgb want;
    } cases[] = {
        {"render/red.png", 128, {255, 255, 255}, 1, {128, 0, 0}},
        {"render/green.png", 255, {128, 128, 128}, 1, {0, 128, 0}},
        {"render/white.png", 255, {0, 0, 255}, 1, kBlue},               // a white picture
        {"render/white.png", 255, {255, 128, 0}, 2.5f, {255, 128, 0}},  // tinted and scaled
        {"render/blue.png", 64, {255, 255, 255}, 3, {0, 0, 64}},
    };
    for (const Case& c : cases) {
        // The previous case's sprite has to go, or it would show through a faded picture or around
        // a smaller one.
        scene->removeAllChildren();
        auto s = add(c.image, {320, 480});
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        s->setScale(c.scale);
        draw();
        EXPECT_TRUE(test::near(at(320, 480), c.want, 2)) << c.image << " got " << at(320, 480);
        // The scaled box: half the picture's width times the scale from the centre.
        int half = static_cast<int>(s->contentSize().width * c.scale / 2);
        // contentSize leaves the scale out, so it is applied here: the white picture, 64 wide at
        // scale 2.5, has half = 80. The probes at 402 and 398 sit two pixels either side of the
        // edge, clear of any blending on it.
        EXPECT_TRUE(test::near(at(320 + half + 2, 480), kBlack)) << c.image;
        EXPECT_FALSE(test::near(at(320 + half - 2, 480), kBlack)) << c.image;
    }
}

TEST_F(RendererTest, RotationTurnsClockwise) {
    // 60 x 30 turned a quarter clockwise: 30 wide and 60 tall.
    auto s = add("render/green.png", {300, 300});
    s->setRotation(90);
    draw();
    // Before the turn the picture reaches 15 points up and 30 sideways, afterwards 30 up and 15
    // sideways. A probe 25 points away therefore swaps its answer on both axes if the rotation is
    // not applied.
    EXPECT_TRUE(test::near(at(300, 325), kGreen, 8)) << at(300, 325);
    EXPECT_TRUE(test::near(at(325, 300), kBlack, 8)) << at(325, 300);
}

TEST_F(RendererTest, TextureRectangleAndFlipsPickTheRightTexels) {
    auto tex = quadrants();
    auto full = eng::Sprite::createWithTexture(tex);
    full->setPosition(100, 100);  // texture top left = design top left of the box
    scene->addChild(full);
    auto part = eng::Sprite::createWithTexture(tex);
    // The rectangle is measured from the texture's top left corner, so x = 16, y = 0 is the top
    // right quadrant. It also sets the sprite's size, which makes the box 16 wide, from 192 to
    // 207.
    part->setTextureRect(eng::Rect(16, 0, 16, 16));  // the green quadrant
    part->setPosition(200, 100);
    scene->addChild(part);
    auto flipped = eng::Sprite::createWithTexture(tex);
    flipped->setFlippedX(true);
    flipped->setPosition(300, 100);
    scene->addChild(flipped);
    draw();
    EXPECT_EQ(part->contentSize(), (eng::Size{16, 16}));
    // The 32 x 32 box spans 84 to 115 on both axes, and each probe is the middle of one quadrant.
    // Canvas y runs up while texture rows run down, so red is found at the higher y.
    EXPECT_TRUE(test::near(at(92, 108), kRed));
    EXPECT_TRUE(test::near(at(108, 108), kGreen));
    EXPECT_TRUE(test::near(at(92, 92), kBlue));
    EXPECT_TRUE(test::near(at(108, 92), kWhite));
    // Only the rectangle is drawn, no neighbouring texel at its edge.
    for (int x = 192; x < 208; ++x) {
        EXPECT_TRUE(test::near(at(x, 100), kGreen)) << x << " " << at(x, 100);
    }
    EXPECT_TRUE(test::near(at(191, 100), kBlack));
    // The flip mirrors columns only: green moves to the left half and red to the right, both still
    // in the upper half.
    EXPECT_TRUE(test::near(at(292, 108), kGreen));
    EXPECT_TRUE(test::near(at(308, 108), kRed));
}

TEST_F(RendererTest, DrawOrderAndVisibility) {
    // Despite its name this sprite is drawn last at first, since its local z of 2 is above the
    // other's 1.
    auto below = add("render/red.png", {200, 200}, 2);
    auto above = add("render/blue.png", {200, 200}, 1);
    draw();
    EXPECT_TRUE(test::near(at(200, 200), kRed)) << "higher local z is drawn later";
    below->setVisible(false);
    draw();
    EXPECT_TRUE(test::near(at(200, 200), kBlue));
    // The local z values stay as they were, so blue can only come out on top through the global
    // order.
    above->setGlobalZOrder(5);
    below->setVisible(true);
    draw();
    EXPECT_TRUE(test::near(at(200, 200), kBlue)) << "global z comes first";
}

TEST_F(RendererTest, ParentTransformOpacityAndTintCascade) {
    auto parent = eng::Node::create();
    parent->setPosition(400, 400);
    parent->setScale(2);
    parent->setOpacity(128);
    parent->setColor({255, 0, 255});
    scene->addChild(parent);
    auto child = eng::Sprite::create("render/white.png");
    // The offset is in the parent's coordinates, so the parent's scale doubles it. The child has
    // no tint or opacity set here; the purple at half strength comes from the parent.
    child->setPosition(10, 0);
    parent->addChild(child);
    draw();
    // The child's centre: 400 + 2 * 10; its box 128 wide.
    EXPECT_TRUE(test::near(at(420, 400), {128, 0, 128}, 2)) << at(420, 400);
    EXPECT_TRUE(test::near(at(420 + 62, 400), {128, 0, 128}, 2));
    EXPECT_TRUE(test::near(at(420 + 66, 400), kBlack));
}

TEST_F(RendererTest, LargeRotatedTintedPicturesDrawSafely) {
    // Pictures whose size times the covered area once overflowed SDL's software
    // triangle path; here they go through the same compositing as any other.
    auto big = add("render/big.png", {320, 480});
    big->setRotation(30);
    big->setColor({200, 100, 50});
    big->setOpacity(200);
    auto wide = add("render/wide.png", {320, 150});
    wide->setRotation(-30);
    wide->setScale(1.2f);
    wide->setColor({255, 128, 128});
    draw();
    // 250 points up the picture's own y axis, turned 30 degrees clockwise.
    int x = 320 + 125, y = 480 + 216;
    // Each product is texel, tint, then opacity, with the division truncating at every step: 51 *
    // 200 / 255 = 40, then 40 * 200 / 255 = 31. The tint was picked so that all three channels end
    // at 31.
    Rgb want{51 * 200 / 255 * 200 / 255, 102 * 100 / 255 * 200 / 255, 204 * 50 / 255 * 200 / 255};
    // The probe offset comes from 250 * sin 30 = 125 across and 250 * cos 30 = 216 up. A turn in
    // the wrong direction would put this texel on the other side of the centre.
    EXPECT_TRUE(test::near(at(x, y), want, 3)) << at(x, y);
    EXPECT_TRUE(test::near(at(5, 955), kBlack));
    // A rotation of -30 raises the right end. The point 300 across and 173 up lies on the bar's
    // long axis, about 346 points from its centre.
    EXPECT_FALSE(test::near(at(320 + 300, 150 + 173), kBlack)) << "the wide bar's far end";
}

TEST_F(RendererTest, KeptCopiesDrawTheSameAsTheFirstFrame) {
    // Still pictures are drawn from copies kept from earlier frames; what they show
    // must not change, and a picture that moves or turns must not show its old copy.
    // On every build of the pixel kernels (the copies' over step has its own), and
    // every frame drawn in full: a frame like the last would be left standing.
    renderer->setFrameReuse(false);
    struct Look {
        eng::Vec2 place;
        float rotation, scale;
        uint8_t opacity;
        eng::Color3 tint;
    } looks[] = {{{80.5f, 300.25f}, 0, 1.7f, 255, {255, 255, 255}},
                 {{200.5f, 300.25f}, 0, 0.6f, 128, {255, 255, 255}},
                 {{320.5f, 300.25f}, 33, 1.0f, 255, {255, 255, 255}},
                 {{440.5f, 300.25f}, -70, 1.3f, 200, {255, 128, 0}},
                 {{560.5f, 300.25f}, 0, 1.0f, 255, {0, 255, 255}},
                 // Scaled pictures cut by the canvas's edges, one at less than half its size.
                 {{-20.5f, 700}, 0, 1.45f, 210, {255, 255, 255}},
                 {{630, 955.5f}, 0, 0.37f, 210, {255, 255, 255}},
                 {{400, 3}, 0, 2.1f, 210, {255, 255, 255}},
                 // Upright tinted pictures at several sizes (at its own size too), some
                 // faded, some cut by the canvas's edges.
                 {{80.5f, 550.25f}, 0, 0.45f, 255, {255, 128, 0}},
                 {{200.5f, 550.25f}, 0, 1.0f, 180, {0, 255, 128}},
                 {{330.25f, 560.75f}, 0, 1.6f, 255, {90, 200, 255}},
                 {{-15.5f, 480}, 0, 1.8f, 255, {200, 0, 255}},
                 {{635, 600}, 0, 0.3f, 140, {255, 255, 0}},
                 {{500, 958}, 0, 2.3f, 230, {0, 0, 0}}};
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
    for (const Look& look : looks) {
        auto s = add("render/sprite.png", {});
        s->setScale(look.scale);
        s->setOpacity(look.opacity);
        s->setColor(look.tint);
        sprites.push_back(s);
    }
    for (eng::KernelPath path : eng::availableKernelPaths()) {
        SCOPED_TRACE(eng::kernelPathName(path));
        ASSERT_TRUE(eng::useKernelPath(path));
        renderer->clearCaches();
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setPosition(looks[i].place);
            sprites[i]->setRotation(looks[i].rotation);
        }
        draw();
        std::vector<uint32_t> first(renderer->canvasPixels(), renderer->canvasPixels() + 640 * 960);
        for (int k = 0; k < 3; ++k) {
            draw();
            EXPECT_TRUE(std::equal(first.begin(), first.end(), renderer->canvasPixels()))
                << "frame " << k + 2;
        }
        // Moved by whole points and turned: the same as drawing them there afresh.
        for (auto& s : sprites) s->setPosition(s->position() + eng::Vec2{3, -2});
        sprites[2]->setRotation(40);
        draw();
        draw();
        std::vector<uint32_t> moved(renderer->canvasPixels(), renderer->canvasPixels() + 640 * 960);
        auto fresh = eng::Renderer::createHeadless(640, 960);
        fresh->renderScene();
        EXPECT_TRUE(std::equal(moved.begin(), moved.end(), fresh->canvasPixels()));
        EXPECT_FALSE(std::equal(moved.begin(), moved.end(), first.begin()));
    }
    eng::useBestKernelPath();
}

TEST_F(RendererTest, EveryKernelBuildGivesTheSamePixels) {
    // Turned, tinted and faded pictures: drawn through every build of the pixel
    // kernels this processor runs, compared with the scalar one.
    for (int i = 0; i < 12; ++i) {
        auto s = add(i % 2 ? "render/sprite.png" : "render/big.png",
                     {40.0f + 53.3f * i, 100.0f + 71.7f * i});
        s->setRotation(17.0f * i);
        s->setScale(0.3f + 0.1f * i);
        s->setOpacity(static_cast<uint8_t>(120 + 11 * i));
        s->setColor({255, static_cast<uint8_t>(20 * i), 200});
    }
    auto draws = [&](eng::KernelPath path) {
        eng::useKernelPath(path);
        // The caches are emptied after the path is switched and before drawing, so no picture made
        // by another kernel build gets into the frame.
        renderer->clearCaches();
        draw();
        return std::vector<uint32_t>(renderer->canvasPixels(),
                                     renderer->canvasPixels() + 640 * 960);
    };
    auto scalar = draws(eng::KernelPath::Scalar);
    for (eng::KernelPath path : eng::availableKernelPaths()) {
        EXPECT_TRUE(draws(path) == scalar) << eng::kernelPathName(path);
    }
    eng::useBestKernelPath();
}

TEST_F(RendererTest, FadeBlacknessDimsTheScene) {
    add("render/white.png", {320, 480});
    auto next = eng::Scene::create();
    auto s = eng::Sprite::create("render/white.png");
    // Both scenes show the same white picture at the same place, so the expected colour depends on
    // the blackness alone, whichever scene is on screen.
    s->setPosition(320, 480);
    next->addChild(s);
    eng::director().replaceSceneWithFade(next, 1.0);
    frames(7);
    float black = eng::director().fadeBlackness();
    // Near 0 or 1 the centre would be plain white or black and prove nothing about dimming, so the
    // fade must be well under way. At 0.5 the expected grey is 255 * 0.5, cut to 127.
    ASSERT_GT(black, 0.2f);
    ASSERT_LT(black, 0.8f);
    draw();
    int v = static_cast<int>(255 * (1 - black));
    EXPECT_TRUE(test::near(at(320, 480), {v, v, v}, 2)) << at(320, 480) << " want " << v;
}

TEST_F(RendererTest, OverlaysDrawAfterTheScene) {
    add("render/white.png", {320, 930});
    renderer->addOverlay([](eng::Renderer& r) {
        // The bar hides the part of the white sprite from y = 900 up, so the bright pixels counted
        // there later can only come from the text.
        r.fillRect(eng::Rect(0, 900, 640, 60), {0, 0, 0, 255});
        r.fillRect(eng::Rect(0, 0, 100, 50), {255, 0, 0, 128});
        r.drawText("Ad", eng::Rect(0, 900, 640, 60), {255, 255, 255, 255}, 30);
        auto blue = eng::Texture::createSolid(8, 8, {0, 0, 255, 255});
        r.drawTexture(*blue, eng::Rect(500, 100, 80, 40), 0.5f);
        // A diamond: a square of 60 turned 45 degrees about (300, 300).
        eng::Affine turn{0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f, 300, 300};
        r.fillQuad(turn, eng::Rect(-30, -30, 60, 60), {0, 255, 0, 255});
    });
    draw();
    EXPECT_TRUE(test::near(at(540, 120), {0, 0, 128}, 2)) << "stretched and faded";
    EXPECT_TRUE(test::near(at(300, 300), kGreen));
    // The turned square's corners lie 30 * 1.414 = 42 points from its centre, so 38 straight up is
    // inside. The point 28 across and 28 up would be inside an unturned square but is outside the
    // diamond.
    EXPECT_TRUE(test::near(at(300, 338), kGreen, 8)) << "a corner points up";
    EXPECT_TRUE(test::near(at(328, 328), kBlack, 8)) << "the square's corner is cut off";
    EXPECT_TRUE(test::near(at(10, 910), kBlack));
    EXPECT_TRUE(test::near(at(50, 25), {128, 0, 0}, 2));
    int lit = 0;
    for (int x = 280; x < 360; ++x) {
        for (int y = 900; y < 960; ++y) lit += at(x, y).r > 128;
    }
    EXPECT_GT(lit, 50) << "the overlay text";
}

TEST_F(RendererTest, HeadlessSkipsFramesNobodyLooksAt) {
    // The counter must stay at 0 here: a headless renderer skips the frame until it is told to
    // draw regardless.
    renderer->drawFrame();
    EXPECT_EQ(renderer->framesDrawn(), 0u);
    renderer->setAlwaysDraw(true);
    renderer->drawFrame();
    EXPECT_EQ(renderer->framesDrawn(), 1u);
}

TEST_F(RendererTest, ScreenshotIsFreshAtWindowSize) {
    auto s = add("render/red.png", {320, 480});
    // The window halves the 640-point width and quarters the 960-point height, so horizontal
    // distances in the file are half those on the canvas.
    renderer->setWindowSize(320, 240);
    std::string path = std::string(VOYAGE_BINARY_DIR) + "/render_test_screenshot.png";
    s->setScale(4);  // changed after any earlier frame: the screenshot draws anew
    ASSERT_TRUE(renderer->saveScreenshot(path));
    test::Png png(path);
    // This has to be an ASSERT because Png::at reads the surface without checking that one was
    // loaded.
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 320);
    EXPECT_EQ(png.height(), 240);
    EXPECT_TRUE(test::near(png.at(160, 120), kRed));
    // 160 points wide = 80 window pixels: the edge at 160 +- 40.
    EXPECT_TRUE(test::near(png.at(160 + 37, 120), kRed));
    EXPECT_TRUE(test::near(png.at(160 + 43, 120), kBlack));
    // A folder that does not exist makes the write fail, and the caller must learn of it from the
    // return value.
    EXPECT_FALSE(renderer->saveScreenshot("/nonexistent-dir/shot.png"));
}

}  // namespace
