// File stamps from stat(2).
#include "engine/platform/file_stamp.h"

#include <sys/stat.h>

namespace eng {

// Takes device, inode, size and modification time from one stat() call, folding seconds and
// nanoseconds into one count (2 s and 5 ns give 2000000005); failure gives nullopt.
std::optional<FileStamp> fileStampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
        static_cast<long long>(info.st_size),
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

}  // namespace eng
