// Batch file downloader over libcurl. Units download at once on a worker thread;
// every report runs on the main thread through the main-thread queue. Main-thread only.
//
// Unit reports that land before the same frame run in the order the units were asked
// for (batches by their start, units by their place), not in the order they ended.
//
// Reports of one batch, in order:
//   each unit, as it ends:  onFileSuccess(source, storagePath, identifier)
//                           or onError(unit, batch name, error text)
//   then, only when every unit of the batch succeeded, once more:
//                           onFileSuccess("", "", batch name)
// A batch with a failed unit gets no batch report: its errors are its end. An empty
// batch gets its batch report at once (through the queue).
//
// A unit whose storage path ends in ".png" must be a PNG within the picture limits (see
// engine/render/picture_decoder.h) and its batch's bound: anything else fails the unit and
// is not stored.
//
// A file is written under a temporary name in its own folder and renamed onto its
// storage path only when complete, so a failed or interrupted download never leaves
// a partial file under the final name (an older file there stays until replaced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/landing_order.h"
#include "engine/render/picture_decoder.h"

namespace eng {

class TransferWorker;

struct DownloadUnit {
    std::string source;       // http or https address
    std::string storagePath;  // final path of the file; its folder must exist
    std::string identifier;   // reported back with the unit
};

class Downloader {
  public:
    using FileSuccess = std::function<void(
        const std::string& source, const std::string& storagePath, const std::string& identifier)>;
    // bytes so far and expected (0 while unknown)
    using Progress =
        std::function<void(const std::string& identifier, long long done, long long total)>;
    using Error = std::function<void(const DownloadUnit& unit, const std::string& batchName,
                                     const std::string& error)>;

    static constexpr size_t kDefaultMaxFileBytes = 8 * 1024 * 1024;
    static constexpr double kDefaultConnectTimeout = 30.0;  // seconds
    static constexpr double kDefaultTotalTimeout = 60.0;    // seconds, a whole file

    Downloader();
    // Stops every download at once: no report of this downloader runs afterwards, even
    // one already queued, and no temporary file is left behind.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    void setOnFileSuccess(FileSuccess callback) { onFileSuccess_ = std::move(callback); }
    void setOnProgress(Progress callback) { onProgress_ = std::move(callback); }
    void setOnError(Error callback) { onError_ = std::move(callback); }

    // seconds; applies to batches started after the call
    void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    double connectTimeout() const { return connectTimeout_; }
    // seconds for a whole file; applies to batches started after the call
    void setTotalTimeout(double seconds) { totalTimeout_ = seconds; }
    double totalTimeout() const { return totalTimeout_; }
    // bytes per file; a longer file fails its unit
    void setMaxFileBytes(size_t bytes) { maxFileBytes_ = bytes; }

    // `bound` applies to every picture of the batch (default: the general limits only).
    void download(std::vector<DownloadUnit> units, const std::string& batchName,
                  const PictureBound& bound = {});

    // Batches that have not delivered their last report yet.
    size_t pendingBatches() const { return batches_.size(); }

  private:
    struct Batch {
        std::string name;
        std::vector<DownloadUnit> units;
        size_t remaining = 0;
        bool anyFailed = false;
    };

    // Main thread: the reports, in the order described above.
    void deliverUnit(uint64_t batch, size_t index, bool ok, const std::string& error);
    void deliverProgress(uint64_t batch, size_t index, long long done, long long total);
    void reportBatch(const std::string& name);
    // Any thread: queues deliverUnit for the main thread, dropped if this dies first.
    void postUnit(uint64_t batch, size_t index, bool ok, std::string error);

    std::shared_ptr<bool> alive_;  // read and written on the main thread only
    LandingOrder landings_;        // unit reports, by batch and unit
    std::unique_ptr<TransferWorker> worker_;
    std::unordered_map<uint64_t, Batch> batches_;
    uint64_t nextBatch_ = 1;
    double connectTimeout_ = kDefaultConnectTimeout;
    double totalTimeout_ = kDefaultTotalTimeout;
    size_t maxFileBytes_ = kDefaultMaxFileBytes;
    FileSuccess onFileSuccess_;
    Progress onProgress_;
    Error onError_;
};

}  // namespace eng
