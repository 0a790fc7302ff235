// Shared set-up of our libcurl transfers.
#include "engine/net/curl_transfer.h"

#include "engine/net/http_client.h"
#include "engine/platform/threads.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace {
constexpr long kMaxRedirects = 5;
// A peer that stops sending for this long ends the transfer (bytes per second, seconds):
// without it a server that accepts and then goes silent would hold a request forever.
constexpr long kLowSpeedLimit = 1;
constexpr long kLowSpeedTime = 30;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttpUrl(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

namespace {
std::atomic<int> g_transfersAlive{0};

// When each transfer alive started, for the headless wait. Never destroyed: transfers of
// process-wide objects may end among the static destructors.
std::mutex& startsMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::multiset<std::chrono::steady_clock::time_point>& starts() {
    static auto* s = new std::multiset<std::chrono::steady_clock::time_point>;
    return *s;
}
// Signalled, under startsMutex(), whenever a transfer ends.
std::condition_variable& transferEnded() {
    static auto* c = new std::condition_variable;
    return *c;
}
}  // namespace

int transfersInFlight() {
    return g_transfersAlive.load();
}

void waitForYoungTransfers(std::chrono::milliseconds age) {
    std::unique_lock lock(startsMutex());
    for (;;) {
        const auto& s = starts();
        auto young = s.lower_bound(std::chrono::steady_clock::now() - age);
        if (young == s.end()) return;
#ifdef __EMSCRIPTEN__
        if (!kThreadsAvailable) {
            // One thread: the page's fetches end only while this gives the browser its turn.
            lock.unlock();
            emscripten_sleep(1);
            lock.lock();
            continue;
        }
#endif
        // Woken when a transfer ends, or when the oldest young one comes of age.
        transferEnded().wait_until(lock, *young + age);
    }
}

Transfer::Transfer(const std::string& url, double connectTimeout, double totalTimeout)
    : started_(std::chrono::steady_clock::now()) {
    ++g_transfersAlive;
    {
        std::lock_guard lock(startsMutex());
        starts().insert(started_);
    }
    ensureCurlInitialised();
    easy_ = curl_easy_init();
    if (!easy_) return;
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);  // worker threads must not get signals
    // Outside input chooses these addresses (the promotion files name image URLs), so
    // nothing but http and https is ever fetched, for redirects too.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "MarigoldTidewaterVoyage/1.0");
    if (totalTimeout <= 0) totalTimeout = kDefaultTotalTimeout;
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout * 1000.0 + 0.5));
    if (connectTimeout > 0) {
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(connectTimeout * 1000.0 + 0.5));
    }
}

Transfer::~Transfer() {
    if (easy_) curl_easy_cleanup(easy_);
    {
        std::lock_guard lock(startsMutex());
        auto& s = starts();
        if (auto it = s.find(started_); it != s.end()) s.erase(it);
        --g_transfersAlive;
        // Under the waiter's mutex, so a waiter between its test and its sleep still wakes.
        transferEnded().notify_all();
    }
}

std::string Transfer::describe(CURLcode result) const {
    std::string text = curl_easy_strerror(result);
    if (errorBuffer_[0] != '\0') {
        text += ": ";
        text += errorBuffer_;
    }
    return text;
}

long Transfer::responseCode() const {
    long code = 0;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace eng
