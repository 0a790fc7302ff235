// A small pool of worker threads that decode pictures for a scene load. Workers
// only decode (file in, pixels out); everything else, the texture cache included,
// stays on the main thread, which takes each result when it needs it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/png_decode.h"

namespace eng {

// One picture on its way. take() gives the pixels (nothing when the fast decoder
// could not take the file): it decodes on the calling thread one that no worker has
// started yet, so the main thread never waits behind the queue, and while a worker
// has it, the calling thread decodes what is still queued (the smallest first) rather
// than wait. A ticket given up before any worker started on it drops its job.
class DecodeTicket {
  public:
    struct Job;
    explicit DecodeTicket(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    ~DecodeTicket() { drop(); }
    DecodeTicket(DecodeTicket&&) noexcept = default;
    DecodeTicket& operator=(DecodeTicket&& other) noexcept;
    DecodeTicket(const DecodeTicket&) = delete;
    DecodeTicket& operator=(const DecodeTicket&) = delete;

    std::optional<DecodedPixels> take();
    // Waits until no worker touches the job any more (a job not started is dropped).
    void settle();

  private:
    void drop();
    std::shared_ptr<Job> job_;
};

// Starts decoding `fullPath` on a worker (the workers start on first use: one per
// core, at most kMostDecodeWorkers).
DecodeTicket decodeOnPool(const std::string& fullPath);
// The same for several, queued in this order with one wake-up of the workers.
std::vector<DecodeTicket> decodeOnPool(const std::vector<std::string>& fullPaths);

// A scene names a few dozen pictures and its builder takes them one by one: past four
// workers the scene-switch benchmark gains nothing, and each one costs a thread start.
constexpr unsigned kMostDecodeWorkers = 4;

}  // namespace eng
