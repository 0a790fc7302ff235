// The browser build's stand-in for libcurl: the part of libcurl's easy interface that
// engine/net uses, carried out by the browser's fetch (engine/net/web/fetch_transfer.cpp).
// Only the web build puts this folder on the include path, so the transfers of
// http_client.cpp and downloader.cpp are the same code in both builds. An option not
// listed here does not compile: add it with what it means in the browser.
#pragma once

#include <cstddef>
#include <cstdint>

using curl_off_t = int64_t;

enum CURLcode {
    CURLE_OK = 0,
    CURLE_FAILED_INIT = 2,
    CURLE_COULDNT_CONNECT = 7,
    CURLE_WRITE_ERROR = 23,
    CURLE_OPERATION_TIMEDOUT = 28,
    CURLE_RECV_ERROR = 56,
    CURLE_FILESIZE_EXCEEDED = 63,
};

enum CURLoption {
    CURLOPT_URL,
    CURLOPT_ERRORBUFFER,
    CURLOPT_NOSIGNAL,
    CURLOPT_PROTOCOLS_STR,
    CURLOPT_REDIR_PROTOCOLS_STR,
    CURLOPT_FOLLOWLOCATION,
    CURLOPT_MAXREDIRS,
    CURLOPT_LOW_SPEED_LIMIT,
    CURLOPT_LOW_SPEED_TIME,
    CURLOPT_USERAGENT,
    CURLOPT_TIMEOUT_MS,
    CURLOPT_CONNECTTIMEOUT_MS,
    CURLOPT_HTTPGET,
    CURLOPT_WRITEFUNCTION,
    CURLOPT_WRITEDATA,
    CURLOPT_MAXFILESIZE_LARGE,
    CURLOPT_NOPROGRESS,
    CURLOPT_XFERINFOFUNCTION,
    CURLOPT_XFERINFODATA,
};

enum CURLINFO { CURLINFO_RESPONSE_CODE };

constexpr size_t CURL_ERROR_SIZE = 256;
constexpr long CURL_GLOBAL_DEFAULT = 3;

// One request; its fields are the fetch backend's own.
struct CurlEasy;
using CURL = CurlEasy;
// Unused in the browser (the fetch backend needs no multi handle) but named by the
// transfer worker's header.
struct CurlMulti;
using CURLM = CurlMulti;

using curl_write_callback = size_t (*)(char* data, size_t size, size_t count, void* user);
using curl_xferinfo_callback = int (*)(void* user, curl_off_t total, curl_off_t done,
                                       curl_off_t uploadTotal, curl_off_t uploaded);

CURLcode curl_global_init(long flags);
CURL* curl_easy_init();
void curl_easy_cleanup(CURL* easy);
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...);
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...);
const char* curl_easy_strerror(CURLcode code);
