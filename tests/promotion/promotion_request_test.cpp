// Requests for the promotion files against a slow local server: while one for a file is
// under way, asking again starts no other, and every caller gets that one answer.
#include "promotion/promotion_request.h"

#include <gtest/gtest.h>

#include <vector>

#include "promotion/promotion.h"
#include "tests/promotion/promotion_test_support.h"

namespace {

using promotest::PromotionEnv;

TEST(PromotionRequestTest, OneRequestPerFileInFlightAndEveryCallerGetsItsAnswer) {
    PromotionEnv env;
    promo::ServerOptions slow;
    slow.delaySeconds = 0.5;
    std::string base = env.start(slow);
    std::vector<std::string> bodies;
    for (int scene = 0; scene < 5; ++scene) {  // five scenes start while it is pending
        requestPromotionFile(kExitFilePath, [&](const eng::HttpResponse& r) {
            EXPECT_TRUE(r.succeeded) << r.error;
            bodies.push_back(r.body);
        });
    }
    EXPECT_EQ(env.requests(), (std::vector<std::string>{base + kExitFilePath}));
    ASSERT_TRUE(env.settle());
    ASSERT_EQ(bodies.size(), 5u);
    for (const auto& b : bodies) EXPECT_EQ(b, bodies.front());

    // Once it is over, the next ask is a new request.
    bool again = false;
    requestPromotionFile(kExitFilePath, [&](const eng::HttpResponse&) { again = true; });
    EXPECT_EQ(env.requests().size(), 2u);
    ASSERT_TRUE(env.settle());
    EXPECT_TRUE(again);
}

TEST(PromotionRequestTest, ScenesStartingWhileTheCatalogueWaitsAddNoRequests) {
    PromotionEnv env;
    promo::ServerOptions slow;
    slow.delaySeconds = 0.5;
    env.start(slow);
    for (int scene = 0; scene < 4; ++scene) Promotion::instance()->callForLinks();
    EXPECT_EQ(env.requests().size(), 2u) << "the exit text and the promotion text, once each";
    ASSERT_TRUE(env.settle());
}

// A client destroyed with the request pending never answers; that request is over.
TEST(PromotionRequestTest, ARequestOfADestroyedClientDoesNotHoldLaterOnes) {
    PromotionEnv env;
    promo::ServerOptions slow;
    slow.delaySeconds = 0.5;
    env.start(slow);
    requestPromotionFile(kPromotionFilePath, [](const eng::HttpResponse&) {});
    eng::HttpClient::destroyInstance();
    bool answered = false;
    requestPromotionFile(kPromotionFilePath, [&](const eng::HttpResponse&) { answered = true; });
    EXPECT_EQ(env.requests().size(), 2u);
    ASSERT_TRUE(env.settle());
    EXPECT_TRUE(answered);
}

}  // namespace
