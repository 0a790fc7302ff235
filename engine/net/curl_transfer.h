// One libcurl transfer run by a TransferWorker, and the options every transfer of
// ours shares (http/https only, redirect limit, connect time-out, total time limit, no
// signals).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <string_view>

namespace eng {

// Calls curl_global_init once per process; safe from any thread.
void ensureCurlInitialised();

// True when the address starts with "http://" or "https://" (any letter case).
bool isHttpUrl(std::string_view url);

// Base of a transfer: owns one easy handle. The worker thread calls exactly one of
// finished() or abandoned(), then destroys the transfer on that thread, so nothing
// a subclass holds may need the main thread to be released.
class Transfer {
  public:
    // A server that sends slowly but steadily (above the low-speed limit) would otherwise
    // hold a request, its socket and its file for as long as it likes.
    static constexpr double kDefaultTotalTimeout = 60.0;  // seconds

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    virtual ~Transfer();

    CURL* easy() const { return easy_; }
    // Null when curl_easy_init failed; such a transfer is finished with an error at once.
    [[nodiscard]] bool valid() const { return easy_ != nullptr; }

    // Worker thread: libcurl ended the transfer with this result.
    virtual void finished(CURLcode result) = 0;
    // Worker thread: the worker stops before the transfer ended; nothing is reported.
    virtual void abandoned() {}

  protected:
    // connectTimeout in seconds, 0 keeps libcurl's own; totalTimeout in seconds for the
    // whole transfer, connection included (0 or less: kDefaultTotalTimeout).
    Transfer(const std::string& url, double connectTimeout, double totalTimeout);

    // libcurl's text for the result, with the detail of the error buffer when present.
    std::string describe(CURLcode result) const;
    long responseCode() const;

  private:
    std::chrono::steady_clock::time_point started_;
    CURL* easy_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace eng
