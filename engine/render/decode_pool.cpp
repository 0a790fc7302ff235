// The decode pool: a queue of jobs under one mutex, served by a few workers; each
// job is run once, by a worker or by the thread that takes it, whichever comes first.
#include "engine/render/decode_pool.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/threads.h"

namespace eng {

struct DecodeTicket::Job {
    std::string fullPath;
    std::atomic<bool> claimed{false};
    std::promise<std::optional<DecodedPixels>> promise;
    std::future<std::optional<DecodedPixels>> result = promise.get_future();

    // True when this call ran the job; false when someone else has it.
    bool runIfFree() {
        if (claimed.exchange(true)) return false;
        promise.set_value(decodePngFast(fullPath));
        return true;
    }
    // True when this call dropped the job before anyone started it.
    bool dropIfFree() {
        if (claimed.exchange(true)) return false;
        promise.set_value(std::nullopt);
        return true;
    }
    bool done() const {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

namespace {

// Each thread that allocates gets a malloc arena of its own by default, and a
// worker's arena keeps the freed pixels of big pictures as its own free memory: 12
// to 15 MB over a hundred scene switches. One arena for the process keeps the peak
// at that of decoding on the main thread alone, at no measurable cost in switch
// time (the workers allocate a few large blocks per picture).
//
// By default a picture's pixels (0.1 to 2.5 MB) are mapped afresh, or taken from heap
// memory that was given back to the system when the last scene's pictures were freed:
// either way each of their pages is faulted in as the decoder first writes it, which
// often took longer than the decoding itself. Pictures come from the heap up to
// kMostFromHeap, and up to kKeptFree of freed memory at its end is kept for the next
// scene's pictures; a hundred switches peak as high as with the defaults.
void tuneMalloc() {
#if defined(__GLIBC__)
    // More than a picture of 4096 x 2048; glibc's own bound where longs are 64 bits
    // (where they are 32, its bound is 512 KB).
    constexpr int kMostFromHeap = sizeof(long) == 8 ? 32 << 20 : 512 << 10;
    constexpr int kKeptFree = 16 << 20;  // about two scenes' pictures
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kMostFromHeap);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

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

    // All under one lock and one wake-up: waking the workers one job at a time cost the
    // main thread a system call per picture.
    void post(std::vector<std::shared_ptr<DecodeTicket::Job>> jobs) {
        // Without threads every job is decoded by the thread that takes it, as it is for
        // a job no worker has reached yet.
        if (!kThreadsAvailable || jobs.empty()) return;
        {
            std::lock_guard lock(mutex_);
            if (workers_.empty()) start();
            for (auto& job : jobs) jobs_.push_back(std::move(job));
        }
        if (jobs.size() == 1) {
            wake_.notify_one();
        } else {
            wake_.notify_all();
        }
    }

    // A queued job nobody has started, the last queued first (a batch is queued the
    // largest first, so this is its smallest), or null.
    std::shared_ptr<DecodeTicket::Job> unstarted() {
        std::lock_guard lock(mutex_);
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.back());
            jobs_.pop_back();
            if (!job->claimed.load()) return job;
        }
        return nullptr;
    }

  private:
    void start() {
        tuneMalloc();
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, kMostDecodeWorkers);
        for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { serve(); });
    }
    void serve() {
        for (;;) {
            std::shared_ptr<DecodeTicket::Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;  // stopping, nothing left
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job->runIfFree();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<DecodeTicket::Job>> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

std::optional<DecodedPixels> DecodeTicket::take() {
    if (!job_->runIfFree()) {
        // A worker has it: the time it takes goes to the pictures queued behind it.
        while (!job_->done()) {
            auto other = pool().unstarted();
            if (!other) break;
            other->runIfFree();
        }
    }
    return job_->result.get();
}

void DecodeTicket::settle() {
    // A started job is waited for.
    if (!job_->dropIfFree()) job_->result.wait();
}

void DecodeTicket::drop() {
    if (job_) job_->dropIfFree();
}

DecodeTicket& DecodeTicket::operator=(DecodeTicket&& other) noexcept {
    if (this != &other) {
        drop();
        job_ = std::move(other.job_);
    }
    return *this;
}

DecodeTicket decodeOnPool(const std::string& fullPath) {
    return std::move(decodeOnPool(std::vector<std::string>{fullPath}).front());
}

std::vector<DecodeTicket> decodeOnPool(const std::vector<std::string>& fullPaths) {
    std::vector<std::shared_ptr<DecodeTicket::Job>> jobs;
    std::vector<DecodeTicket> tickets;
    jobs.reserve(fullPaths.size());
    tickets.reserve(fullPaths.size());
    for (const auto& path : fullPaths) {
        auto job = std::make_shared<DecodeTicket::Job>();
        job->fullPath = path;
        jobs.push_back(job);
        tickets.emplace_back(std::move(job));
    }
    pool().post(std::move(jobs));
    return tickets;
}

}  // namespace eng
