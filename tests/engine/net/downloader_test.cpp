// Batch downloader against the in-process promotion server: report order, failures
// that leave no partial file (a full disk among them), a batch's picture bound, and
// destruction that silences every report.
#include "engine/net/downloader.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "tests/support/net_test_util.h"
#include "tests/support/png_bytes.h"
#include "tests/support/small_disk.h"
#include "tools/promo_server/promo_server_core.h"

namespace {

using nettest::drainFor;
using nettest::drainUntil;

// Served pictures start as PNGs do: the downloader refuses anything else under a ".png"
// name. Only the header is looked at before decoding.
const std::string kOne = test::pngHeaderBytes(40, 30) + std::string(3000, '1');
const std::string kTwo = test::pngHeaderBytes(64, 64) + std::string(200 * 1024, '2');

class DownloaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogToStderr(false);
        eng::mainQueue().drain();
        served_.write("one.png", kOne);
        served_.write("two.png", kTwo);
        served_.write("svg.png",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" "
                      "height=\"30000\"><rect width=\"30000\" height=\"30000\"/></svg>");
        served_.write("bomb.png", test::pngHeaderBytes(1000000, 1000000) + std::string(12, '\0'));
        downloader_ = std::make_unique<eng::Downloader>();
        downloader_->setConnectTimeout(4);
        downloader_->setOnFileSuccess(
            [this](const std::string& source, const std::string& path, const std::string& id) {
                reports_.push_back("ok " + id + " " + source + " " + path);
            });
        downloader_->setOnError(
            [this](const eng::DownloadUnit& unit, const std::string& batch, const std::string& e) {
                reports_.push_back("error " + unit.identifier + " " + batch);
                lastError_ = e;
            });
    }
    void TearDown() override { eng::setLogToStderr(true); }

    std::string start(const promo::ServerOptions& options = {}) {
        EXPECT_GT(server_.start(served_.path().string(), options), 0) << server_.error();
        return server_.baseUrl();
    }

    nettest::ScratchDir served_;
    nettest::ScratchDir stored_;
    promo::PromoServer server_;
    std::unique_ptr<eng::Downloader> downloader_;
    std::vector<std::string> reports_;
    std::string lastError_;
};

// Files whose transfers end before the same frame are reported in the order they were
// asked for, whichever ended first: the big one first, though the small ones end sooner.
TEST_F(DownloaderTest, FilesEndingBeforeTheSameFrameAreReportedInTheOrderAsked) {
    served_.write("big.png", test::pngHeaderBytes(64, 64) + std::string(3 * 1024 * 1024, 'b'));
    std::string base = start();
    for (int round = 0; round < 3; ++round) {
        reports_.clear();
        std::vector<eng::DownloadUnit> units;
        std::vector<std::string> expected;
        for (const char* name : {"big.png", "one.png", "svg.png", "two.png"}) {
            const std::string path = stored_.file(std::to_string(round) + name);
            units.push_back({base + "/" + name, path, name});
            expected.push_back(std::string(name) == "svg.png" ? "error svg.png batch"
                                                              : "ok " + std::string(name) + " " +
                                                                    base + "/" + name + " " + path);
        }
        downloader_->download(units, "batch");
        // Every transfer ends while no frame runs; then one frame delivers them all.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        eng::mainQueue().drain();
        EXPECT_EQ(reports_, expected) << "round " << round;
    }
}

TEST_F(DownloaderTest, EachFileIsReportedThenTheBatch) {
    std::string base = start();
    std::string one = stored_.file("exitImage.png"), two = stored_.file("adImage.png");
    downloader_->download(
        {{base + "/one.png", one, base + "/one.png"}, {base + "/two.png", two, base + "/two.png"}},
        "exitLoader");
    ASSERT_TRUE(drainUntil([&] { return reports_.size() == 3; }));

    // The two files may end in either order; the batch report is always last.
    std::vector<std::string> files(reports_.begin(), reports_.begin() + 2);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files[0], "ok " + base + "/one.png " + base + "/one.png " + one);
    EXPECT_EQ(files[1], "ok " + base + "/two.png " + base + "/two.png " + two);
    EXPECT_EQ(reports_[2], "ok exitLoader  ");
    EXPECT_EQ(nettest::readFile(one), kOne);
    EXPECT_EQ(nettest::readFile(two), kTwo);
    auto names = stored_.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"adImage.png", "exitImage.png"}));
    EXPECT_EQ(downloader_->pendingBatches(), 0u);
}

struct FailCase {
    const char* name;
    promo::ServerOptions options;
    const char* source;  // "{base}" is the server's address
    const char* errorHas;
};

class DownloaderFailureTest : public DownloaderTest,
                              public ::testing::WithParamInterface<FailCase> {};

// Whatever ends a download early, the unit is reported as an error, the batch gets no
// success report, and the storage path keeps what it held before.
TEST_P(DownloaderFailureTest, LeavesNoPartialFile) {
    const FailCase& c = GetParam();
    std::string base = start(c.options);
    std::string source = c.source;
    if (source.rfind("{base}", 0) == 0) source = base + source.substr(6);
    std::string path = stored_.file("newImage.png");
    stored_.write("newImage.png", "older image");
    downloader_->setMaxFileBytes(100 * 1024);
    downloader_->setTotalTimeout(1.5);

    downloader_->download({{source, path, "unit-id"}}, "thumbLoader");
    ASSERT_TRUE(drainUntil([&] { return !reports_.empty(); }));
    drainFor(std::chrono::milliseconds(50));  // a batch report would come right after

    EXPECT_EQ(reports_, (std::vector<std::string>{"error unit-id thumbLoader"}));
    EXPECT_NE(lastError_.find(c.errorHas), std::string::npos) << lastError_;
    EXPECT_EQ(nettest::readFile(path), "older image");
    EXPECT_EQ(stored_.names(), (std::vector<std::string>{"newImage.png"}));
}

promo::ServerOptions cutBody() {
    promo::ServerOptions o;
    o.cutBody = true;
    return o;
}
promo::ServerOptions chunkedBody() {
    promo::ServerOptions o;
    o.chunked = true;
    return o;
}
// One byte every half second: above the low-speed limit, so only the total limit ends it.
promo::ServerOptions dripping() {
    promo::ServerOptions o;
    o.dripSeconds = 0.5;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloaderFailureTest,
    ::testing::Values(
        FailCase{"interrupted", cutBody(), "{base}/one.png", "ransfer closed"},
        FailCase{"not_found", {}, "{base}/missing.png", "HTTP status 404"},
        FailCase{"over_cap_chunked", chunkedBody(), "{base}/two.png", "larger than"},
        FailCase{"not_http", {}, "file:///etc/hostname", "only http and https"},
        FailCase{"svg_under_a_png_name", {}, "{base}/svg.png", "not a PNG picture"},
        FailCase{"header_claims_a_million_a_side", {}, "{base}/bomb.png", "over the limit"},
        FailCase{"slow_server_hits_the_total_limit", dripping(), "{base}/one.png", "imed out"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DownloaderTest, APictureOverItsBatchsBoundIsNotStored) {
    std::string base = start();
    std::string path = stored_.file("exitImage.png");
    stored_.write("exitImage.png", "older image");
    downloader_->download({{base + "/two.png", path, "unit-id"}}, "exitLoader",
                          {"exit tile sheet", 48, 48});
    ASSERT_TRUE(drainUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(reports_, (std::vector<std::string>{"error unit-id exitLoader"}));
    EXPECT_NE(lastError_.find("64 x 64 pixels is over the 48 x 48 limit of the exit tile sheet"),
              std::string::npos)
        << lastError_;
    EXPECT_EQ(nettest::readFile(path), "older image");
    EXPECT_EQ(stored_.names(), (std::vector<std::string>{"exitImage.png"}));
}

// A download that runs out of room fails: the error says why, the file stored before
// stays as it was and no temporary file is left.
TEST_F(DownloaderTest, AFullDiskFailsTheUnitAndKeepsTheOlderFile) {
    test::SmallTmpfs disk(96 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    std::string base = start();
    const std::string path = disk / "adImage.png";
    { std::ofstream(path) << "older image"; }
    downloader_->download({{base + "/two.png", path, "unit-id"}}, "promotionLoader");
    ASSERT_TRUE(drainUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(reports_, (std::vector<std::string>{"error unit-id promotionLoader"}));
    EXPECT_NE(lastError_.find("No space left on device"), std::string::npos) << lastError_;
    EXPECT_EQ(nettest::readFile(path), "older image");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"adImage.png"}));
}

// The same anywhere: a file size limit cuts the write short in a child process.
TEST_F(DownloaderTest, AWriteCutShortByAFileSizeLimitFailsTheUnit) {
    const std::string path = stored_.file("adImage.png");
    stored_.write("adImage.png", "older image");
    std::string failure = test::inChildWithFileSizeLimit(64 * 1024, [&]() -> std::string {
        promo::PromoServer server;
        if (server.start(served_.path().string()) <= 0) return "no server: " + server.error();
        std::string error;
        bool failed = false;
        eng::Downloader downloader;
        downloader.setOnError(
            [&](const eng::DownloadUnit&, const std::string&, const std::string& e) {
                failed = true;
                error = e;
            });
        downloader.download({{server.baseUrl() + "/two.png", path, "unit-id"}}, "promotionLoader");
        if (!drainUntil([&] { return failed; })) return "no error report";
        if (error.find("File too large") == std::string::npos) return "no reason: " + error;
        if (nettest::readFile(path) != "older image") return "the older file changed";
        if (stored_.names() != std::vector<std::string>{"adImage.png"})
            return "a temporary file stayed";
        return {};
    });
    EXPECT_EQ(failure, "");
}

TEST_F(DownloaderTest, DestroyingTheDownloaderSilencesItAndCleansUp) {
    promo::ServerOptions slow;
    slow.delaySeconds = 1;
    std::string base = start(slow);
    downloader_->download({{base + "/one.png", stored_.file("a.png"), "a"}}, "promotionLoader");
    downloader_.reset();

    drainFor(std::chrono::milliseconds(1500));  // past the server's answer
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(stored_.names().empty()) << "no temporary file may stay behind";
}

}  // namespace
