// Requests to the publisher's promotion server.
#include "promotion/promotion_request.h"

#include "engine/platform/launch_options.h"
#include "engine/platform/log.h"

std::string promotionServerAddress(const std::string& path) {
    return eng::launchOptions().promoServer + path;
}

void requestPromotionFile(const std::string& path, eng::HttpCompletion completion) {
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
    eng::HttpClient& client = eng::httpClient();
    client.setConnectTimeout(kPromotionConnectTimeout);
    if (noServer) {
        client.getQuietly(promotionServerAddress(path), kPromotionRequestTag,
                          std::move(completion));
    } else {
        client.get(promotionServerAddress(path), kPromotionRequestTag, std::move(completion));
    }
}
