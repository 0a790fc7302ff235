// HTTP client against the promotion server run in this process: answers, failures,
// the body cap, time-outs, and shutdown abandoning what is pending.
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "tests/support/net_test_util.h"
#include "tools/promo_server/promo_server_core.h"

namespace {

using nettest::drainFor;
using nettest::drainUntil;

// 1536 * 1024 is 1,572,864 bytes, half a mebibyte more than the 1,048,576 that the two cap cases
// look for in the error text.
const std::string kBig(1536 * 1024, 'x');  // over the 1 MiB cap

// Members are destroyed in reverse order, so both servers go before the folder they serve. The
// client is process-wide rather than a member, which is why SetUp and TearDown both destroy it:
// time limits set on it and requests left by one test must not reach the next.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogToStderr(false);
        // The client goes first and the queue is drained after it, so that work left over from an
        // earlier test is used up here and does not run in the middle of this one.
        eng::HttpClient::destroyInstance();
        eng::mainQueue().drain();
        // The server puts its own base URL in place of {{SERVER}}, so a body of "hello from " plus
        // that URL shows that the substitution took place.
        root_.write("hello.txt", "hello from {{SERVER}}");
        root_.write("big.bin", kBig);
    }
    void TearDown() override {
        eng::HttpClient::destroyInstance();
        // A sink set by a test refers to that test's local variables, so it must not stay
        // installed for the next one.
        eng::setTraceSink({});
        eng::setLogToStderr(true);
    }

    std::string start(const promo::ServerOptions& options = {}) {
        int port = server_.start(root_.path().string(), options);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // so compile only in functions returning void. A failed start is recorded and the test
        // goes on.
        EXPECT_GT(port, 0) << server_.error();
        return server_.baseUrl();
    }
    // A second server on the same files that answers a second late: the base URL.
    std::string startSlow() {
        promo::ServerOptions slow;
        // The tests that use this server drain for 1500 ms, half a second longer than this delay,
        // so a completion that wrongly survived would have had time to run.
        slow.delaySeconds = 1;
        EXPECT_GT(slowServer_.start(root_.path().string(), slow), 0) << slowServer_.error();
        return slowServer_.baseUrl();
    }

    // One GET through the process client; the response once its completion ran.
    std::optional<eng::HttpResponse> fetch(const std::string& url, const std::string& tag = "t") {
        // Stays empty if no completion ran within the wait, so callers assert on the optional
        // before they read through it. The completion runs inside drainUntil, on the calling
        // thread.
        std::optional<eng::HttpResponse> result;
        eng::httpClient().get(url, tag, [&](const eng::HttpResponse& r) { result = r; });
        EXPECT_TRUE(drainUntil([&] { return result.has_value(); })) << url;
        return result;
    }

    nettest::ScratchDir root_;
    promo::PromoServer server_;
    promo::PromoServer slowServer_;
};

TEST_F(HttpClientTest, SuccessDeliversBodyTagAndTraceOnTheMainThread) {
    std::string base = start();
    std::vector<std::string> events;
    eng::setTraceSink([&](std::string_view kind, std::span<const eng::TraceField> fields) {
        std::string line(kind);
        for (auto& f : fields) {
            line += " " + f.key + "=";
            // The value is a variant and get_if gives null for the types it does not hold, so at
            // most one of these three lines appends. A value of another type would leave a bare
            // "key=".
            if (auto* s = std::get_if<std::string>(&f.value)) line += *s;
            if (auto* n = std::get_if<long long>(&f.value)) line += std::to_string(*n);
            if (auto* b = std::get_if<bool>(&f.value)) line += *b ? "true" : "false";
        }
        events.push_back(line);
    });

    bool ran = false;
    eng::HttpResponse got;
    eng::httpClient().get(base + "/hello.txt", "Get Response", [&](const eng::HttpResponse& r) {
        ran = true;
        got = r;
    });
    EXPECT_FALSE(ran) << "completions run from the main-thread queue, never inside get()";
    ASSERT_TRUE(drainUntil([&] { return ran; }));

    EXPECT_TRUE(got.succeeded) << got.error;
    EXPECT_EQ(got.code, 200);
    EXPECT_EQ(got.body, "hello from " + base);
    EXPECT_EQ(got.tag, "Get Response");
    EXPECT_EQ(got.url, base + "/hello.txt");
    EXPECT_TRUE(got.error.empty());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "http url=" + base + "/hello.txt tag=Get Response");
    EXPECT_EQ(events[1], "http_done url=" + base + "/hello.txt code=200 ok=true");
}

// The path is appended to the server's base URL and so starts with a slash. The code is the
// expected HTTP status, and errorHas is a fragment of the message rather than the whole of it.
struct FailureCase {
    const char* name;
    promo::ServerOptions options;
    const char* path;
    long code;
    const char* errorHas;
};

class HttpFailureTest : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, ArrivesAsAClearFailure) {
    const FailureCase& c = GetParam();
    std::string base = start(c.options);
    auto r = fetch(base + c.path);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    // A failed response still carries the status that arrived: in the cap and cut-body cases the
    // code is 200 although succeeded is false, so the code alone does not tell success.
    EXPECT_EQ(r->code, c.code);
    EXPECT_NE(r->error.find(c.errorHas), std::string::npos) << r->error;
}

// This builder and the two after it each change a single option from its default, so that a row's
// failure has one cause.
promo::ServerOptions chunked() {
    promo::ServerOptions o;
    o.chunked = true;
    return o;
}
promo::ServerOptions status500() {
    promo::ServerOptions o;
    o.status = 500;
    return o;
}
promo::ServerOptions cut() {
    promo::ServerOptions o;
    o.cutBody = true;
    return o;
}

// The fragment "ransfer closed" leaves out its first letter so that capitalisation does not
// matter. Row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailureTest,
    ::testing::Values(FailureCase{"missing_file_404", {}, "/missing.txt", 404, "HTTP status 404"},
                      FailureCase{"server_error_500", status500(), "/hello.txt", 500, "500"},
                      // libcurl's own size limit sees the Content-Length here...
                      FailureCase{"cap_with_length", {}, "/big.bin", 200, "larger than 1048576"},
                      // ...but not here: only the write callback catches this one.
                      FailureCase{"cap_chunked", chunked(), "/big.bin", 200, "larger than 1048576"},
                      FailureCase{"body_cut_short", cut(), "/hello.txt", 200, "ransfer closed"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HttpClientTest, ASlowButSteadyServerIsCutOffByTheTotalLimit) {
    promo::ServerOptions drip;
    drip.dripSeconds = 0.5;  // above the low-speed limit: only the total limit ends it
    std::string base = start(drip);
    // At a byte every half second the 11 characters of "hello from " alone take about five
    // seconds, so a limit of one second ends the transfer well inside the body.
    eng::httpClient().setTotalTimeout(1.0);
    auto r = fetch(base + "/hello.txt");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    EXPECT_NE(r->error.find("imed out"), std::string::npos) << r->error;
    // A request that timed out must also leave the client's count, not just report its error.
    EXPECT_EQ(eng::httpClient().pendingCount(), 0u);
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    auto r = fetch("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/x");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    // No HTTP answer came, so there is no status to report and the code stays 0.
    EXPECT_EQ(r->code, 0);
    EXPECT_NE(r->error.find("onnect"), std::string::npos) << r->error;
}

TEST_F(HttpClientTest, ConnectTimeOutAgainstAListenerThatNeverAnswers) {
    // Kept as a local so that the port stays open for the whole fetch; a closed one would be
    // refused at once, which is the case tested above.
    nettest::SilentListener silent;
    eng::httpClient().setConnectTimeout(1);
    auto r = fetch("http://127.0.0.1:" + std::to_string(silent.port()) + "/x");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    EXPECT_EQ(r->code, 0);
    EXPECT_NE(r->error.find("imeout"), std::string::npos) << r->error;
}

TEST_F(HttpClientTest, NonHttpAddressesAreRefusedThroughTheQueue) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "market://details?id=a",
                            "127.0.0.1/no-scheme"}) {
        bool ran = false;
        eng::HttpResponse got;
        eng::httpClient().get(url, "t", [&](const eng::HttpResponse& r) {
            ran = true;
            got = r;
        });
        EXPECT_FALSE(ran);
        // One drain with no waiting is enough, because the refusal is put in the queue by get()
        // itself and needs no network.
        eng::mainQueue().drain();
        ASSERT_TRUE(ran) << url;
        EXPECT_FALSE(got.succeeded);
        EXPECT_NE(got.error.find("only http and https"), std::string::npos) << got.error;
        EXPECT_EQ(got.url, url);
    }
}

// The completion must not run whether the request is still on the wire or its
// completion already waits in the main-thread queue; a fresh client works afterwards.
TEST_F(HttpClientTest, DestroyingTheInstanceAbandonsPendingRequests) {
    const std::string slow = startSlow();
    const std::string fast = start();

    bool inFlightRan = false;
    eng::httpClient().get(slow + "/hello.txt", "t",
                          [&](const eng::HttpResponse&) { inFlightRan = true; });
    // The slow server holds its answer for a second, so this request is still out when the client
    // goes. The next call to httpClient() makes a new one.
    eng::HttpClient::destroyInstance();

    bool queuedRan = false;
    eng::httpClient().get(fast + "/hello.txt", "t",
                          [&](const eng::HttpResponse&) { queuedRan = true; });
    auto deadline = std::chrono::steady_clock::now() + nettest::kWaitLimit;
    // Watches the queue without draining it. drainUntil would run the completion, and the point is
    // to destroy the client while that completion is still waiting.
    while (eng::mainQueue().pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GT(eng::mainQueue().pending(), 0u);
    eng::HttpClient::destroyInstance();

    drainFor(std::chrono::milliseconds(1500));  // past the slow server's answer
    EXPECT_FALSE(inFlightRan);
    EXPECT_FALSE(queuedRan);

    auto r = fetch(fast + "/hello.txt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded) << r->error;
}

// At the end of a game every worker thread is stopped and joined, the requests still out
// dropped unreported; a client that outlives that (a process-wide one, in a process that
// runs a second game) works again on its next request.
TEST_F(HttpClientTest, StoppedWorkersDropWhatIsOutAndStartAgainOnTheNextRequest) {
    const std::string slow = startSlow();
    const std::string fast = start();

    bool inFlightRan = false;
    eng::httpClient().get(slow + "/hello.txt", "t",
                          [&](const eng::HttpResponse&) { inFlightRan = true; });
    // Unlike destroyInstance(), this leaves the client object in place, so the fetch below goes
    // through the same client and has to bring its worker back.
    eng::stopTransferWorkers();
    EXPECT_EQ(eng::transfersInFlight(), 0) << "the thread is joined, its transfers released";
    drainFor(std::chrono::milliseconds(1500));  // past the slow server's answer
    EXPECT_FALSE(inFlightRan);

    auto r = fetch(fast + "/hello.txt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded) << r->error;
}

}  // namespace
