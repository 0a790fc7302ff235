// The same game on every processor: a cross build (run under the emulator) plays the whole
// trip to the trace of a build for this machine (the reference, given at configure time
// as VOYAGE_REFERENCE_BUILD; tools/test.sh --arm64 and --armhf give build/), line for
// line, and generates the same placeholder pack byte for byte. Skipped without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/trace_compare.h"
#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform_test::readFile;

const std::string kReference = VOYAGE_REFERENCE_BUILD;

#define SKIP_WITHOUT_REFERENCE()                                                             \
    if (kReference.empty())                                                                  \
    GTEST_SKIP() << "no reference build (configure with -DVOYAGE_REFERENCE_BUILD=DIR, a "    \
                    "build of this source for another processor; tools/test.sh --arm64 and " \
                    "--armhf do)"

TEST(CrossProcessor, TheWholeTripsTraceIsTheReferenceBuildsLineForLine) {
    SKIP_WITHOUT_REFERENCE();
    const std::string referenceVoyage = kReference + "/host/voyage";
    ASSERT_TRUE(fs::exists(referenceVoyage)) << referenceVoyage;
    platform_test::ScratchDir dir;
    auto args = [&](const std::string& side) {
        return " --headless --data " + dir.path() + "/" + side +
               " --script " VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script --trace " + dir.path() +
               "/" + side + ".jsonl";
    };
    auto here = e2e::runVoyage(args("here"));
    ASSERT_EQ(here.status, 0) << here.output;
    auto there = test::runChild("'" + referenceVoyage + "'" + args("reference"));
    ASSERT_EQ(there.status, 0) << there.output;

    auto expected = e2e::traceLines(dir / "reference.jsonl", dir / "reference");
    auto got = e2e::traceLines(dir / "here.jsonl", dir / "here");
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(e2e::firstDifference(expected, got), "");
}

TEST(CrossProcessor, ThePlaceholderPackIsTheReferenceBuildsByteForByte) {
    SKIP_WITHOUT_REFERENCE();
    const fs::path ours = VOYAGE_ASSET_DIR, theirs = kReference + "/asset_pack";
    ASSERT_TRUE(fs::is_directory(theirs)) << theirs;
    int files = 0, differing = 0;
    std::string firstDiffering;
    for (const auto& entry : fs::recursive_directory_iterator(ours)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), ours);
        ++files;
        if (readFile(entry.path()) != readFile(theirs / rel)) {
            if (differing++ == 0) firstDiffering = rel.string();
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(differing, 0) << "of " << files << " files, the first " << firstDiffering;
}

}  // namespace
