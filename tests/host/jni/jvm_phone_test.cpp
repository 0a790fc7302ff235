// The phone side through a real JVM: the Java program loads the game's JNI library, runs
// the game on a native thread and answers it; its trace must be the desktop stand-in's,
// frame for frame, whether the Java side sits in the JVM's own class path or, as an app's
// classes do, in a class loader of its own. The README's command works as written, and
// the library refuses what is out of its contract instead of crashing the JVM. Skipped
// when the build found no JDK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/trace_compare.h"
#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::writeFile;

constexpr const char* kPackage = "com.brindlefox.MarigoldTidewaterVoyage.";

#define SKIP_WITHOUT_JDK()                                                                \
    if (std::string(VOYAGE_JAVA).empty())                                                 \
    GTEST_SKIP() << "no JDK was found at configure time (tools/install-deps.sh installs " \
                    "openjdk-17-jdk-headless): the JNI library was not built"

// The environment a Java run needs in front of its command. A sanitized library runs with
// the sanitizers' runtimes preloaded; the JVM's own signal handling (it takes SIGSEGV for
// its null checks) stays its own, and leak checking is off in its process (the JVM keeps
// what it allocates until exit; the desktop runs check the game's leaks).
std::string javaEnvironment() {
#ifdef VOYAGE_JNI_LIBRARY
    if (!std::string(VOYAGE_JAVA_PRELOAD).empty()) {
        return "LD_PRELOAD='" VOYAGE_JAVA_PRELOAD
               "' ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:"
               "abort_on_error=1 ";
    }
#endif
    return "";
}

enum class Loader { ClassPath, OwnLoader };

// Runs `mainClass` of the phone side's package with `args`: from the JVM's class path, or
// through the tests' launcher from a class loader of its own; the tests' Java beside it.
e2e::Result runJava(Loader loader, const std::string& mainClass, const std::string& args) {
#ifdef VOYAGE_JNI_LIBRARY
    std::string java = javaEnvironment() + "'" VOYAGE_JAVA "' -cp ";
    if (loader == Loader::ClassPath) {
        java += "'" VOYAGE_JAVA_CLASSES ":" VOYAGE_JAVA_TEST_CLASSES "' ";
    } else {
        java += "'" VOYAGE_JAVA_TEST_CLASSES "' AppLoader '" VOYAGE_JAVA_CLASSES
                "' '" VOYAGE_JAVA_TEST_CLASSES "' -- ";
    }
    return test::runChild(java + kPackage + mainClass + " '" VOYAGE_JNI_LIBRARY "' " + args);
#else
    (void)loader, (void)mainClass, (void)args;
    return {};
#endif
}

struct JvmCase {
    const char* name;
    std::string script;
    const char* options;
    const char* answer;  // a trace kind that shows the phone side answered
    Loader loader = Loader::ClassPath;
};

class JvmPhoneSide : public ::testing::TestWithParam<JvmCase> {};

TEST_P(JvmPhoneSide, WritesTheDesktopStandInsTraceFrameForFrame) {
    SKIP_WITHOUT_JDK();
    const JvmCase& c = GetParam();
    ScratchDir dir;
    writeFile(dir / "run.script", c.script);
    auto args = [&](const std::string& side) {
        return std::string(c.options) + " --data " + dir.path() + "/" + side + " --script " +
               dir.path() + "/run.script --trace " + dir.path() + "/" + side + ".jsonl";
    };
    auto desktop = e2e::runVoyage("--headless " + args("desktop"));
    ASSERT_EQ(desktop.status, 0) << desktop.output;
    auto java = runJava(c.loader, "VoyagePhone", args("java"));
    ASSERT_EQ(java.status, 0) << java.output;
    EXPECT_EQ(java.output.find("jni: no "), std::string::npos) << java.output;

    auto expected = e2e::traceLines(dir / "desktop.jsonl", dir / "desktop");
    auto got = e2e::traceLines(dir / "java.jsonl", dir / "java");
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(e2e::firstDifference(expected, got), "");
    // The run did cross the boundary both ways.
    e2e::Trace trace(dir / "java.jsonl");
    EXPECT_GE(trace.find("send"), 0);
    EXPECT_GE(trace.find(c.answer), 0);
}

const std::string kWholeTrip = readFile(VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script");

INSTANTIATE_TEST_SUITE_P(
    Scripts, JvmPhoneSide,
    ::testing::Values(
        // Banner, interstitials with their close reports, settings and scenes.
        JvmCase{"LaunchToPacking", e2e::launchToPackingScript(), "", "recv"},
        // Every activity, the photo saved at the end of the trip.
        JvmCase{"WholeTrip", kWholeTrip, "", "photo_saved"},
        // The same with the Java side where an app's classes are: a loader of its own,
        // which the frame thread's FindClass would not search.
        JvmCase{"WholeTripFromAnAppsClassLoader", kWholeTrip, "", "photo_saved", Loader::OwnLoader},
        // "savePhoto": the photo scene's Save button.
        JvmCase{"SavePhoto", "{\"at\": 4, \"tap\": [84, 610]}\n{\"at\": 6, \"quit\": true}\n",
                "--start GamePlaySceneSnapShot", "photo_saved"}),
    [](const ::testing::TestParamInfo<JvmCase>& p) { return std::string(p.param.name); });

// The README's JVM command, taken from the README and run as written from a folder laid
// out as the repository with this build as build/ (the user's data folder and PATH
// pointed into the test's scratch folder, so nothing outside it is touched).
TEST(JvmReadme, TheReadmesCommandRunsAsWrittenToTheDesktopsTrace) {
    SKIP_WITHOUT_JDK();
    std::ifstream readme(VOYAGE_SOURCE_DIR "/README.md");
    std::string line, command;
    bool in = false;
    while (std::getline(readme, line)) {
        if (!in && line.find("java -cp build/host/java_classes") == std::string::npos) continue;
        in = true;
        const bool more = !line.empty() && line.back() == '\\';
        command += more ? line.substr(0, line.size() - 1) : line;
        if (!more) break;
    }
    ASSERT_FALSE(command.empty()) << "no `java -cp build/host/java_classes` command in README.md";
    const size_t traceAt = command.find("--trace ");
    ASSERT_NE(traceAt, std::string::npos) << command;
    std::string tracePath = command.substr(traceAt + 8);
    tracePath = tracePath.substr(0, tracePath.find(' '));
    ASSERT_NE(command.find("tests/e2e/whole_trip.script"), std::string::npos) << command;

    ScratchDir dir;
    fs::create_directory_symlink(VOYAGE_BINARY_DIR, dir / "build");
    fs::create_directory_symlink(VOYAGE_SOURCE_DIR "/tests", dir / "tests");
    const fs::path written = fs::path(dir.path()) / tracePath;
    std::error_code ec;
    fs::remove(written, ec);
    const std::string javaDir = fs::path(VOYAGE_JAVA).parent_path().string();
    auto run = test::runChild("cd '" + dir.path() + "' && HOME='" + dir.path() +
                              "' XDG_DATA_HOME='" + dir.path() + "/xdg' PATH='" + javaDir +
                              ":/usr/bin:/bin' " + javaEnvironment() + command);
    ASSERT_EQ(run.status, 0) << command << "\n" << run.output;

    auto desktop = e2e::runVoyage("--headless --data " + dir.path() + "/desktop --script " +
                                  VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script --trace " +
                                  dir.path() + "/desktop.jsonl");
    ASSERT_EQ(desktop.status, 0) << desktop.output;
    auto expected = e2e::traceLines(dir / "desktop.jsonl", dir / "desktop");
    auto got = e2e::traceLines(written.string(), dir / "xdg/marigold-tidewater-voyage");
    fs::remove(written, ec);
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(e2e::firstDifference(expected, got), "");
}

// A Java side that lacks methods the game calls (no RecieveCppMessage, no bannerVisible,
// install with another signature): each is one log line at load, naming it with its
// signature, and one at its first call; the game plays on without a line per call.
TEST(JvmMissingMethods, EachIsNamedOnceAtLoadAndOnceAtItsFirstCall) {
    SKIP_WITHOUT_JDK();
#ifdef VOYAGE_JNI_LIBRARY
    ScratchDir dir;
    auto r = test::runChild(javaEnvironment() +
                            "'" VOYAGE_JAVA "' -cp '" VOYAGE_JAVA_TEST_CLASSES
                            "' AppLoader '" VOYAGE_JAVA_INCOMPLETE_CLASSES "' -- " +
                            kPackage + "AndroidNDKHelper '" VOYAGE_JNI_LIBRARY "' --seconds 20 " +
                            "--data " + dir.path() + "/data");
    EXPECT_EQ(r.status, 0) << r.output;
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = r.output.find(text); at != std::string::npos;
             at = r.output.find(text, at + 1))
            ++n;
        return n;
    };
    const std::string cls = " in com/brindlefox/MarigoldTidewaterVoyage/AndroidNDKHelper";
    EXPECT_EQ(count("jni: no static method RecieveCppMessage (Ljava/lang/String;)V" + cls), 1)
        << r.output;
    EXPECT_EQ(count("jni: no static method bannerVisible ()Z" + cls), 1) << r.output;
    EXPECT_EQ(count("jni: no static method install (IZD)V" + cls), 1) << r.output;
    EXPECT_EQ(count("RecieveCppMessage (Ljava/lang/String;)V dropped"), 1) << r.output;
    EXPECT_EQ(count("install (IZD)V dropped"), 1) << r.output;
    EXPECT_EQ(count("NoSuchMethodError"), 0) << r.output;
    EXPECT_EQ(count("calls to Java methods missing since load were dropped"), 1) << r.output;
    EXPECT_LT(count("jni:"), 12) << r.output;
#endif
}

// The library's contract with the Java side, probed where an app's classes would be.
class JvmContract : public ::testing::Test {
  protected:
    void SetUp() override { SKIP_WITHOUT_JDK(); }
    e2e::Result probe(const std::string& what, const std::string& gameArgs = "",
                      Loader loader = Loader::OwnLoader) {
        return runJava(loader, "ContractProbe", what + " " + gameArgs);
    }
    ScratchDir dir;
};

// A field list that is not [key, value] pairs ([["a"]] once took the JVM down with
// SIGSEGV) is refused with IllegalArgumentException; a good one still traces.
TEST_F(JvmContract, MalformedTraceFieldsAreRefused) {
    auto r = probe("trace");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("refused [[\"a\"]]: nativeTrace: field 1 is not a [key, value] pair"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("accepted a well-formed line"), std::string::npos) << r.output;
}

// A second runGame while a game runs is refused (IllegalStateException) and the first
// game plays on to its own end.
TEST_F(JvmContract, ASecondGameWhileOneRunsIsRefused) {
    auto r = probe("second-game", "--seconds 300 --data " + dir.path() + "/data");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("refused a second game: runGame: a game is already running"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("the first game ended with status 0"), std::string::npos) << r.output;
}

// The JVM exiting while a game runs ends the game before the library's statics go (it
// once crashed in their destructors while the frame thread still ran), and keeps the
// status the Java side exited with. From the class path, where the game also calls Java.
TEST_F(JvmContract, TheJvmExitingWhileAGameRunsEndsTheGameFirst) {
    for (int run = 0; run < 3; ++run) {
        auto r = probe(
            "exit-while-running",
            "--seconds 100000 --data " + dir.path() + "/data --trace " + dir.path() + "/t.jsonl",
            Loader::ClassPath);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("exiting while the game runs"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("SIGSEGV"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("ERROR: AddressSanitizer"), std::string::npos) << r.output;
        // The game's own end was written: the loop stopped, not the process under it.
        e2e::Trace trace(dir / "t.jsonl");
        EXPECT_GE(trace.find("exit"), 0) << r.output;
    }
}

}  // namespace
