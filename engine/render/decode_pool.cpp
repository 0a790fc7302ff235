// The decode pool: a queue of jobs under one mutex, served by a few workers.
#include "engine/render/decode_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {
namespace {

class Pool {
  public:
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    void post(std::packaged_task<std::optional<DecodedPixels>()> job) {
        {
            std::lock_guard lock(mutex_);
            if (workers_.empty()) start();
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

  private:
    void start() {
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMostDecodeWorkers);
        for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { serve(); });
    }
    void serve() {
        for (;;) {
            std::packaged_task<std::optional<DecodedPixels>()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;  // stopping, nothing left
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<std::optional<DecodedPixels>()>> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

DecodeResult decodeOnPool(const std::string& fullPath) {
    std::packaged_task<std::optional<DecodedPixels>()> job(
        [fullPath] { return decodePngFast(fullPath); });
    DecodeResult result = job.get_future().share();
    pool().post(std::move(job));
    return result;
}

}  // namespace eng
