// Whether a file system keeps a file replaced by rename whole through a power cut
// without a sync of its own: some write the new file's data before they commit the rename
// that puts it over an old one, others may commit the rename first and leave an empty or
// cut file under the name.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// From the file system's type and its super-block options as /proc/self/mountinfo gives
// them ("ext4", "rw,errors=remount-ro"): ext4 (and ext3) in the default ordered or the
// journalled data mode, with replace-on-rename allocation (auto_da_alloc) left on, order
// the data first; tmpfs and ramfs lose everything in a power cut anyway. Everything else
// (btrfs, whose flush on rename depends on the file's size, xfs, f2fs, network and fuse
// file systems, overlays, anything unknown) is not trusted to.
bool renameOrdersData(std::string_view fsType, std::string_view superOptions);

// The same for the file system that holds `folder`, looked up in /proc/self/mountinfo
// by device number; false when it cannot be told.
bool renameOrdersDataAt(const std::string& folder);

}  // namespace eng
