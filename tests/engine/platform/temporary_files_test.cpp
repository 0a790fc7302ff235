// Our temporary names, and the clearing of what stands at them: leftovers of killed runs
// go, a person's files and folders never do.
#include "engine/platform/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/platform_test_support.h"

namespace {
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::TraceRecorder;
using platform_test::writeFile;
namespace fs = std::filesystem;

// Tests the two halves of clearing up temporary files: telling our names from others, and removing
// what stands at them. The name checks decide what removeLeftoverTemporaries may delete when it
// goes through one folder, while clearTemporaryPath is given a path and empties it whatever stands
// there. Files, links, FIFOs and empty folders are removed, and a folder with content is moved
// aside instead.
TEST(TemporaryFiles, OnlyOurStagingNamesAreOurs) {
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {
        {"exitImage.png.a1B2c3.part", true},  // a download's
        {"GalleryImageName.png.part", true},  // a capture's
        {"settings.json.tmp", true},          // the settings'
        {"exitImage.png", false},
        {"settings.json", false},
        {"exitImage.png.a1B2c.part", false},  // five letters: not mkstemps's
        {"exitImage.png.a1B2c3d.part", false},
        {"exitImage.png.a1-2c3.part", false},
        {"notes.a1B2c3.part", false},  // not a picture's
        {".png.part", false},
        {"holiday.part", false},
        {"photo-a1B2c3.tmp", false},  // the gallery's own, not this folder's
    };
    for (const auto& c : cases) EXPECT_EQ(eng::isOurTemporaryName(c.name), c.ours) << c.name;
    // The pattern is a prefix, six letters or digits, and a suffix. The caller gives both ends, so
    // the gallery's names match here although isOurTemporaryName turns them down.
    EXPECT_TRUE(eng::matchesStagingPattern("photo-a1B2c3.tmp", "photo-", ".tmp"));
    EXPECT_FALSE(eng::matchesStagingPattern("photo-0001.png", "photo-", ".tmp"));
}

TEST(TemporaryFiles, WhateverStandsAtATemporaryPathIsClearedSafely) {
    ScratchDir dir;
    const std::string outside = dir / "precious.txt";
    writeFile(outside, "precious");
    writeFile(dir / "file.tmp", "half");
    // The link points at a file that must survive, so clearing has to remove the link itself and
    // not its target.
    fs::create_symlink(outside, dir / "link.tmp");
    ASSERT_EQ(::mkfifo((dir / "fifo.tmp").c_str(), 0644), 0);
    fs::create_directory(dir / "empty.tmp");
    fs::create_directories(dir / "full.tmp/sub");
    writeFile(dir / "full.tmp/sub/a.txt", "a");
    fs::create_directory(dir / "full.tmp.aside-1");  // an empty folder is never replaced
    TraceRecorder rec;
    for (const char* name : {"file.tmp", "link.tmp", "fifo.tmp", "empty.tmp", "full.tmp"}) {
        EXPECT_TRUE(eng::clearTemporaryPath(dir / name, "test")) << name;
        // symlink_status looks at the entry itself. A plain exists follows links, and would call a
        // link with a missing target gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    }
    // An empty path is already clear, so it counts as success.
    EXPECT_TRUE(eng::clearTemporaryPath(dir / "nothing.tmp", "test"));
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_TRUE(fs::is_empty(dir / "full.tmp.aside-1"));
    // The name aside-1 is taken by the empty folder made above, so the full one must go on to
    // aside-2. A plain rename could have replaced that empty folder.
    EXPECT_EQ(readFile(dir / "full.tmp.aside-2/sub/a.txt"), "a");
    EXPECT_NE(rec.logText().find("moved aside to \"" + (dir / "full.tmp.aside-2") + "\""),
              std::string::npos)
        << rec.logText();
}

// A kill between a writer's create and its rename leaves its staging file; at start those
// go, from the folder itself only, and nothing else does.
TEST(TemporaryFiles, LeftoversOfOurOwnPatternsAreRemovedAndNothingElse) {
    ScratchDir dir;
    const std::string outside = dir / "precious.txt";
    writeFile(outside, "precious");
    for (const char* name : {"exitImage.png.Ab12Cd.part", "adImage.png.zz99ZZ.part",
                             "GalleryImageName.png.part", "settings.json.tmp"}) {
        writeFile(dir / name, "half");
    }
    // A link under one of our names is removed like a file, which makes five with the four above,
    // and its target stays.
    fs::create_symlink(outside, dir / "newImage.png.Qw12Er.part");
    for (const char* name : {"settings.json", "exitImage.png", "holiday.part", "photo.png.bak"}) {
        writeFile(dir / name, "mine");
    }
    fs::create_directories(dir / "gallery");
    writeFile(dir / "gallery/exitImage.png.Ab12Cd.part", "elsewhere");
    TraceRecorder rec;
    EXPECT_EQ(eng::removeLeftoverTemporaries(dir.path()), 5);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"exitImage.png", "gallery", "holiday.part",
                                              "photo.png.bak", "precious.txt", "settings.json"}));
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_TRUE(fs::exists(dir / "gallery/exitImage.png.Ab12Cd.part"));
    EXPECT_NE(rec.logText().find("exitImage.png.Ab12Cd.part"), std::string::npos);
    // A folder that does not exist gives a count of 0, not an error.
    EXPECT_EQ(eng::removeLeftoverTemporaries(dir / "no-such-folder"), 0);
}

}  // namespace
