// Settings store: persistence through the file, damaged and half-written files, a folder in
// the temporary file's place, a full disk, kept types, and how often the file is written.
#include "engine/platform/settings_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include "tests/support/platform_test_support.h"
#include "tests/support/small_disk.h"

namespace {
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::TraceRecorder;
using platform_test::writeFile;
namespace fs = std::filesystem;

// Drives a settings store that keeps typed values in memory and saves them as JSON by writing a
// temporary file and renaming it over the real one. The usual path is open, some sets that mark
// the store dirty, then flush, endFrame or the destructor to write, and a second store on the same
// file to prove what reached the disk. Other tests put obstacles at the file or at its temporary
// path and check that the last good values survive, that the log names the trouble and that
// pending values are kept for a later write.
TEST(SettingsStore, ValuesSurviveInANewStoreOnTheSameFile) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    // The explicit length of 3 is needed: built from the literal alone, the string would end at
    // the NUL and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        eng::SettingsStore store;
        store.open(file);
        store.setBool("KSound", true);
        store.setBool("scaleY", false);
        store.setInt("totalCoins", 20);
        // LLONG_MAX is 2^63 - 1, which a double rounds to 2^63, so this value comes back wrong if
        // integers pass through floating point on the way to or from the file.
        store.setInt("big", LLONG_MAX);
        store.setInt("low", LLONG_MIN);
        store.setString("rulesMetaResponce", "NULL");
        store.setString("unicode", "Gr\xc3\xbc\xc3\x9f \"quoted\" \\ / \n");
        store.setString("empty", "");
        store.setString("nul", withNul);
        ASSERT_TRUE(store.flush());
    }
    eng::SettingsStore again;
    again.open(file);
    EXPECT_TRUE(again.getBool("KSound", false));
    EXPECT_FALSE(again.getBool("scaleY", true));
    EXPECT_EQ(again.getInt("totalCoins", 0), 20);
    EXPECT_EQ(again.getInt("big", 0), LLONG_MAX);
    EXPECT_EQ(again.getInt("low", 0), LLONG_MIN);
    EXPECT_EQ(again.getString("rulesMetaResponce", ""), "NULL");
    EXPECT_EQ(again.getString("unicode", ""), "Gr\xc3\xbc\xc3\x9f \"quoted\" \\ / \n");
    // A stored empty string is a value of its own. The default is for keys that are absent or hold
    // another type, so "default" must not appear here.
    EXPECT_EQ(again.getString("empty", "default"), "");
    EXPECT_EQ(again.getString("nul", ""), withNul);
    EXPECT_EQ(again.getInt("absent", -3), -3);
    // A successful write ends with the rename, which leaves nothing under the temporary name.
    EXPECT_FALSE(fs::exists(again.temporaryPath()));
}

// Reads never convert between types: a key read under the wrong one gives the caller's default.
// The defaults are chosen to differ from what a conversion would give, such as 7 for the true in
// "b", which would convert to 1.
TEST(SettingsStore, AValueKeepsTheTypeItWasWrittenWith) {
    ScratchDir dir;
    writeFile(dir / "settings.json",
              R"({"b": true, "i": 1, "s": "true", "r": 1.5, "n": null, "a": [1]})");
    // The recorder stands before the store opens, so a line logged during loading is caught as
    // well as one logged at a read.
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(dir / "settings.json");
    // Read under every type: only the written one gives the value.
    EXPECT_TRUE(store.getBool("b", false));
    EXPECT_EQ(store.getInt("b", 7), 7);
    EXPECT_EQ(store.getString("b", "d"), "d");
    EXPECT_EQ(store.getInt("i", 7), 1);
    EXPECT_FALSE(store.getBool("i", false));
    EXPECT_EQ(store.getString("i", "d"), "d");
    EXPECT_EQ(store.getString("s", "d"), "true");
    EXPECT_FALSE(store.getBool("s", false));
    EXPECT_EQ(store.getInt("s", 7), 7);
    // Kinds the store never writes are ignored, and said so.
    EXPECT_EQ(store.getInt("r", 7), 7);
    EXPECT_EQ(store.getString("n", "d"), "d");
    EXPECT_NE(rec.logText().find("\"r\""), std::string::npos);

    // Writing under another type replaces the value and its type.
    store.setString("i", "one");
    EXPECT_EQ(store.getInt("i", 7), 7);
    EXPECT_EQ(store.getString("i", ""), "one");
}

// Damage of every listed kind ends the same way: defaults are returned, the log names the file,
// and the store stays usable. In the "cut short" case the 4 is readable in the text but must not
// be salvaged, so the read gives 20.
TEST(SettingsStore, ADamagedOrUnreadableFileIsLoggedAndReadAsEmpty) {
    struct Case {
        const char* name;
        const char* content;  // null: a folder stands where the file should be
    };
    const Case cases[] = {
        {"empty file", ""},
        {"cut short", R"({"totalCoins": 4)"},
        {"not an object", "[1, 2]"},
        {"a bare string", "\"text\""},
        {"binary junk", "\xff\xfe\x01\x02"},
        {"folder in the way", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string file = dir / "settings.json";
        if (c.content)
            writeFile(file, c.content);
        else
            fs::create_directory(file);

        TraceRecorder rec;
        eng::SettingsStore store;
        store.open(file);
        EXPECT_EQ(store.getInt("totalCoins", 20), 20);
        EXPECT_NE(rec.logText().find(file), std::string::npos) << rec.logText();

        // The next write replaces a damaged file with good values.
        store.setInt("totalCoins", 30);
        // The folder case stops here, because replacing a folder with the settings file is not
        // part of what this test expects.
        if (!c.content) continue;
        ASSERT_TRUE(store.flush());
        eng::SettingsStore again;
        again.open(file);
        EXPECT_EQ(again.getInt("totalCoins", 0), 30);
    }
}

// A first launch has no file yet, and that is no damage: defaults apply and the log stays empty,
// unlike in the cases above.
TEST(SettingsStore, AMissingFileIsAQuietEmptyStore) {
    ScratchDir dir;
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(dir / "settings.json");
    EXPECT_TRUE(store.getBool("bannerAllowed", true));
    EXPECT_EQ(rec.logText(), "");
}

TEST(SettingsStore, ALeftoverTemporaryFileLeavesTheLastGoodValues) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    // The path is taken from a store and kept outside the block, since the half-written file can
    // be planted only after that store has written and gone.
    std::string tmp;
    {
        eng::SettingsStore store;
        store.open(file);
        store.setInt("totalCoins", 30);
        ASSERT_TRUE(store.flush());
        tmp = store.temporaryPath();
    }
    // A write interrupted before its rename: a half-written temporary file beside the good one.
    writeFile(tmp, R"({"totalCoins": 4)");

    eng::SettingsStore store;
    store.open(file);
    // The 30 comes from the settings file. The 4 in the temporary file is never taken as a newer
    // value, because only a finished rename makes a write count.
    EXPECT_EQ(store.getInt("totalCoins", 0), 30);

    store.setInt("totalCoins", 40);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(tmp));
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getInt("totalCoins", 0), 40);
}

TEST(SettingsStore, AStaleTemporaryFileIsRemovedAtOpenWithALine) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    // The name is spelled out here because the leftover must stand before any store exists that
    // could give its temporaryPath.
    writeFile(file + ".tmp", R"({"totalCoins": 4)");
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(file);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    EXPECT_NE(rec.logText().find("stale temporary file"), std::string::npos) << rec.logText();
}

// A folder at the temporary path blocked every save of this launch and of every later one.
// One with something in it is moved aside whole; an empty one, made after the store was
// opened, goes at the next write.
TEST(SettingsStore, AFolderAtTheTemporaryPathIsMovedAsideAndSavingWorks) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    // The folder is made before open and has a file in it, so it can't simply be deleted: open has
    // to move it, with its content, to the first aside name.
    fs::create_directories(file + ".tmp/inside");
    writeFile(file + ".tmp/inside/note.txt", "kept");
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(file);
    EXPECT_EQ(readFile(file + ".tmp.aside-1/inside/note.txt"), "kept");
    EXPECT_NE(rec.logText().find("moved aside"), std::string::npos) << rec.logText();
    store.setInt("totalCoins", 30);
    ASSERT_TRUE(store.flush());

    // This folder appears after open has done its clearing, so the write itself must deal with it.
    // It is empty, so nothing is lost when it goes.
    fs::create_directory(store.temporaryPath());
    store.setInt("totalCoins", 40);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(store.temporaryPath()));
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getInt("totalCoins", 0), 40);
}

// A write that runs out of room fails as a whole: the file keeps its last good values,
// no temporary file stays, the failure is logged with its reason, and the values are
// written once there is room again.
TEST(SettingsStore, AFullDiskKeepsTheLastGoodFile) {
    // A file system of 64 KiB is small enough to fill in a test. Where it can't be mounted the
    // test is skipped, and the file size limit test below covers the failing write.
    test::SmallTmpfs disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string file = disk / "settings.json";
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(file);
    store.setInt("totalCoins", 30);
    ASSERT_TRUE(store.flush());
    // The whole text is kept, not just the coin value, so that any change to the file by the
    // failed write shows.
    const std::string good = readFile(file);

    disk.fill();
    // The 8 KiB value is set after the disk is full, so the new file can't be written out and
    // flush must return false.
    store.setString("rulesMetaResponce", std::string(8 * 1024, 'r'));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(readFile(file), good);
    EXPECT_FALSE(fs::exists(store.temporaryPath()));
    EXPECT_NE(rec.logText().find("No space left on device"), std::string::npos) << rec.logText();

    disk.emptyFiller();
    // No set is needed before this frame: the failed flush left the store dirty, and endFrame
    // tries again with the values still in memory.
    store.endFrame();
    EXPECT_FALSE(store.dirty());
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getString("rulesMetaResponce").size(), 8u * 1024);
}

// The same where no file system can be mounted: a file size limit makes the write fail.
TEST(SettingsStore, AWriteCutShortByAFileSizeLimitKeepsTheLastGoodFile) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    {
        eng::SettingsStore store;
        store.open(file);
        store.setInt("totalCoins", 30);
        ASSERT_TRUE(store.flush());
    }
    const std::string good = readFile(file);
    // The checks in the child are plain ifs that return a text, and an empty text means success.
    // The parent turns that text into a test result at the end.
    std::string failure = test::inChildWithFileSizeLimit(4096, [&]() -> std::string {
        TraceRecorder rec;
        eng::SettingsStore store;
        store.open(file);
        // 8192 bytes of text can't fit under the 4096-byte limit, so the write is bound to stop
        // part way.
        store.setString("rulesMetaResponce", std::string(8 * 1024, 'r'));
        if (store.flush()) return "a write over the limit was reported as saved";
        if (readFile(file) != good) return "the last good file changed";
        if (fs::exists(store.temporaryPath())) return "the temporary file stayed";
        if (rec.logText().find("File too large") == std::string::npos)
            return "no line with the reason: " + rec.logText();
        // The limit still stands, but the short text replaces the long one and the whole file fits
        // again. This shows that a failed write does not block later ones.
        store.setString("rulesMetaResponce", "NULL");
        if (!store.flush()) return "a write that fits failed";
        return {};
    });
    EXPECT_EQ(failure, "");
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getString("rulesMetaResponce"), "NULL");
}

// A link planted at the temporary name is replaced, never written through.
TEST(SettingsStore, TheWriteNeverFollowsALinkAtTheTemporaryName) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    const std::string outside = dir / "outside.txt";
    writeFile(outside, "precious");
    eng::SettingsStore store;
    store.open(file);
    // The link is planted after open, since open clears what it finds at the temporary path and
    // the write would then never meet it.
    fs::create_symlink(outside, store.temporaryPath());
    store.setInt("totalCoins", 30);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readFile(outside), "precious");
    // Had the link been kept and renamed, the settings name itself would now be a link to the
    // outside file.
    EXPECT_FALSE(fs::is_symlink(file));
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getInt("totalCoins", 0), 30);
}

// A FIFO where the file should be would block a plain open for good.
TEST(SettingsStore, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(file);
    EXPECT_EQ(store.getInt("totalCoins", 20), 20);
    // The log must give the reason along with the path, so that a refused FIFO can be told from a
    // damaged file.
    EXPECT_NE(rec.logText().find(file + "\" (not a regular file)"), std::string::npos)
        << rec.logText();
    store.setInt("totalCoins", 30);
    ASSERT_TRUE(store.flush());
    // The write goes to the temporary file and is renamed over the FIFO, so the settings name ends
    // as a regular file without the FIFO ever being opened for writing.
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(SettingsStore, TextOverTheLimitIsRefusedOnSetAndOnLoad) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    // These two lengths pin the limit from both sides: 65537 bytes are refused and 65536 are
    // accepted.
    const std::string tooLong(eng::SettingsStore::kMaxStringBytes + 1, 'x');
    const std::string longest(eng::SettingsStore::kMaxStringBytes, 'y');
    {
        TraceRecorder rec;
        eng::SettingsStore store;
        store.open(file);
        store.setString("rulesMetaResponce", "NULL");
        store.setString("rulesMetaResponce", tooLong);
        // A refused set leaves the earlier value in place; it neither cuts the new text to fit nor
        // clears the key.
        EXPECT_EQ(store.getString("rulesMetaResponce"), "NULL");
        EXPECT_NE(rec.logText().find("\"rulesMetaResponce\" are over the 65536-byte limit"),
                  std::string::npos)
            << rec.logText();
        store.setString("rulesExitMetaResponce", longest);
        EXPECT_EQ(store.getString("rulesExitMetaResponce"), longest);
    }
    // The file is written by hand because setString would refuse this text. The store above has to
    // be gone first, as its destructor writes pending values and would replace this content.
    writeFile(file, "{\"rulesMetaResponce\": \"" + tooLong + "\", \"totalCoins\": 3}");
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(file);
    EXPECT_EQ(store.getString("rulesMetaResponce", "none"), "none");
    // Only the oversized entry is dropped on load; its neighbour in the same file is still read.
    EXPECT_EQ(store.getInt("totalCoins", 0), 3);
    EXPECT_NE(rec.logText().find("over the 65536-byte limit; ignored"), std::string::npos)
        << rec.logText();
}

TEST(SettingsStore, WritesAtMostOncePerFrameAndOnlyWhenChanged) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    eng::SettingsStore store;
    store.open(file);

    // A store with no changes writes nothing, so an untouched launch does not create the file.
    store.endFrame();
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_FALSE(fs::exists(file));

    store.setInt("totalCoins", 10);
    store.setInt("totalCoins", 20);
    store.setBool("KSound", true);
    EXPECT_EQ(store.writeCount(), 0);  // nothing is written before the frame ends
    store.endFrame();
    // Three sets, two of them on the same key, make one write at the end of the frame, and the
    // next endFrame finds nothing to do.
    EXPECT_EQ(store.writeCount(), 1);
    store.endFrame();
    EXPECT_EQ(store.writeCount(), 1);

    store.setInt("totalCoins", 20);  // same value: nothing to write
    store.endFrame();
    EXPECT_EQ(store.writeCount(), 1);
    // With nothing pending flush reports success without writing, so its true means that the file
    // is up to date, not that a write took place.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writeCount(), 1);

    store.setBool("KSound", false);
    // flush writes at once, without waiting for the frame to end, and counts as a write like any
    // other.
    store.flush();
    EXPECT_EQ(store.writeCount(), 2);
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getInt("totalCoins", 0), 20);
    EXPECT_FALSE(again.getBool("KSound", true));
}

TEST(SettingsStore, PendingValuesAreWrittenAtDestructionAndKeptAcrossOpen) {
    ScratchDir dir;
    const std::string file = dir / "settings.json";
    {
        eng::SettingsStore store;
        store.setInt("currentLevel", 3);  // before the file is known: in memory
        store.endFrame();
        EXPECT_EQ(store.writeCount(), 0);
        // Opening merges the file into what is already held: the value set before open stays and
        // remains dirty, or it would never reach the file.
        store.open(file);
        EXPECT_EQ(store.getInt("currentLevel", 0), 3);
        EXPECT_TRUE(store.dirty());
    }  // no endFrame: the destructor writes
    eng::SettingsStore again;
    again.open(file);
    EXPECT_EQ(again.getInt("currentLevel", 0), 3);
}

TEST(SettingsStore, AFailedWriteKeepsTheValuesForTheNextFrame) {
    ScratchDir dir;
    // The folder is left out on purpose, so the first writes have nowhere to create their file.
    const std::string folder = dir / "later";
    TraceRecorder rec;
    eng::SettingsStore store;
    store.open(folder + "/settings.json");
    store.setInt("totalCoins", 30);
    EXPECT_FALSE(store.flush());
    // This is the second failed attempt after the flush, and the log must still hold a single
    // line.
    store.endFrame();
    EXPECT_TRUE(store.dirty());
    // One line for a failing file, not one per frame.
    EXPECT_EQ(rec.ofKind("log").size(), 1u) << rec.logText();
    EXPECT_NE(rec.logText().find(folder), std::string::npos);

    fs::create_directory(folder);
    // Creating the folder is all that changes. The value is still pending, so this frame writes
    // it, and writeCount goes from 0 to 1 because failed attempts are not counted.
    store.endFrame();
    EXPECT_EQ(store.writeCount(), 1);
    EXPECT_NE(readFile(folder + "/settings.json").find("30"), std::string::npos);
}

// No file is opened, so tracing does not depend on saving. The last set repeats a value and still
// gives a fourth event, though such a set causes no write. std::get throws on another type, so
// these reads also check that each value was traced as bool, long long or string.
TEST(SettingsStore, EverySetIsTracedWithItsValueInItsOwnType) {
    TraceRecorder rec;
    eng::SettingsStore store;
    store.setBool("KSound", true);
    store.setInt("totalCoins", 20);
    store.setString("adImagePath", "NULL");
    store.setInt("totalCoins", 20);

    auto events = rec.ofKind("setting");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(std::get<std::string>(*events[0].field("key")), "KSound");
    EXPECT_EQ(std::get<bool>(*events[0].field("value")), true);
    EXPECT_EQ(std::get<long long>(*events[1].field("value")), 20);
    EXPECT_EQ(std::get<std::string>(*events[2].field("value")), "NULL");
}

}  // namespace
