// Full file systems for tests: a small tmpfs mounted for the test (needs root and a
// kernel that lets this process mount), and a child process whose files cannot grow past
// a size (RLIMIT_FSIZE), which anyone can have.
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace test {

// A tmpfs of `bytes` mounted on a fresh folder while the object lives.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(size_t bytes) {
        if (::geteuid() != 0) {
            why_ = "not root, so no tmpfs can be mounted for the full-disk case";
            return;
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / "voyage-full-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = tmpl;
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("mount -t tmpfs refused: ") + std::strerror(errno);
            ::rmdir(path_.c_str());
            path_.clear();
            return;
        }
        mounted_ = true;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Fills what is left with one file (removed by emptyFiller), so the next write fails
    // with ENOSPC.
    void fill() const {
        std::ofstream out(filler(), std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), block.size())) {
        }
    }
    void emptyFiller() const { std::filesystem::remove(filler()); }

  private:
    std::string filler() const { return path_ + "/filler"; }
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

// Runs `body` in a child process whose files cannot grow past `bytes` (a write beyond
// fails with EFBIG, as on a disk with that much room). `body` returns "" when all its
// checks held, else what went wrong; that text comes back here ("" from a child that
// died comes back as a description of its death).
inline std::string inChildWithFileSizeLimit(size_t bytes,
                                            const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
        rlimit limit{bytes, bytes};
        std::string result = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : "setrlimit failed";
        if (result.empty()) result = "ok";
        // Outside the limit's reach: a pipe is not a file.
        (void)!::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (text.empty())
        return "the child ended without a result (status " + std::to_string(status) + ")";
    return text == "ok" ? "" : text;
}

}  // namespace test
