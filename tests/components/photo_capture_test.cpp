// The camera on the grid test layer: hidden and restored nodes, the save request,
// the flash and preview times, the preview's size, a press while the preview runs,
// the closed grid afterwards and a second capture's own picture.
#include "components/photo_capture.h"

#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/render/capture.h"
#include "tests/components/grid_test_layer.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {

using test::GridTestLayer;

class PhotoCaptureTest : public test::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        eng::clearCaptures();
        eng::application().setWritableDirectory(dir.path());
    }
    void TearDown() override {
        eng::clearCaptures();
        MenuTest::TearDown();
    }
    void startLayer() {
        layer = start<GridTestLayer>();
        ASSERT_TRUE(layer);
        frames(1);
    }
    // A pick shows the camera: open category 0 and take its first item.
    void pickAnItem() {
        tap(centreOf(layer->grid.button(0)));
        tap(centreOf(layer->grid.thumbnail(0, 0, 0)));
        ASSERT_TRUE(layer->camera->isVisible());
    }
    // Presses the camera and runs frames until the capture's callback has run; the
    // frames after that are counted from the callback.
    void photograph() {
        size_t before = saves();
        tap(GridTestLayer::kCameraAt);
        for (int i = 0; i < 5 && saves() == before; ++i) frames(1);
        ASSERT_EQ(saves(), before + 1) << "the capture never called back";
    }
    size_t saves() const {
        size_t n = 0;
        for (const auto& s : sent) n += s.find("\"savePhoto\"") != std::string::npos;
        return n;
    }

    platform_test::ScratchDir dir;
    GridTestLayer* layer = nullptr;
};

TEST_F(PhotoCaptureTest, HidesTheFrameForTheShotAndRestoresAllButTheGridPanel) {
    startLayer();
    pickAnItem();
    tap(centreOf(layer->grid.button(1)));  // the panel is open when the photo is taken
    ASSERT_TRUE(layer->grid.gridPanel()->isVisible());
    tap(GridTestLayer::kCameraAt);
    EXPECT_FALSE(layer->camera->isEnabled());
    EXPECT_EQ(effectCount("sounds/camera.mp3"), 1);
    for (eng::Node* n : {static_cast<eng::Node*>(layer->menu), layer->grid.gridPanel(),
                         layer->grid.categoryPanel()}) {
        EXPECT_FALSE(n->isVisible());
    }
    frames(2);
    ASSERT_EQ(saves(), 1u);
    EXPECT_EQ(sent.back(), "{\"calling_method_name\":\"savePhoto\"}");
    EXPECT_TRUE(layer->menu->isVisible());
    EXPECT_TRUE(layer->grid.categoryPanel()->isVisible());
    EXPECT_FALSE(layer->grid.gridPanel()->isVisible()) << "the grid stays closed";

    // The last page's thumbnails keep their flags and their places.
    tap(centreOf(layer->grid.thumbnail(1, 0, 2)));
    EXPECT_EQ(layer->picks.back(), 2);
    EXPECT_EQ(layer->grid.currentCategory(), 1);
}

TEST_F(PhotoCaptureTest, FlashAndPreviewKeepTheirTimes) {
    startLayer();
    pickAnItem();
    photograph();
    ASSERT_TRUE(layer->photo.flash());
    EXPECT_EQ(layer->photo.flash()->opacity(), 200);
    ASSERT_TRUE(layer->photo.preview());
    const eng::Vec2 start = layer->photo.preview()->position();
    EXPECT_EQ(start, (eng::Vec2{320, 480}));

    frames(7);  // 0.23 s
    ASSERT_TRUE(layer->photo.flash());
    EXPECT_LT(layer->photo.flash()->opacity(), 200) << "fading since 0.1 s";
    frames(2);  // 0.3 s
    EXPECT_FALSE(layer->photo.flash()) << "removed at 0.25 s";
    frames(5);  // 0.47 s
    EXPECT_EQ(layer->photo.preview()->position(), start) << "still until 0.5 s";
    frames(23);  // 1.23 s
    EXPECT_FALSE(layer->camera->isEnabled());
    EXPECT_LT(layer->photo.preview()->positionY(), start.y);
    frames(3);  // 1.33 s
    EXPECT_TRUE(layer->camera->isEnabled()) << "usable again at 1.3 s";
    EXPECT_FLOAT_EQ(layer->photo.preview()->scale(), 0.2f);
    EXPECT_LT(layer->photo.preview()->positionY(), 0.0f) << "dropped out through the bottom";
    frames(6);  // 1.53 s
    EXPECT_FALSE(layer->photo.preview()) << "deleted at 1.5 s";
}

struct WindowCase {
    const char* name;
    int width, height;
};

class PhotoPreviewSize : public PhotoCaptureTest,
                         public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PhotoPreviewSize, WithoutABannerHeightThePreviewCoversHalfTheWindow) {
    eng::director().setWindowSize(GetParam().width, GetParam().height);
    startLayer();
    pickAnItem();
    photograph();
    ASSERT_TRUE(layer->photo.preview());
    eng::Rect box = layer->photo.preview()->boundingBox();
    EXPECT_NEAR(box.size.width, 320, 0.5);
    EXPECT_NEAR(box.size.height, 480, 0.5);
    EXPECT_NEAR(box.midX(), 320, 0.5);
    EXPECT_NEAR(box.midY(), 480, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Windows, PhotoPreviewSize,
                         ::testing::Values(WindowCase{"design", 640, 960},
                                           WindowCase{"phone", 720, 1280}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhotoCaptureTest, ASecondPressWhileThePreviewRunsDoesNothing) {
    startLayer();
    pickAnItem();
    photograph();
    frames(30);  // 1 s after the callback
    tap(GridTestLayer::kCameraAt);
    EXPECT_FALSE(layer->photo.onCameraPressed(*layer, layer->camera, layer->camera, {}));
    frames(4);
    EXPECT_EQ(effectCount("sounds/camera.mp3"), 1);
    EXPECT_EQ(saves(), 1u);
    EXPECT_TRUE(layer->menu->isVisible());

    frames(6);  // past 1.3 s: the camera works again
    photograph();
    EXPECT_EQ(effectCount("sounds/camera.mp3"), 2);
}

TEST_F(PhotoCaptureTest, APressAsSoonAsTheCameraWorksLeavesNoPreviewBehind) {
    startLayer();
    pickAnItem();
    photograph();
    frames(40);  // 1.33 s: usable again, the first preview not yet deleted
    ASSERT_TRUE(layer->camera->isEnabled());
    eng::Node* first = layer->photo.preview();
    ASSERT_TRUE(first);
    photograph();  // the press stops the layer's actions, the first deletion among them
    frames(50);
    int previews = 0;
    for (const auto& child : layer->children()) previews += child->localZOrder() == 15;
    EXPECT_EQ(previews, 0);
}

TEST_F(PhotoCaptureTest, AnInvisibleCameraDoesNothing) {
    startLayer();
    ASSERT_FALSE(layer->camera->isVisible());
    EXPECT_FALSE(layer->photo.onCameraPressed(*layer, layer->camera, layer->camera, {}));
    EXPECT_TRUE(layer->camera->isEnabled());
    EXPECT_EQ(effectCount("sounds/camera.mp3"), 0);
}

TEST_F(PhotoCaptureTest, TwoCapturesInARowShowTheSecondPicture) {
    startLayer();
    pickAnItem();
    const eng::Color3 colours[] = {{200, 0, 0}, {0, 0, 200}};
    for (const eng::Color3& c : colours) {
        layer->paint(c);
        photograph();
        ASSERT_TRUE(layer->photo.preview());
        auto* preview = static_cast<eng::Sprite*>(layer->photo.preview());
        ASSERT_TRUE(preview->texture());
        // A corner of the background, away from the buttons and panels.
        eng::Color4 px = preview->texture()->pixelAt(600, 20);
        EXPECT_EQ((eng::Color3{px.r, px.g, px.b}), c);
        // Someone loads the picture through the cache meanwhile.
        ASSERT_TRUE(eng::textureCache().load(galleryImagePath()));
        frames(45);
    }
}

TEST_F(PhotoCaptureTest, AFailedCaptureRestoresTheFrameAndKeepsTheCameraDisabled) {
    startLayer();
    pickAnItem();
    // A file stands where the writable folder should be: the capture cannot be written.
    platform_test::writeFile(dir / "blocked", "");
    eng::application().setWritableDirectory(dir / "blocked");
    tap(GridTestLayer::kCameraAt);
    frames(3);
    EXPECT_EQ(saves(), 0u);
    EXPECT_TRUE(layer->menu->isVisible());
    EXPECT_FALSE(layer->photo.flash());
    EXPECT_FALSE(layer->photo.preview());
    frames(60);
    EXPECT_FALSE(layer->camera->isEnabled());
}

TEST_F(PhotoCaptureTest, ACaptureThatEndsAfterTheSceneIsGoneIsDropped) {
    startLayer();
    pickAnItem();
    tap(GridTestLayer::kCameraAt);
    eng::director().replaceScene(eng::Scene::create());
    frames(3);
    EXPECT_EQ(saves(), 0u);
}

}  // namespace
