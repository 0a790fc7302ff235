// Screen capture: the frame after the call, stretched to the window with exact
// fit, written as PNG; the callback runs on the main thread a frame later.
#include "engine/render/capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/sprite.h"
#include "engine/director/main_queue.h"
#include "engine/platform/application.h"
#include "engine/platform/file_replace.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/file_size_limit.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/render_test_util.h"

namespace {

using test::Rgb;

// Drives screen captures from the request to the callback and checks the picture, the trace line
// and the log. A test builds a scene, asks for a capture with a callback that fills a Result, runs
// a frame, lets the renderer draw, and runs another frame so that the main queue delivers the
// callback. The fixture gives the tests a scratch folder as the writable directory, where relative
// names end up. Failed writes must still call back once, and must leave neither a changed old
// picture nor a partial file.
struct Result {
    int calls = 0;
    bool ok = false;
    std::string path;
};

class CaptureTest : public test::EngineTest {
  protected:
    // The base set-up comes first, then captures left from an earlier test are cleared, so that a
    // request made there can't be served by this test's first draw.
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
        eng::clearCaptures();
        eng::application().setWritableDirectory(dir.path());
    }
    // Pending captures go before the base tears down, as their callbacks refer to Result objects
    // local to a test that has ended.
    void TearDown() override {
        eng::clearCaptures();
        test::EngineTest::TearDown();
    }
    std::shared_ptr<eng::Sprite> add(const std::string& image, eng::Vec2 pos) {
        auto s = eng::Sprite::create(image);
        s->setPosition(pos);
        scene->addChild(s);
        return s;
    }
    // The callback holds a reference, so the Result must outlive it. Calls are counted and not
    // just flagged, which lets the tests tell one callback from two.
    std::function<void(bool, const std::string&)> into(Result& r) {
        return [&r](bool ok, const std::string& path) {
            ++r.calls;
            r.ok = ok;
            r.path = path;
        };
    }

    platform_test::ScratchDir dir;
};

TEST_F(CaptureTest, WritesTheNextFrameWithExactFit) {
    // 480 x 400 is wider than 2:3: x shrinks by 0.75, y by 5/12.
    eng::director().setWindowSize(480, 400);
    auto host = eng::Renderer::createHeadless(480, 400);
    add("render/red.png", {160, 240});
    add("render/green.png", {480, 720});
    auto blue = add("render/blue.png", {320, 480});
    blue->setScale(2);
    platform_test::TraceRecorder trace;

    Result r;
    eng::captureScreen("GalleryImageName.png", into(r));
    blue->setColor({255, 255, 255});  // changed after the call: still in the frame
    blue->setScale(3);
    // The order matters: this frame takes up the request, drawFrame makes the picture, and the
    // next frame runs the callback.
    frames(1);
    host->drawFrame();
    EXPECT_EQ(r.calls, 0) << "the callback waits for the main queue";
    frames(1);
    ASSERT_EQ(r.calls, 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.path, dir / "GalleryImageName.png");

    test::Png png(r.path);
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.width(), 480);
    ASSERT_EQ(png.height(), 400);
    struct Case {
        float x, y;  // design points
        Rgb want;
    } cases[] = {{160, 240, {255, 0, 0}},      {480, 720, {0, 255, 0}}, {320, 480, {0, 0, 255}},
                 {320 + 25, 480, {0, 0, 255}}, {40, 900, {0, 0, 0}},    {600, 60, {0, 0, 0}}};
    for (const Case& c : cases) {
        // Design space is 640 by 960 with y pointing up, while picture rows count down from the
        // top. The point (160, 240) becomes px = 160 * 480 / 640 = 120 and py = 720 * 400 / 960 =
        // 300.
        int px = static_cast<int>(c.x * 480 / 640), py = static_cast<int>((960 - c.y) * 400 / 960);
        EXPECT_TRUE(test::near(png.at(px, py), c.want, 4))
            << c.x << "," << c.y << " -> " << px << "," << py << " " << png.at(px, py);
    }
    auto events = trace.ofKind("capture");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(*events[0].field("path")), r.path);
    EXPECT_EQ(std::get<bool>(*events[0].field("ok")), true);
}

TEST_F(CaptureTest, UnwritableTargetsReportFalse) {
    auto host = eng::Renderer::createHeadless(320, 480);
    add("render/red.png", {320, 480});
    // A relative folder that is missing, an absolute one that is missing, and an empty name: each
    // must come back as a failure, not as silence.
    const std::string targets[] = {"no/such/folder/shot.png", "/nonexistent-voyage-dir/shot.png",
                                   ""};
    for (const std::string& target : targets) {
        Result r;
        eng::captureScreen(target, into(r));
        frames(1);
        host->drawFrame();
        frames(1);
        ASSERT_EQ(r.calls, 1) << target;
        EXPECT_FALSE(r.ok) << target;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no leftover partial file";
}

// A full disk part way through a photo: the old photo stays whole under its name, the
// temporary file goes, and the failure is traced, logged with its reason and called back.
TEST_F(CaptureTest, AFailedWriteKeepsTheOldPictureAndSaysWhy) {
    eng::director().setWindowSize(720, 1280);
    auto host = eng::Renderer::createHeadless(720, 1280);
    auto red = add("render/red.png", {320, 480});
    red->setScale(6);
    Result first;
    eng::captureScreen("GalleryImageName.png", into(first));
    frames(1);
    host->drawFrame();
    frames(1);
    ASSERT_TRUE(first.ok);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string old = bytes(first.path);
    // The limit below is half this size, so the old picture must be big enough for half of it to
    // cut a new one short.
    ASSERT_GT(old.size(), 1000u);

    platform_test::TraceRecorder trace;
    // The new colour makes the second picture differ from the first, so an overwritten file could
    // not pass for the old one.
    red->setColor({0, 0, 255});
    Result second;
    {
        // The block keeps the limit in force through the draw and the frame after it, because the
        // file is written after captureScreen has returned.
        test::FileSizeLimit limit(old.size() / 2);
        eng::captureScreen("GalleryImageName.png", into(second));
        frames(1);
        host->drawFrame();
        frames(1);
    }
    ASSERT_EQ(second.calls, 1);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(bytes(first.path), old) << "the photo before is kept whole";
    EXPECT_FALSE(std::filesystem::exists(eng::replacingTemporaryPath(first.path)));
    auto events = trace.ofKind("capture");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<bool>(*events[0].field("ok")), false);
    const std::string logText = trace.logText();
    EXPECT_NE(logText.find("File too large"), std::string::npos) << logText;
    EXPECT_NE(logText.find("capture: could not write " + first.path), std::string::npos) << logText;
}

// The capture's line keeps the frame it was drawn in and comes before anything traced
// after it, though a worker writes the file.
TEST_F(CaptureTest, TheCaptureLineKeepsItsFrameAndPlace) {
    auto host = eng::Renderer::createHeadless(720, 1280);
    add("render/red.png", {320, 480});
    std::vector<std::pair<std::string, uint64_t>> lines;
    // The sink notes the frame number at the moment a line arrives. It refers to the local list,
    // so it is taken off before the test ends.
    eng::setTraceSink([&](std::string_view kind, std::span<const eng::TraceField>) {
        lines.emplace_back(std::string(kind), eng::director().frame());
    });
    Result r;
    eng::captureScreen("a.png", into(r));
    eng::captureScreen("b.png", into(r));
    frames(1);
    // The number is read before drawFrame, since the next frames call moves it on. A capture line
    // sent only when its file was finished could carry the later number, or land behind "after".
    const uint64_t drawn = eng::director().frame();
    host->drawFrame();
    eng::trace("after");
    frames(1);
    eng::setTraceSink({});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("capture"), drawn));
    EXPECT_EQ(lines[1], std::make_pair(std::string("capture"), drawn));
    EXPECT_EQ(lines[2], std::make_pair(std::string("after"), drawn));
    EXPECT_EQ(r.calls, 2);
    EXPECT_TRUE(test::Png(dir / "b.png").ok());
}

TEST_F(CaptureTest, WithoutARendererAPrivateOneDrawsAtTheWindowSize) {
    // The test means something only while no renderer exists; one left alive would do the drawing
    // in place of the private one.
    ASSERT_EQ(eng::Renderer::instances(), 0);
    eng::director().setWindowSize(200, 300);
    auto red = add("render/red.png", {320, 480});
    red->setScale(4);
    Result first;
    eng::captureScreen("shot.png", into(first));
    // There is no host to call drawFrame on, so two frames must cover the drawing, the writing and
    // the callback.
    frames(2);
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.ok);
    {
        test::Png png(first.path);
        ASSERT_EQ(png.width(), 200);
        // Pixel (100, 150) is the middle of the 200 by 300 picture, where design point (320, 480)
        // lands, so it shows the red sprite.
        EXPECT_TRUE(test::near(png.at(100, 150), {255, 0, 0}));
    }
    // The picture is loaded, then captured over: the cache does not keep the old one.
    auto before = eng::textureCache().load(first.path);
    ASSERT_TRUE(before);
    red->setColor({0, 0, 0});
    Result second;
    eng::captureScreen("shot.png", into(second));
    frames(2);
    ASSERT_TRUE(second.ok);
    auto after = eng::textureCache().load(second.path);
    ASSERT_TRUE(after);
    // The same path must now give another texture. The pixel check after it shows that this one
    // holds the new, black picture.
    EXPECT_NE(before, after);
    EXPECT_EQ(after->pixelAt(100, 150), (eng::Color4{0, 0, 0, 255}));
}

}  // namespace
