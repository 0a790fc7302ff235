// Record and replay: a scripted run recorded with --record replays through --script to
// the same trace, frame for frame; the script's own progress lines aside.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/trace_compare.h"
#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::writeFile;

// The script's bookkeeping differs between the two runs by nature.
const std::set<std::string> kScriptLines = {"script", "script_error", "shot"};

TEST(RecordReplay, ARecordedRunReplaysToTheSameTrace) {
    ScratchDir dir;
    // Gestures of every kind, a phone message, the back key and its dialog, a trip to the
    // background, and the run's end by its length.
    writeFile(dir / "run.script",
              "{\"at\": 10.0, \"tap\": [519, 470]}\n"
              "{\"at\": 11.5, \"tap\": [560, 100]}\n"
              "{\"at\": 13.0, \"tap\": \"Button_1\"}\n"
              "{\"at\": 14.0, \"platform\": {\"calling_method_name\": \"returnFromAD\"}}\n"
              "{\"at\": 20.0, \"drag\": \"btn0\", \"to\": \"fixed5\", \"steps\": 4}\n"
              "{\"at\": 21.5, \"key\": \"back\"}\n"
              "{\"at\": 23.0, \"tap\": \"no\"}\n"
              "{\"at\": 24.0, \"app\": \"background\"}\n"
              "{\"at\": 25.0, \"app\": \"foreground\"}\n"
              "{\"at\": 26.0, \"drag\": \"btn1\", \"to\": \"fixed5\", \"steps\": 4}\n"
              "{\"at\": 27.5, \"rub\": [320, 400], \"over\": [320, 400], \"moves\": 4}\n");
    auto first =
        e2e::runVoyage("--headless --seconds 32 --data " + dir.path() + "/first --script " +
                       dir.path() + "/run.script --record " + dir.path() +
                       "/recorded.script --trace " + dir.path() + "/first.jsonl");
    ASSERT_EQ(first.status, 0) << first.output;
    auto replay =
        e2e::runVoyage("--headless --data " + dir.path() + "/second --script " + dir.path() +
                       "/recorded.script --trace " + dir.path() + "/second.jsonl");
    ASSERT_EQ(replay.status, 0) << replay.output;

    auto expected = e2e::traceLines(dir / "first.jsonl", dir / "first", kScriptLines);
    auto got = e2e::traceLines(dir / "second.jsonl", dir / "second", kScriptLines);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(e2e::firstDifference(expected, got), "");
    e2e::Trace trace(dir / "second.jsonl");
    EXPECT_LT(trace.find("script_error"), 0);
    EXPECT_GE(
        trace.find("scene",
                   [](const e2e::Line& l) { return l.str("name") == "GamePlayScenePacking"; }),
        0);
    // Written as raw events stamped with their frames.
    std::string recorded = readFile(dir / "recorded.script");
    EXPECT_NE(recorded.find("\"touch\": \"moved\", \"px\": "), std::string::npos);
    EXPECT_NE(recorded.find("\"key\": \"back\", \"released\": true"), std::string::npos);
    EXPECT_NE(recorded.find("\"quit\": true"), std::string::npos);
}

}  // namespace
