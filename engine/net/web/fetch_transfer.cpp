// The browser build's transfers: each one is a fetch() of the page, read chunk by chunk
// into the same write and progress callbacks libcurl would call, so the limits of
// HttpClient and Downloader (body cap, picture check, temporary file) are enforced by
// their own code here too. The page's event loop runs the fetch: there is no worker
// thread, and every callback below runs on the main thread between two of the frame
// loop's turns (while it waits in SDL_Delay). Destroying the worker stops its fetches;
// none of them reports afterwards.
#include <emscripten.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/curl_transfer.h"
#include "engine/net/http_client.h"
#include "engine/net/transfer_worker.h"

struct CurlEasy {
    std::string url;
    char* errorBuffer = nullptr;
    long timeoutMs = 0;
    long connectTimeoutMs = 0;
    curl_write_callback write = nullptr;
    void* writeData = nullptr;
    curl_off_t maxBytes = 0;  // 0: no cap of its own
    bool noProgress = true;
    curl_xferinfo_callback progress = nullptr;
    void* progressData = nullptr;
    long responseCode = 0;
    int fetchId = 0;  // the page's id of the running fetch; 0 when none runs
    // Set by the worker that runs it: ends the transfer with libcurl's result.
    std::function<void(CurlEasy*, CURLcode)> complete;
};

namespace {

// How a fetch ended, as the page reports it.
enum FetchEnd {
    kFetchOk = 0,
    kFetchNetwork = 1,
    kFetchTimeout = 2,
    kFetchTooLarge = 3,
    kFetchRefused = 4
};

void setError(CurlEasy* e, const char* text) {
    if (!e->errorBuffer) return;
    std::strncpy(e->errorBuffer, text, CURL_ERROR_SIZE - 1);
    e->errorBuffer[CURL_ERROR_SIZE - 1] = '\0';
}

}  // namespace

// Starts a GET of the address; returns the fetch's id (above 0). The page calls
// voyage_fetch_data for each chunk and voyage_fetch_done once at the end, unless
// voyage_fetch_cancel(id) came first. A Content-Length over maxBytes (when above 0) ends
// it before the body is read.
// clang-format off
EM_JS(int, voyage_fetch_start, (const char* url, int timeoutMs, int connectTimeoutMs,
                                double maxBytes, CurlEasy* easy), {
    const fetches = Module.voyageFetches || (Module.voyageFetches = { next: 1, running: {} });
    const id = fetches.next++;
    const control = new AbortController();
    let why = 0;
    const stop = (reason) => { if (!why) why = reason; control.abort(); };
    fetches.running[id] = stop;
    const total = setTimeout(() => stop(2), timeoutMs);
    const connect = connectTimeoutMs > 0 ? setTimeout(() => stop(2), connectTimeoutMs) : 0;
    const address = UTF8ToString(url);
    (async () => {
        let status = 0, end = 0, message = "";
        try {
            const response = await fetch(address, { signal: control.signal, redirect: "follow",
                                                    credentials: "omit", cache: "no-store" });
            clearTimeout(connect);
            status = response.status;
            const length = Number(response.headers.get("Content-Length"));
            if (maxBytes > 0 && length > maxBytes) {
                end = 3;
                stop(3);
            } else if (response.body) {
                const reader = response.body.getReader();
                const size = length > 0 ? length : 0;
                let loaded = 0;
                for (;;) {
                    const chunk = await reader.read();
                    if (chunk.done || !(id in fetches.running)) break;
                    loaded += chunk.value.length;
                    const at = _malloc(chunk.value.length || 1);
                    HEAPU8.set(chunk.value, at);
                    const kept = _voyage_fetch_data(easy, at, chunk.value.length, loaded, size);
                    _free(at);
                    if (!kept) { end = 4; stop(4); break; }
                }
            }
        } catch (e) {
            end = why || 1;
            message = String(e && e.message ? e.message : e);
        }
        clearTimeout(total);
        clearTimeout(connect);
        if (!(id in fetches.running)) return;  // cancelled: nothing is reported
        delete fetches.running[id];
        const bytes = lengthBytesUTF8(message) + 1;
        const text = _malloc(bytes);
        stringToUTF8(message, text, bytes);
        _voyage_fetch_done(easy, status, end || why, text);
        _free(text);
    })();
    return id;
});

EM_JS(void, voyage_fetch_cancel, (int id), {
    const fetches = Module.voyageFetches;
    if (!fetches || !(id in fetches.running)) return;
    const stop = fetches.running[id];
    delete fetches.running[id];
    stop(4);
});
// clang-format on

extern "C" {

// One chunk of the body; 0 stops the fetch (the write callback refused it).
EMSCRIPTEN_KEEPALIVE int voyage_fetch_data(CurlEasy* e, char* data, int bytes, double loaded,
                                           double total) {
    const size_t n = static_cast<size_t>(bytes);
    if (e->write && e->write(data, 1, n, e->writeData) != n) return 0;
    if (!e->noProgress && e->progress) {
        e->progress(e->progressData, static_cast<curl_off_t>(total),
                    static_cast<curl_off_t>(loaded), 0, 0);
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE void voyage_fetch_done(CurlEasy* e, int status, int end, const char* message) {
    e->fetchId = 0;
    e->responseCode = status;
    CURLcode result = CURLE_OK;
    switch (end) {
        case kFetchOk:
            break;
        case kFetchTimeout:
            result = CURLE_OPERATION_TIMEDOUT;
            setError(e, "the browser's fetch was stopped at the time limit");
            break;
        case kFetchTooLarge:
            result = CURLE_FILESIZE_EXCEEDED;
            break;
        case kFetchRefused:
            result = CURLE_WRITE_ERROR;
            break;
        default:
            // Before an answer the server was not reached; after one, its body broke off.
            result = status > 0 ? CURLE_RECV_ERROR : CURLE_COULDNT_CONNECT;
            setError(e, (std::string("the browser's fetch failed: ") + message).c_str());
            break;
    }
    if (e->complete) e->complete(e, result);
}

}  // extern "C"

CURLcode curl_global_init(long) {
    return CURLE_OK;
}

CURL* curl_easy_init() {
    return new CurlEasy;
}

void curl_easy_cleanup(CURL* e) {
    if (!e) return;
    if (e->fetchId) voyage_fetch_cancel(e->fetchId);
    delete e;
}

// libcurl's prototypes end their named parameters with an enum, which the language
// promotes before va_start; the enums are int-sized and the browser's calling
// convention passes the variable arguments apart, so va_start finds them.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
CURLcode curl_easy_setopt(CURL* e, CURLoption option, ...) {
    va_list args;
    va_start(args, option);
    switch (option) {
        case CURLOPT_URL:
            e->url = va_arg(args, const char*);
            break;
        case CURLOPT_ERRORBUFFER:
            e->errorBuffer = va_arg(args, char*);
            break;
        case CURLOPT_TIMEOUT_MS:
            e->timeoutMs = va_arg(args, long);
            break;
        case CURLOPT_CONNECTTIMEOUT_MS:
            e->connectTimeoutMs = va_arg(args, long);
            break;
        case CURLOPT_WRITEFUNCTION:
            e->write = va_arg(args, curl_write_callback);
            break;
        case CURLOPT_WRITEDATA:
            e->writeData = va_arg(args, void*);
            break;
        case CURLOPT_MAXFILESIZE_LARGE:
            e->maxBytes = va_arg(args, curl_off_t);
            break;
        case CURLOPT_NOPROGRESS:
            e->noProgress = va_arg(args, long) != 0;
            break;
        case CURLOPT_XFERINFOFUNCTION:
            e->progress = va_arg(args, curl_xferinfo_callback);
            break;
        case CURLOPT_XFERINFODATA:
            e->progressData = va_arg(args, void*);
            break;
        // What the browser decides for itself: redirects (http and https only, at most
        // its own limit), signals, the user agent; a stalled peer ends at the time limit.
        case CURLOPT_NOSIGNAL:
        case CURLOPT_FOLLOWLOCATION:
        case CURLOPT_MAXREDIRS:
        case CURLOPT_LOW_SPEED_LIMIT:
        case CURLOPT_LOW_SPEED_TIME:
        case CURLOPT_HTTPGET:
            (void)va_arg(args, long);
            break;
        case CURLOPT_PROTOCOLS_STR:
        case CURLOPT_REDIR_PROTOCOLS_STR:
        case CURLOPT_USERAGENT:
            (void)va_arg(args, const char*);
            break;
    }
    va_end(args);
    return CURLE_OK;
}

CURLcode curl_easy_getinfo(CURL* e, CURLINFO info, ...) {
    va_list args;
    va_start(args, info);
    if (info == CURLINFO_RESPONSE_CODE) *va_arg(args, long*) = e->responseCode;
    va_end(args);
    return CURLE_OK;
}
#pragma clang diagnostic pop

const char* curl_easy_strerror(CURLcode code) {
    // libcurl's own texts, so log lines read the same in both builds.
    switch (code) {
        case CURLE_OK:
            return "No error";
        case CURLE_FAILED_INIT:
            return "Failed initialization";
        case CURLE_COULDNT_CONNECT:
            return "Couldn't connect to server";
        case CURLE_WRITE_ERROR:
            return "Failed writing received data to disk/application";
        case CURLE_OPERATION_TIMEDOUT:
            return "Timeout was reached";
        case CURLE_RECV_ERROR:
            return "Failure when receiving data from the peer";
        case CURLE_FILESIZE_EXCEEDED:
            return "Maximum file size exceeded";
    }
    return "Unknown error";
}

namespace eng {
namespace {
// Every worker alive, for stopTransferWorkers(); the page has one thread, so no lock.
std::vector<TransferWorker*>& registry() {
    static auto* workers = new std::vector<TransferWorker*>;
    return *workers;
}
}  // namespace

// No thread and no multi handle: the page runs the fetches.
TransferWorker::TransferWorker() {
    registry().push_back(this);
}

TransferWorker::~TransferWorker() {
    std::erase(registry(), this);
    stop();
}

void TransferWorker::stop() {
    std::vector<std::unique_ptr<Transfer>> running;
    running.swap(incoming_);
    for (auto& transfer : running) {
        if (transfer->easy()->fetchId) voyage_fetch_cancel(transfer->easy()->fetchId);
        transfer->easy()->fetchId = 0;
        transfer->abandoned();
    }
}

void TransferWorker::add(std::unique_ptr<Transfer> transfer) {
    if (!transfer->valid()) {
        transfer->finished(CURLE_FAILED_INIT);
        return;
    }
    CurlEasy* e = transfer->easy();
    // The running transfers are this worker's incoming_ list; each leaves it as it ends.
    e->complete = [this](CurlEasy* done, CURLcode result) {
        for (auto it = incoming_.begin(); it != incoming_.end(); ++it) {
            if ((*it)->easy() != done) continue;
            std::unique_ptr<Transfer> ended = std::move(*it);
            incoming_.erase(it);
            ended->finished(result);
            return;
        }
    };
    incoming_.push_back(std::move(transfer));
    e->fetchId = voyage_fetch_start(e->url.c_str(), static_cast<int>(e->timeoutMs),
                                    static_cast<int>(e->connectTimeoutMs),
                                    static_cast<double>(e->maxBytes), e);
}

void stopTransferWorkers() {
    for (TransferWorker* worker : registry()) worker->stop();
}

void TransferWorker::run() {}

}  // namespace eng
