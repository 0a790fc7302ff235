// The built `voyage` program end to end: headless with a script and a trace, and its
// answers to bad command lines.
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {
namespace fs = std::filesystem;
using e2e::kVoyage;
using e2e::Line;
using e2e::Result;
using e2e::runVoyage;
using e2e::Trace;
using platform_test::ScratchDir;
using platform_test::writeFile;

// Width and height from a PNG's header; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& path) {
    // The 24 bytes read cover the 8-byte signature, the first chunk's length and type (4 bytes
    // each), then width at 16 and height at 20. Nothing past the header is looked at, so a picture
    // with damaged pixel data still reports its size.
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A file that is missing or shorter than 24 bytes puts the stream in a failed state, so it
    // gives {0, 0} before the zero-filled buffer is compared.
    if (!in || !std::equal(sig, sig + 8, h)) return {0, 0};
    // PNG stores these numbers with the high byte first, whatever the machine's own order. A width
    // of 360 is stored as 0, 0, 1, 104, and 1 * 256 + 104 gives 360 back.
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

// Plays a short script on the demo scene, then checks the trace by line index: a line with a
// higher index was written later, so comparing indexes checks the order of events.
TEST(VoyageEndToEnd, ScriptTapsTheDemoButtonAndTakesAShot) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    const std::string shot = dir / "shot.png";
    writeFile(dir / "play.script",
              "# tap the demo's button by name, wait for its move, take a picture\n"
              "{\"tap\": \"home\", \"at\": 0.5}\n"
              "{\"shot\": \"" +
                  shot +
                  "\", \"after\": 0.5}\n"
                  "{\"tap\": \"no-such-node\"}\n"
                  "{\"quit\": true}\n");
    // The window is deliberately not the shape of the 640 x 960 design, so a mix-up between window
    // pixels and design points shows in the touch numbers below.
    Result r = runVoyage("--headless --demo --window 360x640 --data " + dir.path() + "/data" +
                         " --script " + dir.path() + "/play.script --trace " + dir.path() +
                         "/trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;

    Trace trace(dir / "trace.jsonl");
    ASSERT_FALSE(trace.lines().empty());
    int scene = trace.find("scene", [](const Line& l) { return l.str("name") == "DemoLayer"; });
    EXPECT_GE(scene, 0) << "the demo scene's layer class";

    // The tap went in through window pixels (360 x 640 window, 640 x 960 design).
    int began = trace.find("touch", [](const Line& l) { return l.str("phase") == "began"; });
    // Trace::find gives -1 when nothing matches. This has to be an ASSERT because the index is
    // used on the next line.
    ASSERT_GE(began, 0);
    const Line& b = trace.lines()[began];
    EXPECT_NEAR(b.num("x"), 320, 2);
    EXPECT_NEAR(b.num("y"), 600, 2);
    // Across, the scale is 360 / 640, so design x 320 becomes pixel 180.
    EXPECT_NEAR(b.num("px"), 180, 1);
    // Up and down, the scale is 640 / 960, so design y 600 becomes 400. Window pixels count from
    // the top and design points from the bottom, hence 640 - 400 = 240.
    EXPECT_NEAR(b.num("py"), 640 - 600 * 640.0 / 960, 1);
    EXPECT_NEAR(b.num("t"), 0.5, 1e-6);
    // The search starts at the "began" line, so an end that belongs to some earlier touch could
    // not be picked up.
    int ended = trace.find(
        "touch", [](const Line& l) { return l.str("phase") == "ended"; }, began);
    ASSERT_GT(ended, began);

    // The button's callback ran on the ended touch.
    int pressed = trace.find("log", [](const Line& l) { return l.str("text") == "demo: pressed"; });
    EXPECT_GT(pressed, began);
    // Equal frame numbers show that the press was handled in the frame of the touch's end, not
    // queued for a later one.
    EXPECT_EQ(trace.lines()[pressed].num("frame"), trace.lines()[ended].num("frame"));

    int shotLine = trace.find("shot", [&](const Line& l) { return l.str("path") == shot; });
    ASSERT_GE(shotLine, 0);
    EXPECT_TRUE(trace.lines()[shotLine].flag("ok"));
    EXPECT_GE(trace.find("capture"), 0);
    // The picture has the window's size, not the design's 640 x 960.
    EXPECT_EQ(pngSize(shot), std::make_pair(360, 640));

    int error = trace.find("script_error");
    // The bad tap stands after the shot in the script, so its error must come later in the trace.
    // The quit after it still gives status 0: an unknown node is reported without ending the run.
    ASSERT_GT(error, shotLine);
    EXPECT_NE(trace.lines()[error].str("error").find("no-such-node"), std::string::npos);

    int exitLine = trace.find("exit");
    // The exit line must be the very last one, so anything traced after it fails the test.
    ASSERT_EQ(exitLine, static_cast<int>(trace.lines().size()) - 1);
    EXPECT_EQ(trace.lines()[exitLine].num("status"), 0);
}

// Follows two messages from the game to the phone side and back: the banner request with its
// answer, then the interstitial, which holds touches back while it is shown.
TEST(VoyageEndToEnd, ThePhoneSideAnswersTheProgramsMessages) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    // The demo's "banner" button sends loadAdMobBanner, its "advert" button
    // loadAdMobInterstitial.
    writeFile(dir / "ads.script",
              "{\"tap\": \"banner\", \"at\": 0.2}\n"
              "{\"tap\": \"advert\", \"after\": 0.5}\n"
              "{\"tap\": \"home\"}\n"
              "{\"tap\": \"home\", \"at\": 2}\n");
    // The 1 second and the height of 80 given here are the values expected back in the trace
    // below. The script has no quit and no --seconds is given, yet the run must end with status 0.
    Result r = runVoyage("--headless --demo --interstitial-seconds 1 --banner-height 80 --data " +
                         dir.path() + " --script " + dir.path() + "/ads.script --trace " +
                         dir.path() + "/trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "trace.jsonl");
    // Builds a predicate that looks for a piece of text in a line's "json" field. It keeps the
    // pointer, not a copy, which is fine for the string literals passed here.
    auto name = [](const char* n) {
        return [n](const Line& l) { return l.str("json").find(n) != std::string::npos; };
    };
    int load = trace.find("send", name("\"loadAdMobBanner\""));
    ASSERT_GE(load, 0);
    // With a number as second argument this is the overload without a predicate: load is the index
    // to start from, not something to match.
    int band = trace.find("banner", load);
    ASSERT_GT(band, load);
    EXPECT_TRUE(trace.lines()[band].flag("visible"));
    EXPECT_EQ(trace.lines()[band].num("height"), 80);
    int bannerAnswer = trace.find("recv", name("returnFromBanner"), load);
    ASSERT_GT(bannerAnswer, band);
    // The whole message is compared, not just its name. The height goes back to the game as the
    // string "80", while the banner event above holds it as a number.
    EXPECT_EQ(
        trace.lines()[bannerAnswer].str("json"),
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"80"}})");

    int shown = trace.find("interstitial", [](const Line& l) { return l.str("state") == "shown"; });
    ASSERT_GT(shown, band);
    // The tap on "home" while the interstitial is up never reaches the game.
    int blocked = trace.find(
        "touch", [](const Line& l) { return l.flag("blocked"); }, shown);
    ASSERT_GT(blocked, shown);
    int closed =
        trace.find("interstitial", [](const Line& l) { return l.str("state") == "closed"; });
    ASSERT_GT(closed, blocked);
    // The difference of the two times is checked, not the times themselves, so the test does not
    // depend on when the advert button's tap led to the interstitial.
    EXPECT_NEAR(trace.lines()[closed].num("t") - trace.lines()[shown].num("t"), 1.0, 1e-6);
    int answer = trace.find("recv", name("onCloseReturn"), closed);
    // The answer must be the line right after the closing, with no other event between them.
    EXPECT_EQ(answer, closed + 1);
    int pressed = trace.find("log", [](const Line& l) { return l.str("text") == "demo: pressed"; });
    ASSERT_GT(pressed, closed) << "only the tap after the interstitial presses the button";
    // Searching again from the line after the first press must find nothing. The script taps
    // "home" twice, so a second press would mean the blocked tap had got through late.
    EXPECT_EQ(
        trace.find(
            "log", [](const Line& l) { return l.str("text") == "demo: pressed"; }, pressed + 1),
        -1);
}

// Two seconds end at frame 60, so a headless run advances 1/30 of a second of game time per frame,
// however fast the machine draws.
TEST(VoyageEndToEnd, HeadlessSecondsEndsOnGameTime) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    Result r = runVoyage("--headless --demo --seconds 2 --data " + dir.path() + " --trace " +
                         dir.path() + "/trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "trace.jsonl");
    int exitLine = trace.find("exit");
    ASSERT_GE(exitLine, 0);
    EXPECT_NEAR(trace.lines()[exitLine].num("t"), 2.0, 1e-6);
    EXPECT_EQ(trace.lines()[exitLine].num("frame"), 60);
}

TEST(VoyageEndToEnd, BadCommandLinesEndWithOneLineAndStatusTwo) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    writeFile(dir / "broken.script", "{\"tap\": [1, 2]}\n{\"tap\": \n");
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--bogus", "unknown option \"--bogus\""},
        {"--window 0x5", "--window needs a size"},
        {"--window", "--window needs a size"},
        {"--seconds soon", "--seconds needs a number"},
        {"--banner-height -3", "--banner-height needs"},
        {"--promo-server ftp://127.0.0.1:21", "--promo-server needs"},
        {"--promo-server http://127.0.0.1:8080/path", "--promo-server needs"},
        {"--renderer vulkan", "--renderer needs software or gles"},
        {"--headless --script " + dir.path() + "/missing.script",
         "cannot read the script " + dir.path() + "/missing.script"},
        {"--headless --script " + dir.path() + "/broken.script", "broken.script:2: not JSON"},
    };
    // The checks inside are EXPECTs that print the arguments, so one failing case does not hide
    // the ones after it.
    for (const auto& c : cases) {
        // The --data option comes after the case's own arguments. For the bare --window case the
        // next word is therefore --data, which must be refused as a size just like 0x5.
        Result r = runVoyage(c.args + " --data " + dir.path());
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        // Passing 0 to rfind allows a match at the start only, so this tests that the output
        // begins with the program's name.
        EXPECT_EQ(r.output.rfind("voyage: ", 0), 0u) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        // Exactly one newline means one line: a usage text printed along with the message would
        // fail here.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n"
                                                                         << r.output;
    }
    Result help = runVoyage("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    // Every script command is listed, the gate's answers too.
    EXPECT_NE(help.output.find("(tap, drag, rub, touch,"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("key, shot, platform, app, gate, quit;"), std::string::npos)
        << help.output;
}

// The guide's worked example, started in a folder of its own as from the repository's
// root: it pays Packing's coins and writes its two screenshots under build/ there, not
// into the repository. Its Play button is the main menu's "menuPlay".
TEST(VoyageEndToEnd, TheGuidesExampleWritesItsShotsUnderBuild) {
    ScratchDir dir;
    fs::create_directories(dir / "build");
    // The cd happens in the shell that std::system starts, so the test's own working folder stays
    // as it was. The relative paths for data, trace and shots then fall in the scratch folder,
    // while the script is named by its full path. The && keeps voyage from starting elsewhere if
    // the cd fails.
    const std::string cmd = "cd '" + dir.path() + "' && " + e2e::voyageCommand() +
                            " --headless --start GamePlayScenePacking --data data --script '" +
                            VOYAGE_SOURCE_DIR "/docs/examples/packing.script' --trace t.jsonl" +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::exists(fs::path(dir / "build") / "packing-start.png"));
    EXPECT_TRUE(fs::exists(fs::path(dir / "build") / "packing-done.png"));
    Trace trace(dir / "t.jsonl");
    // A negative index means no such line: every command of the example was carried out without an
    // error.
    EXPECT_LT(trace.find("script_error"), 0);
    EXPECT_GE(trace.find("setting",
                         [](const Line& l) {
                             // The value is read straight from the JSON object, since Line::num
                             // would also accept a real number. json_integer_value gives 0 for
                             // anything but an integer, so a total stored as text would not match
                             // 30.
                             return l.str("key") == "totalCoins" &&
                                    json_integer_value(json_object_get(l.obj, "value")) == 30;
                         }),
              0);
}

TEST(VoyageEndToEnd, TheMainMenusPlayButtonIsNamedForScripts) {
    ScratchDir dir;
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before voyage starts.
    std::ofstream(dir / "s.script") << "{\"at\": 7.0, \"tap\": \"menuPlay\"}\n"
                                       "{\"at\": 8.0, \"quit\": true}\n";
    Result r = runVoyage("--headless --data " + dir.path() + "/data --script " + dir.path() +
                         "/s.script --trace " + dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    // An unknown name leaves a script_error line, as in the first test, so having none shows that
    // "menuPlay" was found. The story scene below then shows that the tap worked.
    EXPECT_LT(trace.find("script_error"), 0);
    EXPECT_GE(
        trace.find("scene", [](const Line& l) { return l.str("name") == "GamePlaySceneStory"; }),
        0);
}

// Checks the full list of scenes entered during one second, so an extra scene between the launch
// and the chosen one would fail as well.
TEST(VoyageEndToEnd, StartOpensTheNamedSceneAfterTheLaunchDefaults) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    Result r = runVoyage("--headless --start GamePlayScenePacking --seconds 1 --data " +
                         dir.path() + " --trace " + dir.path() + "/trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "trace.jsonl");
    std::vector<std::string> scenes;
    for (const Line& line : trace.lines()) {
        if (line.ev() == "scene") scenes.push_back(line.str("name"));
    }
    // The launch scene writes the defaults, then the chosen scene runs from frame 1.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Policy", "GamePlayScenePacking"}));

    // A wrong scene name ends like a bad command line, with status 2, and the message must also
    // offer a name that does exist.
    Result wrong = runVoyage("--headless --start GamePlaySceneNowhere --data " + dir.path());
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("no scene \"GamePlaySceneNowhere\""), std::string::npos)
        << wrong.output;
    EXPECT_NE(wrong.output.find("GamePlayScenePacking"), std::string::npos) << wrong.output;
}

TEST(VoyageEndToEnd, BackgroundThenALaterForegroundEndsWellAndAShotThereIsRefused) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    writeFile(dir / "bg.script",
              "{\"at\": 1, \"app\": \"background\"}\n"
              "{\"after\": 0.5, \"shot\": \"" +
                  dir.path() +
                  "/bg.png\"}\n"
                  "{\"at\": 3, \"app\": \"foreground\"}\n"
                  "{\"after\": 0.5, \"quit\": true}\n");
    // By the script's clock: background at 1, the shot at 1.5, foreground at 3 and quit at 3.5.
    // That clock has to run on in the background, or the foreground command would never come due.
    Result r = runVoyage("--headless --script " + dir.path() + "/bg.script --data " + dir.path() +
                         " --trace " + dir.path() + "/trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "trace.jsonl");
    std::vector<std::string> states;
    bool refused = false;
    for (const Line& line : trace.lines()) {
        if (line.ev() == "app") states.push_back(line.str("state"));
        if (line.ev() == "script_error" && line.str("command") == "shot") refused = true;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_TRUE(refused);
    // The refusal has to be real as well as reported, so no picture may be left on disk.
    EXPECT_FALSE(fs::exists(dir / "bg.png"));
    // Game time stood still for the two seconds in the background.
    int exitLine = trace.find("exit");
    ASSERT_GE(exitLine, 0);
    // The script ends at 3.5 and the 2 seconds from 1 to 3 do not count, which leaves 1.5. The
    // tolerance of 0.1 allows for a few frames around the switches.
    EXPECT_NEAR(trace.lines()[exitLine].num("t"), 1.5, 0.1);
}

TEST(VoyageEndToEnd, WithoutAServerOneLineSaysSoAndNoRequestLogsItsFailure) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    Result r = runVoyage("--headless --start GamePlaySceneStory --seconds 2 --data " + dir.path() +
                         " --trace " + dir.path() + "/trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "trace.jsonl");
    int serverLines = 0, failureLines = 0, requests = 0;
    for (const Line& line : trace.lines()) {
        // Requests are counted before the filter below, which drops every line that is not a log
        // line.
        if (line.ev() == "http") ++requests;
        if (line.ev() != "log") continue;
        const std::string text = line.str("text");
        if (text.find("no promotion server is configured") != std::string::npos) ++serverLines;
        if (text.rfind("http: GET", 0) == 0) ++failureLines;
    }
    // Without this check, a run that made no requests at all would pass the test for zero failure
    // lines.
    EXPECT_GT(requests, 0);  // the trace keeps the requests
    EXPECT_EQ(serverLines, 1);
    EXPECT_EQ(failureLines, 0);
}

// The program writes its log lines to standard error a frame at a time, and the rest at
// its end: every line of the trace's "log" events is there, in the trace's order, and
// nothing else of the log.
TEST(VoyageEndToEnd, StandardErrorHoldsEveryLogLineInTheTracesOrder) {
    ASSERT_TRUE(fs::exists(kVoyage)) << "build the voyage target first";
    ScratchDir dir;
    const std::string err = dir.path() + "/stderr.txt";
    // A group, so that its own redirection of standard error stands over the runner's.
    Result r = test::runChild(
        "{ " + e2e::voyageCommand() +
        " --headless --script " VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script --data " +
        dir.path() + " --trace " + dir.path() + "/trace.jsonl >/dev/null 2>'" + err + "'; }");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> expected;
    Trace trace(dir / "trace.jsonl");
    for (const Line& line : trace.lines()) {
        if (line.ev() != "log") continue;
        // One log event can hold several lines of text, and standard error shows them as separate
        // lines. Splitting on newlines makes the two lists comparable: an event with the text "a",
        // a newline and "b" gives two entries.
        std::istringstream text(line.str("text"));
        for (std::string part; std::getline(text, part);) expected.push_back(part);
    }
    std::vector<std::string> written;
    std::ifstream in(err);
    for (std::string part; std::getline(in, part);) written.push_back(part);
    // Two empty lists would be equal too, so the run must first prove that it logged a good
    // amount.
    ASSERT_GT(expected.size(), 1000u);
    // Comparing whole lists catches a missing, repeated, extra or misplaced line in one check.
    EXPECT_EQ(written, expected);
}

}  // namespace
