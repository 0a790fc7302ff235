// Main-thread task queue.
#include "engine/director/main_queue.h"

namespace eng {

// Collects closures under one mutex and runs them in posting order on whichever thread calls
// drain().
void MainQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    // Run with the lock released, so a task may itself call post() without deadlocking on mutex_.
    for (auto& task : batch) task();
}

size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void MainQueue::clear() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

MainQueue& mainQueue() {
    static MainQueue queue;
    return queue;
}

}  // namespace eng
