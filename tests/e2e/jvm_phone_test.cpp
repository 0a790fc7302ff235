// The phone side through a real JVM: the Java program loads the game's JNI library, runs
// the game on a native thread and answers it; its trace must be the desktop stand-in's,
// frame for frame. Skipped when the build found no JDK.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/trace_compare.h"
#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::writeFile;

struct JvmCase {
    const char* name;
    std::string script;
    const char* options;
    const char* answer;  // a trace kind that shows the phone side answered
};

class JvmPhoneSide : public ::testing::TestWithParam<JvmCase> {};

// Runs the Java program with the library and these voyage options. A sanitized library
// runs with the sanitizers' runtimes preloaded; the JVM's own signal handling (it takes
// SIGSEGV for its null checks) stays its own, and leak checking is off in its process
// (the JVM keeps what it allocates until exit; the desktop runs check the game's leaks).
e2e::Result runJava(const std::string& args) {
#ifdef VOYAGE_JNI_LIBRARY
    std::string env;
    if (!std::string(VOYAGE_JAVA_PRELOAD).empty()) {
        env = "LD_PRELOAD='" VOYAGE_JAVA_PRELOAD
              "' ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:"
              "abort_on_error=1 ";
    }
    return test::runChild(
        env + "'" + VOYAGE_JAVA +
        "' -cp '" VOYAGE_JAVA_CLASSES
        "' com.brindlefox.MarigoldTidewaterVoyage.VoyagePhone '" VOYAGE_JNI_LIBRARY "' " +
        args);
#else
    (void)args;
    return {};
#endif
}

TEST_P(JvmPhoneSide, WritesTheDesktopStandInsTraceFrameForFrame) {
    if (std::string(VOYAGE_JAVA).empty())
        GTEST_SKIP() << "no JDK was found at configure time (tools/install-deps.sh installs "
                        "openjdk-17-jdk-headless): the JNI library was not built";
    const JvmCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "run.script", c.script);
    auto args = [&](const std::string& side) {
        return std::string(c.options) + " --data " + dir.path() + "/" + side + " --script " +
               dir.path() + "/run.script --trace " + dir.path() + "/" + side + ".jsonl";
    };
    auto desktop = e2e::runVoyage("--headless " + args("desktop"));
    ASSERT_EQ(desktop.status, 0) << desktop.output;
    auto java = runJava(args("java"));
    ASSERT_EQ(java.status, 0) << java.output;

    auto expected = e2e::traceLines(dir / "desktop.jsonl", dir / "desktop");
    auto got = e2e::traceLines(dir / "java.jsonl", dir / "java");
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(e2e::firstDifference(expected, got), "");
    // The run did cross the boundary both ways.
    e2e::Trace trace(dir / "java.jsonl");
    EXPECT_GE(trace.find("send"), 0);
    EXPECT_GE(trace.find(c.answer), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, JvmPhoneSide,
    ::testing::Values(
        // Banner, interstitials with their close reports, settings and scenes.
        JvmCase{"LaunchToPacking", e2e::launchToPackingScript(), "", "recv"},
        // Every activity, the photo saved at the end of the trip.
        JvmCase{"WholeTrip", readFile(VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script"), "",
                "photo_saved"},
        // "savePhoto": the photo scene's Save button.
        JvmCase{"SavePhoto", "{\"at\": 4, \"tap\": [84, 610]}\n{\"at\": 6, \"quit\": true}\n",
                "--start GamePlaySceneSnapShot", "photo_saved"}),
    [](const ::testing::TestParamInfo<JvmCase>& p) { return std::string(p.param.name); });

}  // namespace
