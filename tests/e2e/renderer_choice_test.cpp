// `voyage --renderer gles` through the built program: the whole trip plays headless
// on the GPU (EGL with no display) with the same trace as in software, and the photo
// it saves is alike within the comparison tolerance; in a real window (a private X
// server) the same; where no GLES context can be made, the run draws in software
// after one line saying why.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/trace_compare.h"
#include "tests/e2e/voyage_run.h"
#include "tests/support/xvfb.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/frame_diff.h"
#include "tests/support/render_test_util.h"

namespace {

using platform_test::ScratchDir;

const std::string kTrip = VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script";
constexpr const char* kPhoto = "GalleryImageName.png";  // the photo result's picture

struct Played {
    e2e::Result result;
    std::vector<std::string> trace;
};

Played play(const ScratchDir& dir, const std::string& name, const std::string& options) {
    const std::string data = dir.path() + "/" + name;
    Played p;
    p.result = e2e::runVoyage("--headless --data " + data + " --script " + kTrip + " --trace " +
                              data + ".jsonl " + options);
    p.trace = e2e::traceLines(data + ".jsonl", data);
    return p;
}

std::vector<uint32_t> pixels(const std::string& path, int& w, int& h) {
    test::Png png(path);
    w = png.width();
    h = png.height();
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const test::Rgb c = png.at(x, y);
            out.push_back(0xff000000u | static_cast<uint32_t>(c.r) << 16 |
                          static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b));
        }
    }
    return out;
}

// A build without the GLES backend (VOYAGE_GLES off) draws in software whatever is asked.
#ifdef VOYAGE_HAVE_GLES
constexpr bool kBuiltWithGles = true;
#else
constexpr bool kBuiltWithGles = false;
#endif

TEST(RendererChoice, TheWholeTripOnTheGpuHasTheSameTraceAndPhoto) {
    if (!kBuiltWithGles) GTEST_SKIP() << "built without GLES";
    ScratchDir dir;
    Played software = play(dir, "software", "");
    Played gles = play(dir, "gles", "--renderer gles");
    ASSERT_EQ(software.result.status, 0) << software.result.output;
    ASSERT_EQ(gles.result.status, 0) << gles.result.output;
    ASSERT_GT(software.trace.size(), 1000u);
    EXPECT_EQ(e2e::firstDifference(software.trace, gles.trace), "");

    int sw = 0, sh = 0, gw = 0, gh = 0;
    const auto a = pixels(dir.path() + "/software/" + kPhoto, sw, sh);
    const auto b = pixels(dir.path() + "/gles/" + kPhoto, gw, gh);
    ASSERT_GT(sw, 0) << "no photo saved";
    ASSERT_EQ(gw, sw);
    ASSERT_EQ(gh, sh);
    const auto diff = test::diffFrames(a, b);
    EXPECT_TRUE(diff.withinTolerance()) << diff;
}

TEST(RendererChoice, WithoutAGlesContextOneLineSaysWhyAndSoftwareDraws) {
    ScratchDir dir;
    Played software = play(dir, "software", "--seconds 15");
    // The EGL dispatcher then finds no driver at all: no display, no context.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (dir.path() + "/no-such-driver.json").c_str(), 1);
    Played fallback = play(dir, "fallback", "--seconds 15 --renderer gles");
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    ASSERT_EQ(fallback.result.status, 0) << fallback.result.output;
    ASSERT_FALSE(fallback.trace.empty());
    const std::string& first = fallback.trace.front();
    EXPECT_NE(first.find("\"ev\":\"log\""), std::string::npos) << first;
    EXPECT_NE(first.find("renderer: no GLES context ("), std::string::npos) << first;
    EXPECT_NE(first.find("); drawing in software"), std::string::npos) << first;
    EXPECT_EQ(
        std::count_if(fallback.trace.begin(), fallback.trace.end(),
                      [](const std::string& l) { return l.find("GLES") != std::string::npos; }),
        1);
    // Otherwise the run is the software one, and it ends as well.
    fallback.trace.erase(fallback.trace.begin());
    EXPECT_EQ(e2e::firstDifference(software.trace, fallback.trace), "");
}

// Packing in a window, played by hand as a script: the interstitial, items dragged
// home, a shot of the window, the Next to Airport and a second shot there.
std::string windowScript(const std::string& shots) {
    std::string s = "{\"at\": 1.5, \"drag\": \"btn0\", \"to\": \"fixed5\", \"steps\": 4}\n";
    for (int i = 1; i < 4; ++i) {
        s += "{\"drag\": \"btn" + std::to_string(i) +
             "\", \"to\": \"fixed5\", \"steps\": 4, \"after\": 0.6}\n";
    }
    s += "{\"shot\": \"" + shots + "/packing.png\", \"after\": 0.5}\n";
    s += "{\"key\": \"back\", \"after\": 0.3}\n";
    s += "{\"shot\": \"" + shots + "/exit-dialog.png\", \"after\": 1.0}\n";
    s += "{\"quit\": true, \"after\": 0.2}\n";
    return s;
}

class RendererChoiceInAWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";  // install-deps.sh installs it
        setenv("DISPLAY", xvfb.display().c_str(), 1);
        const char* video = std::getenv("SDL_VIDEODRIVER");
        savedVideo = video ? video : "";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // A sanitizer build of voyage: an X11 window with GL leaves a few allocations of
        // the X and GL libraries at exit (in software too), unloaded with the driver and
        // past naming; the leak check of our code is the headless runs'.
        const char* asan = std::getenv("ASAN_OPTIONS");
        savedAsan = asan ? asan : "";
        setenv("ASAN_OPTIONS",
               (savedAsan + (savedAsan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    }
    void TearDown() override {
        if (savedVideo.empty()) {
            unsetenv("SDL_VIDEODRIVER");
        } else {
            setenv("SDL_VIDEODRIVER", savedVideo.c_str(), 1);
        }
        if (savedAsan.empty()) {
            unsetenv("ASAN_OPTIONS");
        } else {
            setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
        }
    }
    Played playInWindow(const std::string& name, const std::string& options) {
        const std::string at = dir.path() + "/" + name;
        std::filesystem::create_directories(at);
        platform_test::writeFile(at + ".script", windowScript(at));
        Played p;
        p.result =
            e2e::runVoyage("--interstitial-seconds 1 --start GamePlayScenePacking --data " + at +
                           " --script " + at + ".script --trace " + at + ".jsonl " + options);
        p.trace = e2e::traceLines(at + ".jsonl", at);
        return p;
    }

    e2e::Xvfb xvfb;
    ScratchDir dir;
    std::string savedVideo, savedAsan;
};

TEST_F(RendererChoiceInAWindow, TheGpuDrawsTheSameRunAsSoftware) {
    if (!kBuiltWithGles) GTEST_SKIP() << "built without GLES";
    Played software = playInWindow("software", "");
    Played gles = playInWindow("gles", "--renderer gles");
    ASSERT_EQ(software.result.status, 0) << software.result.output;
    ASSERT_EQ(gles.result.status, 0) << gles.result.output;
    // No line of either says it could not draw as asked.
    EXPECT_EQ(e2e::firstDifference(software.trace, gles.trace), "");
    for (const char* shot : {"packing.png", "exit-dialog.png"}) {
        SCOPED_TRACE(shot);
        int sw = 0, sh = 0, gw = 0, gh = 0;
        const auto a = pixels(dir.path() + "/software/" + shot, sw, sh);
        const auto b = pixels(dir.path() + "/gles/" + shot, gw, gh);
        ASSERT_EQ(sw, 720);
        ASSERT_EQ(sh, 1280);
        ASSERT_EQ(gw, sw);
        ASSERT_EQ(gh, sh);
        const auto diff = test::diffFrames(a, b);
        EXPECT_TRUE(diff.withinTolerance()) << diff;
    }
}

TEST_F(RendererChoiceInAWindow, WithoutGlesOneLineSaysWhyAndSoftwareDraws) {
    Played software = playInWindow("software", "");
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (dir.path() + "/no-such-driver.json").c_str(), 1);
    Played fallback = playInWindow("fallback", "--renderer gles");
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    ASSERT_EQ(fallback.result.status, 0) << fallback.result.output;
    ASSERT_FALSE(fallback.trace.empty());
    const auto line =
        std::find_if(fallback.trace.begin(), fallback.trace.end(), [](const std::string& l) {
            return l.find("renderer: no GLES context for the window (") != std::string::npos;
        });
    ASSERT_NE(line, fallback.trace.end());
    EXPECT_NE(line->find("); drawing in software"), std::string::npos) << *line;
    fallback.trace.erase(line);
    EXPECT_EQ(e2e::firstDifference(software.trace, fallback.trace), "");
    int sw = 0, sh = 0, fw = 0, fh = 0;
    EXPECT_EQ(pixels(dir.path() + "/software/packing.png", sw, sh),
              pixels(dir.path() + "/fallback/packing.png", fw, fh));
}

}  // namespace
