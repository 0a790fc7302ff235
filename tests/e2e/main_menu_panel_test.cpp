// The main menu's more-games panel through the built program: the back key on the
// title screen leads to the exit dialog, whose "yes" ends the program with status 0,
// without a promotion server (the notice first) and with the local one (the image
// first).
#include <gtest/gtest.h>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"
#include "tools/promo_server/promo_server_core.h"

namespace {

using e2e::Line;
using e2e::runVoyage;
using e2e::Trace;
using platform_test::ScratchDir;
using platform_test::writeFile;

constexpr double kMainMenuAt = 6.4;  // seconds from the launch

int settingAt(const Trace& trace, const std::string& key, bool value, double from) {
    return trace.find("setting", [&](const Line& l) {
        return l.str("key") == key && l.num("t") >= from - 1e-6 &&
               json_is_true(json_object_get(l.obj, "value")) == value;
    });
}

void expectEndedByYes(const Trace& trace, double yesAt) {
    int exit = trace.find("exit");
    ASSERT_GE(exit, 0);
    EXPECT_EQ(trace.lines()[exit].num("status"), 0);
    EXPECT_NEAR(trace.lines()[exit].num("t"), yesAt, 0.1);
    EXPECT_LT(trace.find("script_error"), 0);
}

TEST(MainMenuPanel, WithoutAServerBackClosesTheNoticeThenOpensTheDialogAndYesEnds) {
    ScratchDir dir;
    writeFile(dir / "s.script",
              "{\"at\": 8.0, \"key\": \"back\"}\n"  // case B: the notice goes
              "{\"at\": 8.7, \"key\": \"back\"}\n"  // case C: the plain dialog
              "{\"at\": 9.5, \"tap\": \"yes\"}\n"
              "{\"at\": 11.0, \"quit\": true}\n");
    auto r = runVoyage("--headless --data " + dir.path() + "/data --script " + dir.path() +
                       "/s.script --trace " + dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    // The notice came up with the menu: "isAdShowing" true, then the menu's own false.
    EXPECT_GE(settingAt(trace, "isAdShowing", true, kMainMenuAt), 0);
    // Nothing asked the server from the menu: there was no text to check.
    EXPECT_LT(trace.find("http", [](const Line& l) { return l.num("t") > kMainMenuAt - 1e-6; }), 0);
    EXPECT_GE(trace.find("send",
                         [](const Line& l) {
                             return l.num("t") > 8.6 &&
                                    l.str("json").find("\"hideAd\"") != std::string::npos;
                         }),
              0)
        << "the dialog's opening hides the banner";
    expectEndedByYes(trace, 9.5);
}

TEST(MainMenuPanel, WithTheServerBackTakesTheImageOutThenOpensTheDialogAndYesEnds) {
    promo::PromoServer server;
    ASSERT_GT(server.start(VOYAGE_BINARY_DIR "/promo_root"), 0) << server.error();
    ScratchDir dir;
    writeFile(dir / "s.script",
              "{\"at\": 8.0, \"key\": \"back\"}\n"  // case A: the image goes
              "{\"at\": 8.7, \"key\": \"back\"}\n"  // case C: the tiled dialog
              "{\"at\": 9.5, \"tap\": \"yes\"}\n"
              "{\"at\": 11.0, \"quit\": true}\n");
    auto r = runVoyage("--headless --realtime --promo-server " + server.baseUrl() + " --data " +
                       dir.path() + "/data --script " + dir.path() + "/s.script --trace " +
                       dir.path() + "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    Trace trace(dir / "t.jsonl");
    // The panel asks for both texts again and uses the stored ones.
    for (const char* file : {"start_universal_portrait.txt", "back_exit.xml"}) {
        EXPECT_GE(trace.find("http_done",
                             [&](const Line& l) {
                                 return l.num("t") > kMainMenuAt - 1e-6 && l.flag("ok") &&
                                        l.str("url").find(file) != std::string::npos;
                             }),
                  0)
            << file;
    }
    int shown = settingAt(trace, "isAdShowing", true, kMainMenuAt + 0.01);
    ASSERT_GE(shown, 0) << "the switches bring the image in";
    // The image's back press puts "isAdShowing" back 0.5 s later.
    int hidden = settingAt(trace, "isAdShowing", false, 8.0);
    ASSERT_GE(hidden, 0);
    EXPECT_NEAR(trace.lines()[hidden].num("t"), 8.5, 0.1);
    expectEndedByYes(trace, 9.5);
}

}  // namespace
