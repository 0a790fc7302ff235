// Whole-file writes through a checked temporary file and a rename.
#include "engine/platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {

std::string failure(const char* step, const std::string& path, int err) {
    return std::string(step) + " " + path + ": " + std::strerror(err);
}

}  // namespace

std::string replacingTemporaryPath(const std::string& path) {
    return path + ".part";
}

bool writeFileReplacing(const std::string& path, const uint8_t* bytes, size_t size,
                        std::string& error) {
    const std::string part = replacingTemporaryPath(path);
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failure("open", part, errno);
        return false;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing without an error would loop for ever; a full
            // disk reports ENOSPC on the next try, so name that.
            error = failure("write", part, n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(part.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Delayed allocation may report a full disk only here.
    if (::close(fd) != 0) {
        error = failure("close", part, errno);
        ::unlink(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        error = "rename " + part + " to " + path + ": " + std::strerror(errno);
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
