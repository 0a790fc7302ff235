// The program among hostile surroundings, as a person would meet them: leftovers of a
// killed run in its data folder, a server that accepts and never answers, one whose image
// address fails over https, promotion pictures far larger than their places, and a full
// disk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/png_bytes.h"
#include "tests/support/small_disk.h"
#include "tools/promo_server/promo_server_core.h"

namespace {

namespace fs = std::filesystem;
using e2e::Line;
using e2e::runVoyage;
using e2e::Trace;
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::writeFile;

constexpr const char* kTexts = "/brindlefox_extra/universal/";

bool everSet(const Trace& trace, const std::string& key) {
    return trace.find("setting", [&](const Line& l) {
        return l.str("key") == key && json_is_true(json_object_get(l.obj, "value"));
    }) >= 0;
}

TEST(HostileSurroundings, LeftoversOfAKilledRunGoAtStartAndNothingElseDoes) {
    ScratchDir dir;
    const std::string data = dir / "data";
    fs::create_directories(data + "/gallery");
    fs::create_directories(data + "/settings.json.tmp/inside");
    writeFile(data + "/settings.json.tmp/inside/x", "x");
    for (const char* name :
         {"exitImage.png.Ab12Cd.part", "GalleryImageName.png.part", "gallery/photo-Zz9Yy8.tmp"}) {
        writeFile(data + "/" + name, "half");
    }
    for (const char* name : {"notes.txt", "gallery/photo-0001.png", "exitImage.png"})
        writeFile(data + "/" + name, "mine");

    auto r =
        runVoyage("--headless --seconds 1 --data " + data + " --trace " + dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* gone : {"exitImage.png.Ab12Cd.part", "GalleryImageName.png.part",
                             "gallery/photo-Zz9Yy8.tmp", "settings.json.tmp"}) {
        EXPECT_FALSE(fs::exists(data + "/" + gone)) << gone;
    }
    for (const char* kept : {"notes.txt", "gallery/photo-0001.png", "exitImage.png"})
        EXPECT_EQ(readFile(data + "/" + kept), "mine") << kept;
    EXPECT_EQ(readFile(data + "/settings.json.tmp.aside-1/inside/x"), "x");
    // The folder no longer blocks saving.
    EXPECT_NE(readFile(data + "/settings.json").find("\"KSound\""), std::string::npos);
}

// A frame waits for a transfer at most a second after its start, once: a 3-second run
// against a server that never answers ends long before the requests' own 30-second
// limit, with the requests still open (a wait on every frame took 30 s and saw them fail).
TEST(HostileSurroundings, AServerThatNeverAnswersCostsTheWaitOnceNotEveryFrame) {
    promo::ServerOptions silent;
    silent.delaySeconds = 600;
    promo::PromoServer server;
    ASSERT_GT(server.start(VOYAGE_BINARY_DIR "/promo_root", silent), 0) << server.error();
    ScratchDir dir;
    auto r = runVoyage("--headless --seconds 3 --promo-server " + server.baseUrl() + " --data " +
                       dir.path() + "/data --trace " + dir.path() + "/t.jsonl");
    server.stop();
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    EXPECT_GE(trace.find("http"), 0);
    EXPECT_LT(trace.find("http_done"), 0) << "the requests ended: the run waited them out";
}

// A failed https download must not leave the downloader's thread running at exit: the
// sanitizer build's leak check then fails the run (it reported OpenSSL's thread state).
TEST(HostileSurroundings, AFailedHttpsDownloadEndsTheProgramCleanly) {
    ScratchDir served;
    fs::create_directories(served / "brindlefox_extra/universal");
    promo::PromoServer server;
    ASSERT_GT(server.start(served.path()), 0) << server.error();
    // https to a plain http server: the TLS handshake fails.
    const std::string https = "https" + server.baseUrl().substr(4);
    writeFile(served.path() + kTexts + "back_exit.xml",
              "<ids>a,b,c,d</ids><img>" + https + "/x.png</img>");
    writeFile(served.path() + kTexts + "start_universal_portrait.txt",
              "moreGames=on|privacy=off|useCase=2|load=5|show=1|apps=a,b,c,d|thumb=|app=a|image=");
    ScratchDir dir;
    auto r = runVoyage("--headless --seconds 2 --promo-server " + server.baseUrl() + " --data " +
                       dir.path() + "/data --trace " + dir.path() + "/t.jsonl");
    EXPECT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    EXPECT_GE(trace.find("download_done", [](const Line& l) { return !l.flag("ok"); }), 0);
}

// Pictures far larger than their places are refused at download: their slots behave as
// with no picture (the completion flags stay false), with a line naming the limit.
TEST(HostileSurroundings, PromotionPicturesOverTheirPlacesBoundsAreNotStored) {
    ScratchDir served;
    fs::create_directories(served / "brindlefox_extra/images");
    const std::string huge = test::pngHeaderBytes(4096, 4096) + std::string(4096, '\0');
    for (const char* name : {"exit_tiles.png", "thumb_strip.png", "ad_image.png"})
        writeFile(served.path() + "/brindlefox_extra/images/" + name, huge);
    promo::PromoServer server;
    ASSERT_GT(server.start({served.path(), VOYAGE_BINARY_DIR "/promo_root"}), 0) << server.error();
    ScratchDir dir;
    auto r = runVoyage("--headless --seconds 3 --promo-server " + server.baseUrl() + " --data " +
                       dir.path() + "/data --trace " + dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    for (const char* key :
         {"downloadExitImageComplete", "downloadAdImageComplete", "downloadThumbImageComplete"}) {
        EXPECT_FALSE(everSet(trace, key)) << key;
    }
    for (const char* limit : {"over the 1600 x 1600 limit of the exit tile sheet",
                              "over the 1440 x 1080 limit of the promotion image",
                              "over the 960 x 960 limit of the thumbnail sheet"}) {
        EXPECT_GE(trace.find("log",
                             [&](const Line& l) {
                                 return l.str("text").find(limit) != std::string::npos;
                             }),
                  0)
            << limit;
    }
    EXPECT_FALSE(fs::exists(dir / "data/exitImage.png"));
}

// A data folder with no room left: the game plays on, every save fails with its reason,
// and the settings file from before is left whole.
TEST(HostileSurroundings, AFullDiskLeavesTheSettingsFileWhole) {
    test::SmallTmpfs disk(128 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string before = "{\n  \"bannerAllowed\": false,\n  \"totalCoins\": 70\n}\n";
    writeFile(disk / "settings.json", before);
    disk.fill();
    ScratchDir dir;
    auto r = runVoyage("--headless --seconds 8 --data " + disk.path() + " --trace " + dir.path() +
                       "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(disk / "settings.json"), before);
    EXPECT_FALSE(fs::exists(disk / "settings.json.tmp"));
    Trace trace(dir / "t.jsonl");
    EXPECT_GE(trace.find("scene", [](const Line& l) { return l.str("name") == "MainMenu"; }), 0);
    EXPECT_GE(
        trace.find("log",
                   [](const Line& l) {
                       return l.str("text").find("settings: cannot save") != std::string::npos &&
                              l.str("text").find("No space left on device") != std::string::npos;
                   }),
        0);
}

}  // namespace
