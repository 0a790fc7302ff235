// Asset lookup: the root first, then the search paths in order; found places are
// kept, but never past a change of root or search paths, and a miss is not kept.
#include "engine/platform/asset_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/platform_test_support.h"

namespace {

void touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

TEST(AssetPathsTest, KeptLookupsFollowTheRootAndSearchPaths) {
    platform_test::ScratchDir one, two;
    touch(one / "scenes/a.png");
    touch(one / "b.png");
    touch(two / "misc/a.png");
    eng::AssetPaths paths;
    paths.setRoot(one.path());
    paths.addSearchPath("scenes");
    EXPECT_EQ(paths.find("a.png"), one / "scenes/a.png");
    EXPECT_EQ(paths.find("a.png"), one / "scenes/a.png") << "the same when kept";
    EXPECT_EQ(paths.find("b.png"), one / "b.png") << "the root before the search paths";

    paths.setRoot(two.path());
    paths.clearSearchPaths();
    EXPECT_EQ(paths.find("a.png"), std::nullopt) << "not the old root's";
    paths.addSearchPath("misc");
    EXPECT_EQ(paths.find("a.png"), two / "misc/a.png");

    EXPECT_EQ(paths.find("later.png"), std::nullopt);
    touch(two / "later.png");
    EXPECT_EQ(paths.find("later.png"), two / "later.png") << "a miss is looked up again";
    EXPECT_EQ(paths.find(two / "later.png"), two / "later.png") << "absolute paths as they are";
    EXPECT_EQ(paths.find(""), std::nullopt);
}

}  // namespace
