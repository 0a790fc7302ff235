// Requests to the publisher's promotion server.
#include "promotion/promotion_request.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/platform/launch_options.h"
#include "engine/platform/log.h"

namespace {

// The request under way for one promotion file, and every completion waiting for it.
struct InFlight {
    uint64_t id = 0;
    std::shared_ptr<std::vector<eng::HttpCompletion>> waiting;
};

// By file path. Main thread only, like the client.
std::map<std::string, InFlight>& inFlight() {
    static std::map<std::string, InFlight> requests;
    return requests;
}

}  // namespace

std::string promotionServerAddress(const std::string& path) {
    return eng::launchOptions().promoServer + path;
}

void requestPromotionFile(const std::string& path, eng::HttpCompletion completion) {
    eng::HttpClient& client = eng::httpClient();
    // Every scene asks for the promotion files; against a slow server new requests would
    // pile up without end. While one for this file is under way, the caller waits for its
    // answer instead. (A request of a client since destroyed never answers: it counts as over.)
    auto found = inFlight().find(path);
    if (found != inFlight().end() && client.isPending(found->second.id)) {
        found->second.waiting->push_back(std::move(completion));
        return;
    }
    auto waiting = std::make_shared<std::vector<eng::HttpCompletion>>();
    waiting->push_back(std::move(completion));
    eng::HttpCompletion answerAll = [path, waiting](const eng::HttpResponse& response) {
        auto it = inFlight().find(path);
        if (it != inFlight().end() && it->second.waiting == waiting) inFlight().erase(it);
        // Moved out first: a completion may ask for the file again.
        std::vector<eng::HttpCompletion> callers = std::move(*waiting);
        for (auto& c : callers) {
            if (c) c(response);
        }
    };

    const bool noServer = eng::launchOptions().promoServer.empty();
    if (noServer) {
        static bool told = false;
        if (!told) {
            eng::log(
                "promotion: no promotion server is configured (--promo-server); "
                "promotion requests fail");
            told = true;
        }
    }
    // The time-out in force when get() is called is the one that applies. Without a
    // server the bare path is not an http address, so the client fails it at once and
    // delivers the failure on the main thread like any other, without a line of its own
    // each time: the one line above says why.
    client.setConnectTimeout(kPromotionConnectTimeout);
    uint64_t id = noServer ? client.getQuietly(promotionServerAddress(path), kPromotionRequestTag,
                                               std::move(answerAll))
                           : client.get(promotionServerAddress(path), kPromotionRequestTag,
                                        std::move(answerAll));
    inFlight()[path] = InFlight{id, waiting};
}
