// A worker thread that runs any number of libcurl transfers at once through one
// multi handle. Destroying the worker stops it at once: transfers still running are
// abandoned (never finished) and released on the worker thread before the join.
// stopTransferWorkers() (http_client.h) stops every worker still standing.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/curl_transfer.h"

namespace eng {

class TransferWorker {
  public:
    TransferWorker();
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Any thread. The worker owns the transfer from here on; a stopped worker starts its
    // thread again.
    void add(std::unique_ptr<Transfer> transfer);
    // Stops the thread and joins it, abandoning what still runs or waits.
    void stop();

  private:
    void run();

    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;  // guarded by mutex_
#ifndef __EMSCRIPTEN__
    // The libcurl worker's own: in the browser the page runs the fetches.
    CURLM* multi_ = nullptr;
    bool stopping_ = false;  // guarded by mutex_
#endif
    std::mutex lifeMutex_;  // held while the thread is started or stopped (never by it)
    std::thread thread_;    // guarded by lifeMutex_
};

}  // namespace eng
