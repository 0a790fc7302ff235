// The phone side's stand-in in-process: what it answers, when, and in which format; the
// gallery copy; bad messages never stop it.
#include "host/phone_side.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/native_registry.h"
#include "shell/ndk_helper.h"
#include "tests/support/platform_test_support.h"

namespace {
namespace fs = std::filesystem;
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::TraceRecorder;
using platform_test::writeFile;

class PhoneSideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::director().reset();
        // Fixes the length of a step, so a time in seconds becomes a known number of frames: 0.5
        // seconds is 15 steps.
        eng::director().setFrameInterval(1.0 / 30.0);
        // The picture to save and the gallery both lie under this directory, so the photos of one
        // test cannot change the numbering in another.
        eng::application().setWritableDirectory(dir.path());
    }
    void TearDown() override { eng::director().reset(); }

    // A stand-in installed as the program installs it, its answers recorded.
    void install(host::PhoneSideOptions options = {}) {
        phone = std::make_unique<host::PhoneSide>(options);
        phone->install();
        phone->setAnswerSink([this](const std::string& text) { answers.push_back(text); });
    }
    // The game's side of a message: through the registry, as the bridge sends it.
    void send(const std::string& text) {
        // True is expected for malformed text too: a bad message shows in the log, not in this
        // result. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(eng::nativeRegistry().callStaticMethod(kNDKPlatformClass, kNDKPlatformMethod,
                                                           kNDKPlatformSignature, text));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::director().step();
    }
    // The name and the "bundleid" parameter ("" when absent) of one answer.
    static std::pair<std::string, std::string> parse(const std::string& text) {
        json_error_t err;
        json_t* doc = json_loads(text.c_str(), 0, &err);
        EXPECT_TRUE(doc) << text;
        if (!doc) return {};
        std::string name = json_string_value(json_object_get(doc, "calling_method_name"));
        // json_object_get gives null for a null object, so an answer without parameters ends with
        // an empty bundle instead of an error.
        const json_t* id =
            json_object_get(json_object_get(doc, "calling_method_params"), "bundleid");
        std::string bundle = id ? json_string_value(id) : "";
        // Frees the document together with the strings that json_string_value points into, so name
        // and bundle must have been copied into std::string before this.
        json_decref(doc);
        return {name, bundle};
    }

    ScratchDir dir;
    TraceRecorder rec;
    std::unique_ptr<host::PhoneSide> phone;
    std::vector<std::string> answers;
};

TEST_F(PhoneSideTest, BannerAnswerCarriesTheHeightAsTextAfterItsDelay) {
    // The options are, in order, the banner's height, whether the banner is withheld, and the
    // seconds an interstitial shows. The 90 comes back as the text "90" in the answer.
    install({90, false, 3});
    send(
        R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
    // Nothing one frame early and the answer on the next frame pin the delay to exactly
    // kBannerAnswerFrames steps.
    frames(host::PhoneSide::kBannerAnswerFrames - 1);
    EXPECT_TRUE(answers.empty());
    frames(1);
    ASSERT_EQ(answers.size(), 1u);
    // Compact, exactly the shape the game's bridge parses.
    EXPECT_EQ(
        answers[0],
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})");
    // The loaded banner shows until the game hides it.
    EXPECT_TRUE(phone->bannerVisible());
    // More frames must bring no second answer to the same message.
    frames(30);
    EXPECT_EQ(answers.size(), 1u);
    // What the game sent and what it got are both in the trace, text for text.
    auto sent = rec.ofKind("send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(std::get<std::string>(*sent[0].field("json")).find("loadAdMobBanner"),
              std::string::npos);
    auto received = rec.ofKind("recv");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(std::get<std::string>(*received[0].field("json")), answers[0]);
}

TEST_F(PhoneSideTest, NoBannerNeverAnswersNorShows) {
    install({100, true, 3});
    send(
        R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
    send(R"({"calling_method_name":"showAd"})");
    frames(60);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(phone->bannerVisible());
}

TEST_F(PhoneSideTest, ShowAndHideSwitchTheLoadedBand) {
    install();
    struct Case {
        const char* message;
        int frames;  // stepped after the message
        bool visible;
    } cases[] = {
        {"showAd", 0, false},  // nothing loaded yet
        {"loadAdMobBanner", host::PhoneSide::kBannerAnswerFrames, true},
        {"hideAd", 0, false},
        {"hideAd", 0, false},
        {"showAd", 0, true},
        {"showAd", 0, true},
    };
    // The cases share one phone side, so each starts from what the one before left and their order
    // matters. Visibility runs false, true, false, false, true, true: three changes, made by the
    // load, the first hideAd and the showAd after it.
    for (const auto& c : cases) {
        send(std::string(R"({"calling_method_name":")") + c.message + "\"}");
        frames(c.frames);
        EXPECT_EQ(phone->bannerVisible(), c.visible) << c.message;
    }
    // One "banner" event per change, not per message.
    EXPECT_EQ(rec.ofKind("banner").size(), 3u);
    // The one answer belongs to the load; showing and hiding are not answered.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(PhoneSideTest, InterstitialTakesTouchesForItsTimeThenCloses) {
    install({100, false, 0.5});  // 15 frames at 30 per second
    send(
        R"({"calling_method_name":"requestAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})");
    frames(host::PhoneSide::kAdReadyFrames);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], R"({"calling_method_name":"returnFromAD"})");

    send(
        R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})");
    // The interstitial takes touches as soon as the message is handled, before a frame is stepped.
    EXPECT_TRUE(phone->takesTouches());
    // A second one while it shows is ignored, and does not add a second close.
    send(R"({"calling_method_name":"loadAdMobInterstitial"})");
    // The 15 frames count from the first message: it still shows after 14 and closes on the next.
    // The ignored second message must not start the count again.
    frames(14);
    EXPECT_TRUE(phone->interstitialShowing());
    EXPECT_EQ(answers.size(), 1u);
    frames(1);
    EXPECT_FALSE(phone->takesTouches());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(parse(answers[1]).first, "onCloseReturn");
    frames(60);
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(PhoneSideTest, AnAnswerSentFromWithinAnAnswerWaitsItsOwnDelay) {
    install();
    // Like the game's bridge: the banner answer makes it send "hideAd" and ask again.
    phone->setAnswerSink([this](const std::string& text) {
        answers.push_back(text);
        // Asks on the first answer alone; asking on each would make every returnFromAD request
        // another one without end.
        if (answers.size() == 1) send(R"({"calling_method_name":"requestAdMobInterstitial"})");
    });
    send(R"({"calling_method_name":"loadAdMobBanner"})");
    frames(host::PhoneSide::kBannerAnswerFrames);
    ASSERT_EQ(answers.size(), 1u);
    // The new request's delay starts when it is sent, inside the banner's answer, so it is still
    // waiting one frame before kAdReadyFrames have passed.
    frames(host::PhoneSide::kAdReadyFrames - 1);
    EXPECT_EQ(answers.size(), 1u);
    frames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(parse(answers[1]).first, "returnFromAD");
}

TEST_F(PhoneSideTest, SavePhotoCopiesIntoTheGalleryUnderTheNextNumber) {
    install();
    writeFile(dir / "GalleryImageName.png", "first picture");
    fs::create_directories(dir / "gallery");
    writeFile(dir / "gallery/photo-0007.png", "older");
    writeFile(dir / "gallery/notes.txt", "not a photo");
    // The number comes from the highest photo present, 7, so this save takes 0008; notes.txt does
    // not count. The copy is complete when send returns, which lets the next line replace the
    // picture without a frame between.
    send(R"({"calling_method_name":"savePhoto"})");
    writeFile(dir / "GalleryImageName.png", "second picture");
    send(R"({"calling_method_name":"savePhoto"})");
    EXPECT_EQ(readFile(dir / "gallery/photo-0008.png"), "first picture");
    EXPECT_EQ(readFile(dir / "gallery/photo-0009.png"), "second picture");
    EXPECT_EQ(readFile(dir / "gallery/photo-0007.png"), "older");
    EXPECT_FALSE(fs::exists(dir / "gallery/photo-0009.png.tmp"));
    EXPECT_TRUE(answers.empty());
}

// Numbers at or past the limit neither overflow nor lead to an overwrite: the next free
// name is taken, and a name already there is never replaced.
TEST_F(PhoneSideTest, SavePhotoNeverOverflowsNorOverwrites) {
    struct Case {
        const char* name;
        std::vector<const char*> present;
        std::vector<const char*> saved;  // in order, one per save
    };
    // The highest number given out is 999999999999. With a photo at or past it, the saves take the
    // lowest free names: 0001 is there, so 0002 and 0003 follow. The last case crosses the limit
    // between its two saves: 999999999998 leads to 999999999999, and then 0001 is free.
    const Case cases[] = {
        {"past a long",
         {"photo-9223372036854775807.png", "photo-0001.png"},
         {"photo-0002.png", "photo-0003.png"}},
        {"at the limit",
         {"photo-999999999999.png", "photo-0001.png"},
         {"photo-0002.png", "photo-0003.png"}},
        {"below the limit",
         {"photo-999999999998.png"},
         {"photo-999999999999.png", "photo-0001.png"}},
    };
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The phone side is installed once for all the cases, so it must number from the folder as
        // it stands. A number remembered from the first case, which ends at 0003, would give 0004
        // where the second expects 0002.
        fs::remove_all(dir / "gallery");
        fs::create_directories(dir / "gallery");
        for (const char* name : c.present)
            writeFile(dir / (std::string("gallery/") + name), "older");
        for (size_t i = 0; i < c.saved.size(); ++i) {
            writeFile(dir / "GalleryImageName.png", "picture " + std::to_string(i));
            send(R"({"calling_method_name":"savePhoto"})");
            // Each save has its own text, so a picture under the wrong name or written over by the
            // next save is noticed.
            EXPECT_EQ(readFile(dir / (std::string("gallery/") + c.saved[i])),
                      "picture " + std::to_string(i));
        }
        for (const char* name : c.present)
            EXPECT_EQ(readFile(dir / (std::string("gallery/") + name)), "older");
        size_t files = 0;
        for (auto& entry : fs::directory_iterator(dir / "gallery"))
            files += entry.is_regular_file();
        EXPECT_EQ(files, c.present.size() + c.saved.size()) << "no temporary file stays";
    }
}

TEST_F(PhoneSideTest, SavePhotoNumbersPastThirtyTwoBits) {
    // The gallery's numbers are 64-bit on every processor, 32-bit ARM included.
    install();
    writeFile(dir / "GalleryImageName.png", "picture");
    fs::create_directories(dir / "gallery");
    // 4294967296 is 2 to the power 32. Cut to 32 bits it would be 0, and the save would not land
    // on 4294967297.
    writeFile(dir / "gallery/photo-4294967296.png", "older");
    send(R"({"calling_method_name":"savePhoto"})");
    EXPECT_EQ(readFile(dir / "gallery/photo-4294967297.png"), "picture");
}

TEST_F(PhoneSideTest, SavePhotoWithoutAPictureIsLoggedAndSavesNothing) {
    install();
    send(R"({"calling_method_name":"savePhoto"})");
    EXPECT_NE(rec.logText().find("GalleryImageName.png"), std::string::npos) << rec.logText();
    // An empty gallery would give its first photo the number 0001, so this is the name to look
    // for.
    EXPECT_FALSE(fs::exists(dir / "gallery/photo-0001.png"));
}

TEST_F(PhoneSideTest, BadMessagesAreLoggedAndChangeNothing) {
    install();
    // The refusals are of three kinds, told apart by the logged text: input that does not load as
    // a JSON document, a document without a string for calling_method_name, and a name the phone
    // side does not know.
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"{not json", "malformed JSON"},
        {"", "malformed JSON"},
        {R"({"calling_method_name":"showAd"} trailing)", "malformed JSON"},
        {"[1, 2]", "calling_method_name"},
        {R"("showAd")", "malformed JSON"},  // a bare string is no document
        {R"({"calling_method_params":{}})", "calling_method_name"},
        {R"({"calling_method_name":5})", "calling_method_name"},
        {R"({"calling_method_name":"launchRocket"})", "unknown message \"launchRocket\""},
    };
    for (const auto& c : cases) {
        // Without this, the "malformed JSON" logged for the first case would satisfy the later
        // cases that expect the same words.
        rec.events.clear();
        send(c.text);
        EXPECT_NE(rec.logText().find(c.logged), std::string::npos) << c.text << "\n"
                                                                   << rec.logText();
    }
    // Answers come some frames after their message, so time must pass before their absence means
    // anything.
    frames(60);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(phone->bannerVisible());
    EXPECT_FALSE(phone->interstitialShowing());
    // Still answering afterwards.
    send(R"({"calling_method_name":"requestAdMobInterstitial"})");
    frames(host::PhoneSide::kAdReadyFrames);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(PhoneSideTest, DeliverHandsTheTextOnAsItStands) {
    install();
    // The text reaches the sink and the trace within the call, with no frame stepped and no check
    // that it is JSON.
    phone->deliver("not even JSON");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "not even JSON");
    EXPECT_EQ(std::get<std::string>(*rec.ofKind("recv").at(0).field("json")), "not even JSON");
}

}  // namespace
