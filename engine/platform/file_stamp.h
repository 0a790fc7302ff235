// What tells one version of a file from another without reading it: a copy kept in
// memory is still the file's while its stamp is unchanged (a rewrite through a rename
// changes the inode, one in place the size or the time).
#pragma once

#include <optional>
#include <string>

namespace eng {

struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be looked at.
std::optional<FileStamp> fileStampOf(const std::string& path);

}  // namespace eng
