// The game end to end through the built program: the launch sequence, a trip from
// launch to the end of Packing, and the exit dialog with promoted apps from a local
// promotion server.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"
#include "tools/promo_server/promo_server_core.h"

namespace {

namespace fs = std::filesystem;
using e2e::Line;
using e2e::runVoyage;
using e2e::Trace;
using platform_test::ScratchDir;
using platform_test::writeFile;

// Times (seconds) of the first "scene" line naming each layer class.
double sceneAt(const Trace& trace, const std::string& name) {
    // The search returns the index of the first match, so a scene entered twice reports its
    // earliest entry.
    int i = trace.find("scene", [&](const Line& l) { return l.str("name") == name; });
    // The -1 for a missing scene lies before any time a test expects, so a check such as "later
    // than 9.5" or "near 0.0" fails on it instead of passing by chance.
    return i < 0 ? -1 : trace.lines()[i].num("t");
}

// True if some line, at whatever moment of the run, gave the key this value; a later change of the
// setting doesn't undo the match.
bool hasSetting(const Trace& trace, const std::string& key, const std::string& text) {
    return trace.find("setting", [&](const Line& l) {
        if (l.str("key") != key) return false;
        const json_t* v = json_object_get(l.obj, "value");
        // Values are compared as text, so the integer 20 and the string "20" both match "20". A
        // line without a value yields null, which fails all three type checks and counts as no
        // match.
        if (json_is_integer(v)) return std::to_string(json_integer_value(v)) == text;
        if (json_is_boolean(v)) return (json_is_true(v) ? "true" : "false") == text;
        return json_is_string(v) && json_string_value(v) == text;
    }) >= 0;
}

// Works as sceneAt does, for the first playing of a sound: -1 stands for a sound that was never
// traced.
double effectAt(const Trace& trace, const std::string& path) {
    int i = trace.find("effect", [&](const Line& l) { return l.str("path") == path; });
    return i < 0 ? -1 : trace.lines()[i].num("t");
}

TEST(GameFlow, LaunchRunsPolicySplashAndTheMainMenuOnTime) {
    ScratchDir dir;
    auto r = runVoyage("--headless --seconds 8 --data " + dir.path() + "/data --trace " +
                       dir.path() + "/t.jsonl");
    // A failed run stops the test here with the program's output, before its trace is read.
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    // The three times are exact to a microsecond: Policy holds for 0.4 s and Splash for 6.0 s,
    // which puts the menu at 6.4, well inside the 8 s run.
    EXPECT_NEAR(sceneAt(trace, "Policy"), 0.0, 1e-6);
    EXPECT_NEAR(sceneAt(trace, "Splash"), 0.4, 1e-6);
    EXPECT_NEAR(sceneAt(trace, "MainMenu"), 6.4, 1e-6);
    // The first entry names std::pair so that the list's element type can be deduced; the bare
    // braces after it take that type.
    for (auto [key, value] : {std::pair{"totalCoins", "20"},
                              {"currentLevel", "0"},
                              {"KSound", "true"},
                              {"useCase", "2"},
                              {"load", "5"},
                              {"show", "1"},
                              {"rulesMetaResponce", "NULL"},
                              {"laodingImages", "true"},
                              {"bannerAllowed", "true"}}) {
        EXPECT_TRUE(hasSetting(trace, key, value)) << key;
    }
    // The splash asks for both promotion files (they fail: no server given).
    EXPECT_GE(trace.find("http",
                         [](const Line& l) {
                             return l.str("url").find("back_exit.xml") != std::string::npos;
                         }),
              0);
    EXPECT_GE(trace.find("http",
                         [](const Line& l) {
                             return l.str("url").find("start_universal_portrait.txt") !=
                                    std::string::npos;
                         }),
              0);
}

TEST(GameFlow, HeadlessNetworkAnswersArriveOnTheFrameAfterTheRequest) {
    promo::PromoServer server;
    // The server has to be up before the run is launched, since its base URL goes on the command
    // line.
    ASSERT_GT(server.start(VOYAGE_BINARY_DIR "/promo_root"), 0) << server.error();
    ScratchDir dir;
    auto r = runVoyage("--headless --seconds 2 --promo-server " + server.baseUrl() + " --data " +
                       dir.path() + "/data --trace " + dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    int asked = trace.find("http");
    int answered = trace.find("http_done");
    ASSERT_GE(asked, 0);
    ASSERT_GE(answered, 0);
    // Compared in whole frames, not seconds: a request on frame 12 must be answered on frame 13,
    // neither at once nor a frame later.
    EXPECT_EQ(trace.lines()[answered].num("frame"), trace.lines()[asked].num("frame") + 1);
    EXPECT_TRUE(trace.lines()[answered].flag("ok"));
    int fetched = trace.find("download");
    int stored = trace.find("download_done");
    ASSERT_GE(stored, 0);
    EXPECT_EQ(trace.lines()[stored].num("frame"), trace.lines()[fetched].num("frame") + 1);
}

TEST(GameFlow, FromLaunchToTheEndOfPacking) {
    ScratchDir dir;
    std::ostringstream script;
    script << "{\"at\": 10.0, \"tap\": [519, 470]}\n"     // Play, once it has slid in
           << "{\"at\": 11.5, \"tap\": [560, 100]}\n"     // Next in the story
           << "{\"at\": 13.0, \"tap\": \"Button_1\"}\n";  // Packing on the map
    // After the interstitial (it takes every touch for 3 s), the thirteen items; the
    // sixth keeps touch off for 3.8 s.
    double t = 20.0;
    // Items 0 to 5 start at 20.0, 21.3, 22.6, 23.9, 25.2 and 26.5; the longer step after the sixth
    // puts btn6 at 31.0, and btn12 follows at 38.8.
    for (int i = 0; i < 13; ++i) {
        script << "{\"at\": " << t << ", \"drag\": \"btn" << i
               << "\", \"to\": \"fixed5\", \"steps\": 4}\n";
        t += i == 5 ? 4.5 : 1.3;
    }
    // The loop leaves t at 40.1, so the quit comes at 47.1, 8.3 s after the last drag, which
    // leaves time for the closing sounds and the payment. This run has no --seconds, so the script
    // must end it.
    script << "{\"at\": " << t + 7 << ", \"quit\": true}\n";
    writeFile(dir / "trip.script", script.str());
    auto r = runVoyage("--headless --data " + dir.path() + "/data --script " + dir.path() +
                       "/trip.script --trace " + dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    // A negative index means that no such line was traced.
    EXPECT_LT(trace.find("script_error"), 0);
    double story = sceneAt(trace, "GamePlaySceneStory");
    // Accepts about 10.41 to 10.55, counted from the tap on Play at 10.0.
    EXPECT_NEAR(story, 10.0 + 0.45 + 1.0 / 30, 0.07);
    EXPECT_GT(sceneAt(trace, "GamePlaySceneSelection"), story);
    double packing = sceneAt(trace, "GamePlayScenePacking");
    EXPECT_NEAR(packing, 13.0 + 0.7, 0.07);
    double halfway = effectAt(trace, "packing/girl-speak.mp3");
    double final = effectAt(trace, "packing/boy-speak.mp3");
    double popup = effectAt(trace, "apply-on-completion-popup.mp3");
    // Each sound must come strictly after the step before it, so a missing one, at -1, breaks the
    // chain.
    EXPECT_GT(halfway, packing);
    EXPECT_GT(final, halfway);
    EXPECT_GT(popup, final);
    // The coins are paid when Next starts to shake.
    int paid = trace.find("setting", [](const Line& l) {
        // 30 is the 20 coins of a fresh data folder plus 10 for the activity. A value that isn't
        // an integer reads as 0 here and can't match.
        return l.str("key") == "totalCoins" &&
               json_integer_value(json_object_get(l.obj, "value")) == 30;
    });
    ASSERT_GE(paid, 0);
    EXPECT_GT(trace.lines()[paid].num("t"), popup);
}

TEST(GameFlow, ExitDialogShowsPromotedAppsAndYesEndsTheProgram) {
    promo::PromoServer server;
    ASSERT_GT(server.start(VOYAGE_BINARY_DIR "/promo_root"), 0) << server.error();
    ScratchDir dir;
    writeFile(dir / "exit.script",
              "{\"at\": 9.5, \"tap\": [519, 470]}\n"
              "{\"at\": 11.0, \"key\": \"back\"}\n"
              "{\"at\": 12.5, \"tap\": \"yes\"}\n"
              "{\"at\": 15.0, \"quit\": true}\n");
    // Paced in real time, so the server's answers arrive at their usual place in the
    // game's time rather than racing an unpaced run.
    auto r = runVoyage("--headless --realtime --promo-server " + server.baseUrl() + " --data " +
                       dir.path() + "/data --script " + dir.path() + "/exit.script --trace " +
                       dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    // Asks for a successful answer, where the launch test looks for the request alone.
    auto fetched = [&](const char* file) {
        return trace.find("http_done", [&](const Line& l) {
            return l.str("url").find(file) != std::string::npos && l.flag("ok");
        }) >= 0;
    };
    EXPECT_TRUE(fetched("back_exit.xml"));
    EXPECT_TRUE(fetched("start_universal_portrait.txt"));
    int downloads = 0;
    // The kind is compared whole, so "download_done" lines aren't counted: this is the number of
    // downloads begun.
    for (const auto& l : trace.lines()) downloads += l.ev() == "download";
    EXPECT_EQ(downloads, 3);
    EXPECT_TRUE(hasSetting(trace, "downloadExitImageComplete", "true"));
    // "yes" ends the run through the engine, before the script's own quit.
    int exit = trace.find("exit");
    ASSERT_GE(exit, 0);
    EXPECT_EQ(trace.lines()[exit].num("status"), 0);
    // The tap on "yes" is at 12.5 and the script's quit at 15.0, so an end before 13.0 can't be
    // the quit's doing.
    EXPECT_LT(trace.lines()[exit].num("t"), 13.0);
    EXPECT_GE(sceneAt(trace, "GamePlaySceneStory"), 9.5);
}

}  // namespace
