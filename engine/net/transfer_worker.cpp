// The transfer worker's loop over a libcurl multi handle.
#include "engine/net/transfer_worker.h"

#include "engine/net/http_client.h"

#include <unordered_map>

namespace eng {
namespace {
constexpr int kPollMilliseconds = 1000;  // upper bound; new work and stop wake the poll at once

// Every worker alive, for stopTransferWorkers(). Never destroyed: workers owned by
// process-wide objects are destroyed among the static destructors, in any order.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<TransferWorker*>& registry() {
    static auto* workers = new std::vector<TransferWorker*>;
    return *workers;
}
}  // namespace

TransferWorker::TransferWorker() {
    ensureCurlInitialised();
    multi_ = curl_multi_init();
    // Without a multi handle every transfer fails at once in add(); no thread is needed.
    if (multi_) thread_ = std::thread([this] { run(); });
    std::lock_guard lock(registryMutex());
    registry().push_back(this);
}

TransferWorker::~TransferWorker() {
    {
        std::lock_guard lock(registryMutex());
        std::erase(registry(), this);
    }
    stop();
    if (multi_) curl_multi_cleanup(multi_);
}

void TransferWorker::stop() {
    std::lock_guard life(lifeMutex_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (multi_) curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    std::vector<std::unique_ptr<Transfer>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(incoming_);
        stopping_ = false;
    }
    for (auto& transfer : left) transfer->abandoned();
}

void TransferWorker::add(std::unique_ptr<Transfer> transfer) {
    if (!multi_) {
        transfer->finished(CURLE_FAILED_INIT);
        return;
    }
    std::lock_guard life(lifeMutex_);
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(transfer));
    }
    // A worker stopped at the end of one game starts again for the next one in the process.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    curl_multi_wakeup(multi_);
}

void stopTransferWorkers() {
    std::lock_guard lock(registryMutex());
    for (TransferWorker* worker : registry()) worker->stop();
}

void TransferWorker::run() {
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            fresh.swap(incoming_);
        }
        for (auto& transfer : fresh) {
            if (!transfer->valid() || curl_multi_add_handle(multi_, transfer->easy()) != CURLM_OK) {
                transfer->finished(CURLE_FAILED_INIT);
                continue;
            }
            CURL* easy = transfer->easy();
            active.emplace(easy, std::move(transfer));
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // msg dies with the removal below: copy what we need first.
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi_, easy);
            auto it = active.find(easy);
            if (it == active.end()) continue;
            std::unique_ptr<Transfer> done = std::move(it->second);
            active.erase(it);
            done->finished(result);
        }
        curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    for (auto& [easy, transfer] : active) {
        curl_multi_remove_handle(multi_, easy);
        transfer->abandoned();
    }
    active.clear();
}

}  // namespace eng
