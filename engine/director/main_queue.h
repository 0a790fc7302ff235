// The main-thread task queue: any thread may post; the director drains it at the
// start of every frame, so completions of worker threads run on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainQueue {
  public:
    void post(std::function<void()> task);
    // Runs every task posted before the call; tasks posted while draining wait
    // for the next drain (the next frame).
    void drain();
    size_t pending() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

// The process's one queue.
MainQueue& mainQueue();

}  // namespace eng
