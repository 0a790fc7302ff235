// Completions of transfers reach the main thread in the order the transfers happened to
// end, which differs from run to run. Those that land before the same drain of the
// main-thread queue (the same frame) are handed on in the order their requests were
// made, so a run against the same server gives the same trace every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace eng {

class LandingOrder {
  public:
    // Request order: (request number, part of it); both grow with the order of asking.
    using Key = std::pair<uint64_t, uint64_t>;

    // Any thread. `deliver` runs on the main thread, after every completion of a lower key
    // that landed before the same drain. A key lands once.
    void land(Key key, std::function<void()> deliver);

  private:
    struct Landed {
        std::mutex mutex;
        std::map<Key, std::function<void()>> waiting;
        bool flushPosted = false;
    };
    static void flush(const std::shared_ptr<Landed>& landed);

    // Shared with the posted flush, which may outlive the owner (each delivery checks that
    // its owner is still alive itself).
    std::shared_ptr<Landed> landed_ = std::make_shared<Landed>();
};

}  // namespace eng
