// Batch downloader: one libcurl transfer per unit, written to a temporary file that is
// renamed onto the storage path once complete.
#include "engine/net/downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/director/main_queue.h"
#include "engine/net/curl_transfer.h"
#include "engine/net/transfer_worker.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "engine/render/picture_decoder.h"

namespace eng {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);  // between progress reports
// The array form lets sizeof give the suffix length at compile time: ".part" is 5 characters plus
// the terminator, so openTemporary passes 6 - 1 = 5 to mkstemps.
constexpr char kTemporarySuffix[] = ".part";
// Enough of a body for a picture's signature and header.
constexpr size_t kHeadBytes = 64;

// Ignores case and looks only at the end of the path: "a/B.PNG" matches, "a/b.pn" does not, and a
// path shorter than the suffix returns early, which keeps the index below from wrapping.
bool isPngPath(const std::string& path) {
    constexpr std::string_view kSuffix = ".png";
    if (path.size() < kSuffix.size()) return false;
    for (size_t i = 0; i < kSuffix.size(); ++i) {
        char c = path[path.size() - kSuffix.size() + i];
        // tolower is undefined for negative values, which a plain char holding a non-ASCII byte
        // can have, hence the cast.
        if (std::tolower(static_cast<unsigned char>(c)) != kSuffix[i]) return false;
    }
    return true;
}

// Reads errno, so call it straight after the failing call, before any cleanup that could overwrite
// it.
std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// One unit's transfer. The main thread builds it and must get true from openTemporary before
// handing it to the worker, because onWrite uses file_ unchecked. On the worker, onWrite and
// onProgress run while data arrives, then either finished or abandoned ends it. finished reports
// exactly once, after the file has been renamed or removed; abandoned removes the file and reports
// nothing.
class DownloadTransfer final : public Transfer {
  public:
    using Report = std::function<void(bool ok, std::string error)>;
    using ProgressReport = std::function<void(long long done, long long total)>;

    DownloadTransfer(const DownloadUnit& unit, const PictureBound& bound, double connectTimeout,
                     double totalTimeout, size_t maxBytes, Report report, ProgressReport progress)
        : Transfer(unit.source, connectTimeout, totalTimeout),
          storagePath_(unit.storagePath),
          bound_(bound),
          maxBytes_(maxBytes),
          report_(std::move(report)),
          progress_(std::move(progress)) {
        // Without an easy handle there is nothing to configure; the worker sees valid() fail and
        // ends the transfer through finished with CURLE_FAILED_INIT.
        if (!valid()) return;
        curl_easy_setopt(easy(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy(), CURLOPT_WRITEFUNCTION, &DownloadTransfer::onWrite);
        curl_easy_setopt(easy(), CURLOPT_WRITEDATA, this);
        // libcurl leaves progress off by default and would not call onProgress without this.
        curl_easy_setopt(easy(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy(), CURLOPT_XFERINFOFUNCTION, &DownloadTransfer::onProgress);
        curl_easy_setopt(easy(), CURLOPT_XFERINFODATA, this);
        // Honoured only with a Content-Length; onWrite caps every other body.
        curl_easy_setopt(easy(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));
    }

    ~DownloadTransfer() override { discardTemporary(); }

    // Creates the temporary file next to the storage path; false with a reason if not.
    bool openTemporary(std::string& error) {
        // The name is built from the storage path so that both lie in one folder: "a/b.png" gives
        // "a/b.png.XXXXXX.part". rename can replace a file in one step only within a single file
        // system.
        std::string pattern = storagePath_ + ".XXXXXX" + kTemporarySuffix;
        // mkstemps fills in the X characters in place, so from here on pattern holds the real file
        // name.
        int fd = mkstemps(pattern.data(), static_cast<int>(sizeof(kTemporarySuffix) - 1));
        if (fd < 0) {
            error = errnoText("cannot create a temporary file for", storagePath_);
            return false;
        }
        fchmod(fd, 0644);  // mkstemps makes 0600; the stored file is an ordinary one
        file_ = fdopen(fd, "wb");
        if (!file_) {
            // The message is built before close and unlink, which may change errno. The descriptor
            // still belongs to this function because fdopen failed.
            error = errnoText("cannot open", pattern);
            close(fd);
            unlink(pattern.c_str());
            return false;
        }
        // Set only once the stream is open; the failure paths above have already cleaned up after
        // themselves, so discardTemporary finds nothing to do.
        temporaryPath_ = pattern;
        return true;
    }

    void finished(CURLcode result) override {
        std::string error;
        long code = responseCode();
        // The causes recorded by onWrite are tested before the libcurl result: a refused chunk
        // also ends as CURLE_WRITE_ERROR, whose general text would hide the real reason.
        if (overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
            error = "file larger than " + std::to_string(maxBytes_) + " bytes";
        } else if (!writeError_.empty()) {
            error = writeError_;
        } else if (result != CURLE_OK) {
            error = describe(result);
        } else if (code != 200) {
            // Bodies of other statuses have been written to the temporary file by now, and are
            // removed with it below.
            error = "HTTP status " + std::to_string(code);
        } else if (std::string why; isPngPath(storagePath_) && !acceptablePicture(&why)) {
            // Stored pictures are only ever decoded as PNG; anything else is refused here,
            // so it never takes the place of a good picture.
            error = why;
        } else {
            error = commit();
        }
        bool ok = error.empty();
        if (!ok) discardTemporary();
        // Sent past the interval check in onProgress, so the closing figures are not lost when the
        // last chunk comes soon after a report. Both values are the bytes written, even if the
        // server never gave a length.
        if (ok && progress_) progress_(written_, written_);
        report_(ok, std::move(error));
    }

    void abandoned() override { discardTemporary(); }

  private:
    // The bound is checked only once a header has been read. head_ may be shorter than kHeadBytes
    // when the body is.
    bool acceptablePicture(std::string* why) const {
        auto header = checkPngHeader(head_, why);
        return header && fitsBound(*header, bound_, why);
    }

    // Flushes the temporary file to disk and renames it onto the storage path.
    std::string commit() {
        // file_ is given up first because every path below closes the stream. After a failure,
        // discardTemporary then only unlinks the file and does not close it twice.
        FILE* file = file_;
        file_ = nullptr;
        // fflush hands the buffered bytes to the system and fsync puts them on disk. Both come
        // before the rename, so the final name is not given to data that has yet to be written.
        if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
            std::string error = errnoText("cannot write", temporaryPath_);
            std::fclose(file);
            return error;
        }
        if (std::fclose(file) != 0) return errnoText("cannot write", temporaryPath_);
        if (std::rename(temporaryPath_.c_str(), storagePath_.c_str()) != 0) {
            return errnoText("cannot rename " + temporaryPath_ + " onto", storagePath_);
        }
        // The temporary name no longer exists; clearing it keeps the destructor from trying to
        // unlink it.
        temporaryPath_.clear();
        return {};
    }

    // Safe to repeat, since each part resets its own field: finished or abandoned may call it and
    // the destructor calls it again.
    void discardTemporary() {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (!temporaryPath_.empty()) {
            unlink(temporaryPath_.c_str());
            temporaryPath_.clear();
        }
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<DownloadTransfer*>(self);
        size_t bytes = size * count;
        // Tested before writing, so the file never exceeds the cap. With a cap of 100 and 90 bytes
        // written, a chunk of 10 passes and one of 11 is refused whole.
        if (static_cast<size_t>(transfer->written_) + bytes > transfer->maxBytes_) {
            transfer->overCap_ = true;
            return 0;  // a short count stops the transfer with CURLE_WRITE_ERROR
        }
        if (std::fwrite(data, 1, bytes, transfer->file_) != bytes) {
            transfer->writeError_ = errnoText("cannot write", transfer->temporaryPath_);
            return 0;
        }
        if (transfer->head_.size() < kHeadBytes) {
            // Takes only what is still lacking: chunks of 40 and 1000 bytes add 40 and then 24,
            // making 64.
            transfer->head_.append(data, std::min(bytes, kHeadBytes - transfer->head_.size()));
        }
        transfer->written_ += static_cast<long long>(bytes);
        return bytes;
    }

    // Returns 0 on every path because any other value would make libcurl abort the transfer. The
    // last two parameters are the upload counts, unused for a GET.
    static int onProgress(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
        auto* transfer = static_cast<DownloadTransfer*>(self);
        auto now = std::chrono::steady_clock::now();
        // lastDone_ starts at 0, so nothing is reported before the first byte arrives. A skipped
        // call leaves both marks alone, and the next one compares against the last report actually
        // sent.
        if (!transfer->progress_ || done == transfer->lastDone_ ||
            now - transfer->lastProgress_ < kProgressInterval) {
            return 0;
        }
        transfer->lastDone_ = done;
        transfer->lastProgress_ = now;
        transfer->progress_(done, total);
        return 0;
    }

    std::string storagePath_;
    PictureBound bound_;
    std::string temporaryPath_;  // empty once renamed or removed
    FILE* file_ = nullptr;
    size_t maxBytes_;
    // Counts only chunks that fwrite took in full.
    long long written_ = 0;
    bool overCap_ = false;
    std::string writeError_;
    std::string head_;  // the first bytes of the body, for the picture check
    curl_off_t lastDone_ = 0;
    std::chrono::steady_clock::time_point lastProgress_{};
    Report report_;
    ProgressReport progress_;
};

}  // namespace

Downloader::Downloader() : alive_(std::make_shared<bool>(true)) {}

// The flag is cleared first so that tasks already queued do nothing. The worker is then joined
// here, in the body, while landings_ and the other members its callbacks use still exist.
Downloader::~Downloader() {
    *alive_ = false;
    worker_.reset();  // abandons running transfers; each removes its temporary file
}

void Downloader::download(std::vector<DownloadUnit> units, const std::string& batchName,
                          const PictureBound& bound) {
    // With no units, deliverUnit would never run to end the batch, so no Batch is made and the
    // report is queued directly.
    if (units.empty()) {
        mainQueue().post([alive = alive_, this, batchName] {
            if (*alive) reportBatch(batchName);
        });
        return;
    }
    uint64_t id = nextBatch_++;
    Batch& batch = batches_[id];
    batch.name = batchName;
    batch.units = std::move(units);
    batch.remaining = batch.units.size();

    // The reference to the batch stays good throughout the loop: units that fail here are only
    // queued, and deliverUnit, which erases batches, runs later from the main queue.
    for (size_t i = 0; i < batch.units.size(); ++i) {
        const DownloadUnit& unit = batch.units[i];
        trace("download", {{"url", unit.source}, {"path", unit.storagePath}});
        if (!isHttpUrl(unit.source)) {
            // A unit refused here is still posted as a failure, since remaining already counts it
            // and the batch could not end otherwise.
            postUnit(id, i, false,
                     "refused address (only http and https are fetched): " + unit.source);
            continue;
        }
        auto report = [this, id, i](bool ok, std::string error) {
            postUnit(id, i, ok, std::move(error));
        };
        // This runs on the worker; only the inner task, on the main thread, reads the flag and
        // touches the downloader.
        auto progress = [alive = alive_, this, id, i](long long done, long long total) {
            mainQueue().post([alive, this, id, i, done, total] {
                if (*alive) deliverProgress(id, i, done, total);
            });
        };
        auto transfer = std::make_unique<DownloadTransfer>(unit, bound, connectTimeout_,
                                                           totalTimeout_, maxFileBytes_,
                                                           std::move(report), std::move(progress));
        std::string error;
        if (!transfer->openTemporary(error)) {
            postUnit(id, i, false, std::move(error));
            continue;
        }
        if (!worker_) worker_ = std::make_unique<TransferWorker>();
        worker_->add(std::move(transfer));
    }
}

void Downloader::postUnit(uint64_t batch, size_t index, bool ok, std::string error) {
    // Called on the worker thread too: the worker is joined before alive_ goes away,
    // and the flag it points to is only read on the main thread.
    landings_.land({batch, index},
                   [alive = alive_, this, batch, index, ok, error = std::move(error)] {
                       if (*alive) deliverUnit(batch, index, ok, error);
                   });
}

void Downloader::deliverUnit(uint64_t batchId, size_t index, bool ok, const std::string& error) {
    auto it = batches_.find(batchId);
    if (it == batches_.end()) return;
    Batch& batch = it->second;
    // Copied, like the name below, because erasing the batch destroys the original before the
    // callbacks run.
    DownloadUnit unit = batch.units[index];
    batch.anyFailed = batch.anyFailed || !ok;
    // For two units of which the first fails, remaining goes 2, 1, 0 and anyFailed stays true, so
    // the second delivery is the last but sends no batch report.
    bool last = --batch.remaining == 0;
    bool batchOk = !batch.anyFailed;
    std::string name = batch.name;
    // Erased before any callback, which may start a new download and change batches_; the iterator
    // is not used after this.
    if (last) batches_.erase(it);

    trace("download_done", {{"identifier", unit.identifier}, {"ok", ok}});
    auto alive = alive_;  // a callback may destroy this downloader
    if (ok) {
        // Calls a copy, so a callback that sets a new handler or destroys the downloader does not
        // destroy the function it is running in.
        if (auto callback = onFileSuccess_)
            callback(unit.source, unit.storagePath, unit.identifier);
    } else {
        log("download: %s -> %s (batch \"%s\") failed: %s", unit.source.c_str(),
            unit.storagePath.c_str(), name.c_str(), error.c_str());
        if (auto callback = onError_) callback(unit, name, error);
    }
    // The flag is tested first, through the local copy, because reportBatch needs a living
    // downloader.
    if (*alive && last && batchOk) reportBatch(name);
}

void Downloader::deliverProgress(uint64_t batchId, size_t index, long long done, long long total) {
    auto it = batches_.find(batchId);
    // Progress is queued separately from the unit reports, so it can arrive after its batch has
    // been erased; it is then dropped.
    if (it == batches_.end() || !onProgress_) return;
    auto callback = onProgress_;
    callback(it->second.units[index].identifier, done, total);
}

void Downloader::reportBatch(const std::string& name) {
    trace("download_done", {{"identifier", name}, {"ok", true}});
    // The empty source and path mark this as a batch report, with the batch name in place of a
    // unit identifier.
    if (auto callback = onFileSuccess_) callback("", "", name);
}

}  // namespace eng
