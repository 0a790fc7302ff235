// HTTP GET client: libcurl transfers on a TransferWorker, completions on the main thread.
#include "engine/net/http_client.h"

#include "engine/director/main_queue.h"
#include "engine/net/curl_transfer.h"
#include "engine/net/transfer_worker.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace eng {
namespace {

std::unique_ptr<HttpClient>& instanceSlot() {
    static std::unique_ptr<HttpClient> slot;
    return slot;
}

// Posts a finished response to the main thread; it reaches the client only while the
// client that made the request is still alive.
using Deliver = std::function<void(uint64_t, HttpResponse)>;

class HttpTransfer final : public Transfer {
  public:
    HttpTransfer(uint64_t id, HttpResponse base, double connectTimeout, double totalTimeout,
                 size_t maxBody, Deliver deliver)
        : Transfer(base.url, connectTimeout, totalTimeout),
          id_(id),
          response_(std::move(base)),
          maxBody_(maxBody),
          deliver_(std::move(deliver)) {
        if (!valid()) return;
        curl_easy_setopt(easy(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy(), CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
        curl_easy_setopt(easy(), CURLOPT_WRITEDATA, this);
        // libcurl only honours this when the server sends a Content-Length; onWrite
        // enforces the cap for every other body.
        curl_easy_setopt(easy(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
    }

    void finished(CURLcode result) override {
        response_.code = responseCode();
        if (overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
            response_.error = "response body larger than " + std::to_string(maxBody_) + " bytes";
        } else if (result != CURLE_OK) {
            response_.error = describe(result);
        } else if (response_.code != 200) {
            response_.error = "HTTP status " + std::to_string(response_.code);
        } else {
            response_.succeeded = true;
        }
        if (!response_.succeeded && overCap_) response_.body.clear();
        deliver_(id_, std::move(response_));
    }

  private:
    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<HttpTransfer*>(self);
        size_t bytes = size * count;
        if (transfer->response_.body.size() + bytes > transfer->maxBody_) {
            transfer->overCap_ = true;
            return 0;  // any short count makes libcurl stop with CURLE_WRITE_ERROR
        }
        transfer->response_.body.append(data, bytes);
        return bytes;
    }

    uint64_t id_;
    HttpResponse response_;
    size_t maxBody_;
    bool overCap_ = false;
    Deliver deliver_;
};

}  // namespace

HttpClient::HttpClient() : alive_(std::make_shared<bool>(true)) {}

HttpClient::~HttpClient() {
    *alive_ = false;
    worker_.reset();  // stops the thread; running transfers are dropped unreported
}

uint64_t HttpClient::get(const std::string& url, const std::string& tag,
                         HttpCompletion completion) {
    return start(url, tag, std::move(completion), true);
}

uint64_t HttpClient::getQuietly(const std::string& url, const std::string& tag,
                                HttpCompletion completion) {
    return start(url, tag, std::move(completion), false);
}

uint64_t HttpClient::start(const std::string& url, const std::string& tag,
                           HttpCompletion completion, bool logFailure) {
    trace("http", {{"url", url}, {"tag", tag}});
    // Process-wide, so an id kept past a client's end never names a later client's request.
    static uint64_t lastId = 0;
    uint64_t id = ++lastId;
    completions_.emplace(id, Pending{std::move(completion), logFailure});

    // Runs on any thread; the posted task checks liveness on the main thread.
    // Answers that land before the same frame run in the order they were asked for.
    Deliver post = [alive = alive_, landings = landings_, this](uint64_t doneId,
                                                                HttpResponse response) {
        landings->land({doneId, 0},
                       [alive, this, doneId, response = std::move(response)]() mutable {
                           if (*alive) this->deliver(doneId, std::move(response));
                       });
    };

    HttpResponse base;
    base.url = url;
    base.tag = tag;
    if (!isHttpUrl(url)) {
        base.error = "refused address (only http and https are fetched): " + url;
        post(id, std::move(base));
        return id;
    }
    if (!worker_) worker_ = std::make_unique<TransferWorker>();
    worker_->add(std::make_unique<HttpTransfer>(id, std::move(base), connectTimeout_, totalTimeout_,
                                                maxBodyBytes_, std::move(post)));
    return id;
}

void HttpClient::deliver(uint64_t id, HttpResponse response) {
    auto it = completions_.find(id);
    if (it == completions_.end()) return;
    HttpCompletion completion = std::move(it->second.completion);
    const bool logFailure = it->second.logFailure;
    completions_.erase(it);

    trace("http_done",
          {{"url", response.url}, {"code", response.code}, {"ok", response.succeeded}});
    if (!response.succeeded && logFailure) {
        log("http: GET %s (tag \"%s\") failed: %s", response.url.c_str(), response.tag.c_str(),
            response.error.c_str());
    }
    // Last use of this: the completion may destroy the client.
    if (completion) completion(response);
}

void HttpClient::destroyInstance() {
    instanceSlot().reset();
}

HttpClient& httpClient() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<HttpClient>();
    return *slot;
}

}  // namespace eng
