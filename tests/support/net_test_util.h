// Helpers of the network tests: driving the main-thread queue, scratch folders, and a
// listener that never completes a connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/main_queue.h"

namespace nettest {

constexpr auto kWaitLimit = std::chrono::seconds(15);  // upper bound of any one wait

// Runs main-thread tasks, as frames would, until done() holds or the limit passes.
inline bool drainUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = kWaitLimit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        eng::mainQueue().drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs main-thread tasks for a while (to see that something does NOT happen).
inline void drainFor(std::chrono::milliseconds span) {
    drainUntil([] { return false; }, span);
}

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "voyage_net_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& entry : std::filesystem::directory_iterator(path_)) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    }

  private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline int boundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

inline int loopbackSocket() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    return fd;
}

// A port on which nothing listens: bound once, then closed.
inline int closedPort() {
    int fd = loopbackSocket();
    int port = boundPort(fd);
    close(fd);
    return port;
}

// Listens with the smallest backlog and never accepts. Once its accept queue is full the
// kernel drops further handshakes, so a client's connect neither succeeds nor is refused:
// it can only time out.
class SilentListener {
  public:
    SilentListener() {
        fd_ = loopbackSocket();
        listen(fd_, 0);
        port_ = boundPort(fd_);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        // Fill the accept queue; the later of these hang in their handshake, unanswered.
        for (int i = 0; i < 3; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
            fillers_.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~SilentListener() {
        for (int fd : fillers_) close(fd);
        close(fd_);
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace nettest
