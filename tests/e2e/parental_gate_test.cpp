// The parental gate before a link out, through the built program: the main menu's "more
// fun" button opens the store page with link launching on and a stand-in launcher on the
// PATH. A failed gate opens nothing; a passed one opens the page; both trace the outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ScratchDir;
using platform_test::writeFile;

struct GateCase {
    const char* mode;
    bool opens;
};

class ParentalGateRun : public ::testing::TestWithParam<GateCase> {};

TEST_P(ParentalGateRun, TheOutcomeIsTracedAndOnlyAPassOpensTheLink) {
    ScratchDir dir;
    const std::string opened = dir / "opened";
    fs::create_directories(dir / "bin");
    // The launcher the application runs for a link (xdg-open, found on the PATH).
    writeFile(dir / "bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + opened + "'\n");
    fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
    // "more fun" on the main menu, once the menu is up (the banner squeezes it a little).
    writeFile(dir / "gate.script",
              "{\"at\": 9.5, \"tap\": [550, 76]}\n{\"at\": 10.5, \"quit\": true}\n");
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "/usr/bin:/bin";
    setenv("PATH", (dir / "bin:" + oldPath).c_str(), 1);
    auto r =
        e2e::runVoyage("--headless --open-urls --parental-gate " + std::string(GetParam().mode) +
                       " --data " + dir.path() + "/data --script " + dir.path() +
                       "/gate.script --trace " + dir.path() + "/t.jsonl");
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(r.status, 0) << r.output;
    e2e::Trace trace(dir / "t.jsonl");
    int url = trace.find("url");
    ASSERT_GE(url, 0) << "the button did not open a link";
    int gate = trace.find("gate", url);
    ASSERT_GE(gate, 0);
    EXPECT_EQ(trace.lines()[gate].str("outcome"), GetParam().mode);
    EXPECT_EQ(trace.lines()[gate].str("url"), trace.lines()[url].str("url"));
    if (GetParam().opens) {
        // The launcher runs detached: give it time to write.
        for (int i = 0; i < 200 && !fs::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fs::exists(opened));
    } else {
        EXPECT_FALSE(fs::exists(opened));
        EXPECT_LT(trace.find("log",
                             [](const e2e::Line& l) {
                                 return l.str("text").find("launched with") != std::string::npos;
                             }),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ParentalGateRun,
                         ::testing::Values(GateCase{"fail", false}, GateCase{"pass", true}),
                         [](const ::testing::TestParamInfo<GateCase>& p) {
                             return std::string(p.param.mode);
                         });

}  // namespace
