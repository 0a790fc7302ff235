// A small HTTP server for promotion files, on 127.0.0.1 only. Used by the promo_server
// program and, in-process, by the network tests.
//
// GET /a/b answers the file a/b of the first root folder that has it. In .xml and .txt
// files every "{{SERVER}}" becomes "http://127.0.0.1:PORT", so sample files can name
// images on the same server. Paths that leave the root (.., symbolic links out) are 404.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace promo {

struct ServerOptions {
    double delaySeconds = 0;   // wait this long before every answer
    int status = 0;            // when not 0, answer this status to every request
    bool cutBody = false;      // announce the full Content-Length, send half, close
    bool chunked = false;      // send bodies chunked, without a Content-Length
    double dripSeconds = 0;    // when > 0, send bodies one byte at a time, this far apart
    bool logRequests = false;  // one line per request on standard error
    // When set, every answer allows this origin (a page on another port) to read it.
    std::string corsOrigin{};
};

class PromoServer {
  public:
    PromoServer();
    ~PromoServer();  // stops the server
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // Starts serving the roots (searched in order) on 127.0.0.1:port (0 picks a free
    // port). Returns the port, or -1 with the reason in error().
    int start(const std::vector<std::string>& roots, const ServerOptions& options = {},
              int port = 0);
    int start(const std::string& root, const ServerOptions& options = {}, int port = 0) {
        return start(std::vector<std::string>{root}, options, port);
    }
    // Stops at once; answers still waiting out a delay are cut off. Safe to call twice.
    void stop();

    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"
    const std::string& error() const { return error_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace promo
