// HTTP GET over libcurl. Requests run on a worker thread; each completion is posted
// to the main-thread queue and so runs at the start of a frame on the main thread.
// Every call here is main-thread only.
//
// Failures are plain values, never exceptions: an address that is not http or https,
// a refused connection, a time-out (connecting, or the whole request), a status other than 200 and
// a body over the cap all arrive as a response with succeeded == false and a readable error.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/landing_order.h"

namespace eng {

// Requests and downloads not yet over, over every client and downloader; once a
// transfer is over, its completion is on the main-thread queue. Any thread.
int transfersInFlight();
// Waits until none of those that started less than `age` ago (real time) is in flight, so
// each is waited for only until it is `age` old. Woken by each transfer as it ends,
// rather than polling. Any thread.
void waitForYoungTransfers(std::chrono::milliseconds age);

// Stops and joins the thread of every HTTP client and downloader still standing; their
// transfers are dropped unreported. A worker thread holds state of the TLS library that is
// freed only when the thread ends, so one still running when the process's exit handlers
// tear that library down leaves it behind (and a leak check at exit reports it). Main
// thread, once the game is over: the process-wide catalogue's downloader outlives main().
void stopTransferWorkers();

class TransferWorker;

struct HttpResponse {
    bool succeeded = false;  // transfer complete and status 200
    long code = 0;           // HTTP status; 0 when no answer arrived
    std::string body;        // what arrived, also for a non-200 answer
    std::string error;       // empty on success
    std::string tag;         // the request's tag, as given
    std::string url;         // the request's address, as given
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

class HttpClient {
  public:
    static constexpr size_t kDefaultMaxBodyBytes = 1024 * 1024;
    static constexpr double kDefaultConnectTimeout = 30.0;  // seconds
    static constexpr double kDefaultTotalTimeout = 60.0;    // seconds, the whole request

    HttpClient();
    // Abandons every pending request: their completions never run, even those already
    // waiting in the main-thread queue.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. The completion runs exactly once, on the main thread, unless this
    // client is destroyed first. The time-outs and body cap in force now apply. Returns
    // the request's id, unique for the process's lifetime (over every client).
    uint64_t get(const std::string& url, const std::string& tag, HttpCompletion completion);
    // The same, with no log line when it fails (the caller has said why once already);
    // the trace still shows the request and its end.
    uint64_t getQuietly(const std::string& url, const std::string& tag, HttpCompletion completion);
    // Whether the request of that id (made by this client) has yet to run its completion.
    bool isPending(uint64_t id) const { return completions_.count(id) != 0; }

    // seconds; applies to requests made after the call
    void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    double connectTimeout() const { return connectTimeout_; }
    // seconds for a whole request; applies to requests made after the call
    void setTotalTimeout(double seconds) { totalTimeout_ = seconds; }
    double totalTimeout() const { return totalTimeout_; }
    // bytes; a longer body fails the request
    void setMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }
    size_t maxBodyBytes() const { return maxBodyBytes_; }

    // Requests whose completion has not run yet.
    size_t pendingCount() const { return completions_.size(); }

    // Destroys the process instance (see httpClient()); the next httpClient() call
    // makes a fresh one.
    static void destroyInstance();

  private:
    friend HttpClient& httpClient();
    void deliver(uint64_t id, HttpResponse response);

    std::shared_ptr<bool> alive_;  // read and written on the main thread only
    // Shared with the transfers, which land their answers from the worker thread.
    std::shared_ptr<LandingOrder> landings_ = std::make_shared<LandingOrder>();
    std::unique_ptr<TransferWorker> worker_;
    struct Pending {
        HttpCompletion completion;
        bool logFailure = true;
    };
    uint64_t start(const std::string& url, const std::string& tag, HttpCompletion completion,
                   bool logFailure);
    std::unordered_map<uint64_t, Pending> completions_;  // kept on the main thread
    double connectTimeout_ = kDefaultConnectTimeout;
    double totalTimeout_ = kDefaultTotalTimeout;
    size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
};

// The process instance, made on first use.
HttpClient& httpClient();

}  // namespace eng
