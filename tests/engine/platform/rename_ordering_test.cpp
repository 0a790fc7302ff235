// Which file systems keep a replacing rename whole through a power cut without a sync.
#include "engine/platform/rename_ordering.h"

#include <gtest/gtest.h>

namespace {

// Checks the yes-or-no answer on whether a replacing rename can be relied on without a sync, from
// a file system type with its mount options or from a folder path. For ext4 the options decide:
// data=writeback or noauto_da_alloc turns a yes into a no. Types that are network, layered or
// empty get a no.
TEST(RenameOrdering, OnlyFileSystemsThatWriteTheDataFirstAreTrusted) {
    struct Case {
        const char* type;
        const char* options;
        bool trusted;
    } cases[] = {
        {"ext4", "rw,errors=remount-ro", true},
        {"ext4", "rw,data=ordered", true},
        {"ext4", "rw,data=journal", true},
        {"ext4", "rw,data=writeback", false},
        {"ext4", "rw,noauto_da_alloc", false},
        {"ext4", "rw,auto_da_alloc", true},
        {"ext3", "rw", true},
        {"btrfs", "rw,ssd,space_cache=v2", false},
        {"tmpfs", "rw,size=64k", true},
        {"xfs", "rw,attr2,inode64", false},
        {"f2fs", "rw,lazytime", false},
        {"overlay", "rw,lowerdir=/a,upperdir=/b", false},
        {"fuse.sshfs", "rw", false},
        {"nfs4", "rw", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::renameOrdersData(c.type, c.options), c.trusted)
            << c.type << " " << c.options;
    }
}

// With no folder there is nothing to judge by, so the answer falls to the cautious side.
TEST(RenameOrdering, AFolderThatIsNotThereIsNotTrusted) {
    EXPECT_FALSE(eng::renameOrdersDataAt("/no/such/folder/at/all"));
}

}  // namespace
