// The promotion server the network tests and the game's local runs use: the sample
// promotion files it serves, and requests that try to leave its folder.
#include "tools/promo_server/promo_server_core.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <sstream>

#include "engine/net/http_client.h"
#include "engine/platform/log.h"
#include "tests/support/net_test_util.h"

namespace {

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::stringstream in(text);
    // getline yields no last part after a trailing separator and none for empty text: "a,b," gives
    // two parts, while "a,,b" gives three with an empty one in the middle.
    for (std::string part; std::getline(in, part, by);) out.push_back(part);
    return out;
}

// Letters, digits and underscores in two or more dot-separated parts, each starting
// with a letter: what a store package id looks like.
bool isPackageId(const std::string& id) {
    auto parts = split(id, '.');
    // split drops what follows a final dot, so "com.fox." would pass as two good parts without the
    // second test. Empty text gives no parts, and the size test then returns before back() is
    // reached.
    if (parts.size() < 2 || id.back() == '.') return false;
    for (auto& part : parts) {
        // The cast is needed because the ctype functions are undefined for negative values, which
        // a plain char may hold.
        if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
        for (unsigned char c : part) {
            if (!std::isalnum(c) && c != '_') return false;
        }
    }
    return true;
}

// Digits only: a sign, a decimal point or a space makes it false, and so does empty text.
bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (!std::isdigit(c)) return false;
    }
    return true;
}

// What lies between open and close at the start of text (after open), advancing at.
std::string between(const std::string& text, size_t& at, const std::string& open,
                    const std::string& close) {
    // On a mismatch the result is a marker naming the missing tag and the position stays put, so
    // the caller's later check that the whole text was consumed fails too.
    if (text.compare(at, open.size(), open) != 0) return "<missing " + open + ">";
    size_t end = text.find(close, at + open.size());
    if (end == std::string::npos) return "<missing " + close + ">";
    std::string inner = text.substr(at + open.size(), end - at - open.size());
    // For "<ids>A,B</ids><img>" from 0, the closing tag is found at 8, the result is "A,B" and the
    // position becomes 14, where the next call expects its opening tag.
    at = end + close.size();
    return inner;
}

std::string fetchBody(const std::string& url) {
    std::optional<eng::HttpResponse> got;
    eng::httpClient().get(url, "Get Response", [&](const eng::HttpResponse& r) { got = r; });
    EXPECT_TRUE(nettest::drainUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got && got->succeeded) << url << ": " << (got ? got->error : "no answer");
    // Without an answer the result is an empty string and the failure is already recorded, so
    // callers go on and fail their own checks on the content.
    return got ? got->body : "";
}

TEST(PromoServerTest, ServesTheSamplePromotionFilesWithItsOwnAddress) {
    promo::PromoServer server;
    ASSERT_GT(server.start(std::string(VOYAGE_SOURCE_DIR) + "/assets/promo"), 0) << server.error();
    const std::string images = server.baseUrl() + "/brindlefox_extra/images/";

    // "<ids>A,B,C,D</ids><img>U</img>", nothing in between or after.
    std::string exit = fetchBody(server.baseUrl() + "/brindlefox_extra/universal/back_exit.xml");
    size_t at = 0;
    auto ids = split(between(exit, at, "<ids>", "</ids>"), ',');
    std::string image = between(exit, at, "<img>", "</img>");
    // Both calls moved the position past their closing tags, so equality with the size proves that
    // nothing follows the image element.
    EXPECT_EQ(at, exit.size()) << exit;
    ASSERT_EQ(ids.size(), 4u) << exit;
    for (auto& id : ids) EXPECT_TRUE(isPackageId(id)) << id;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(image.rfind(images, 0), 0u) << image;
    EXPECT_EQ(image.find(','), std::string::npos) << "the exit file is split at commas";

    // Nine "name=value" fields; 5 holds four ids, 6 and 8 image addresses, 7 an id.
    std::string promo =
        fetchBody(server.baseUrl() + "/brindlefox_extra/universal/start_universal_portrait.txt");
    auto fields = split(promo, '|');
    // Fatal, because the checks below index up to values[8]. A "|" at the very end would not add a
    // tenth field, since split drops an empty last part.
    ASSERT_EQ(fields.size(), 9u) << promo;
    std::vector<std::string> values;
    for (auto& f : fields) {
        ASSERT_NE(f.find('='), std::string::npos) << f;
        // Takes what follows the last "=", so "name=5" gives "5". Fields 0 and 1 are required to
        // have the sign, but their values are not looked at.
        values.push_back(f.substr(f.rfind('=') + 1));
    }
    for (int i : {2, 3, 4}) EXPECT_TRUE(isNumber(values[i])) << values[i];
    auto strip = split(values[5], ',');
    ASSERT_EQ(strip.size(), 4u);
    for (auto& id : strip) EXPECT_TRUE(isPackageId(id)) << id;
    EXPECT_TRUE(isPackageId(values[7])) << values[7];
    EXPECT_EQ(values[6].rfind(images, 0), 0u) << values[6];
    EXPECT_EQ(values[8].rfind(images, 0), 0u) << values[8];
    // This test has no fixture to clean up after it, so it drops the process-wide client itself.
    eng::HttpClient::destroyInstance();
}

long statusOfRawPath(const std::string& base, const std::string& path) {
    CURL* easy = curl_easy_init();
    std::string url = base + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Without this option libcurl removes "/../" from the path before sending, and the server
    // would not see the attempt to climb out of its folder.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);  // send ".." as it stands
    // The unary plus turns the lambda into a plain function pointer, which a variadic function
    // such as curl_easy_setopt needs. Returning the full size tells libcurl that the data was
    // taken; a smaller number would abort the transfer.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
    // Stays 0 when the transfer itself fails, so a dead server cannot pass for a 404.
    long code = 0;
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(easy);
    return code;
}

TEST(PromoServerTest, NothingOutsideTheRootIsServed) {
    nettest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.path() / "root");
    scratch.write("secret.txt", "secret");
    scratch.write("root/inside.txt", "inside");
    // The link lies inside the root but its target does not, so a check of the path's text alone
    // would let it through.
    std::filesystem::create_symlink(scratch.path() / "secret.txt",
                                    scratch.path() / "root/link.txt");

    promo::PromoServer server;
    ASSERT_GT(server.start((scratch.path() / "root").string()), 0) << server.error();
    // Shows that the server does serve this folder; otherwise the 404s below could come from one
    // that refuses everything.
    EXPECT_EQ(statusOfRawPath(server.baseUrl(), "/inside.txt"), 200);
    // secret.txt really exists one level above the root, so a 404 is a refusal and not a missing
    // file. "%2e" is an encoded dot and "%2f" an encoded slash, which covers checks made before
    // decoding; "/" asks for the root folder itself.
    for (const char* path :
         {"/../secret.txt", "/%2e%2e/secret.txt", "/link.txt", "/", "/..%2fsecret.txt"}) {
        EXPECT_EQ(statusOfRawPath(server.baseUrl(), path), 404) << path;
    }
}

}  // namespace

namespace {

size_t keepHeader(char* data, size_t size, size_t count, void* out) {
    // libcurl does not end the data with a zero byte, so the length has to be passed along.
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The header lines of the answer to a GET.
std::string answerHeaders(const std::string& url) {
    std::string headers;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Makes libcurl send HEAD, so no body is transferred and none has to be handled.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &keepHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    // The result is not checked here: after a failure the returned text lacks the " 200" that the
    // caller looks for.
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return headers;
}

}  // namespace

// A page on another origin (the browser build) may read the answers only when the server
// names that origin, and only that one.
TEST(PromoServerTest, CorsNamesTheOneOriginAskedFor) {
    const std::string root = std::string(VOYAGE_SOURCE_DIR) + "/assets/promo";
    const std::string path = "/brindlefox_extra/universal/start_universal_portrait.txt";
    struct Case {
        std::string origin;
        std::string expected;  // empty: no such header
    };
    for (const Case& c : {Case{"", ""}, Case{"http://127.0.0.1:8000", "http://127.0.0.1:8000"}}) {
        promo::ServerOptions options;
        options.corsOrigin = c.origin;
        // A new server for each case, since the origin is among the options given to start().
        promo::PromoServer server;
        ASSERT_GT(server.start(root, options), 0) << server.error();
        std::string headers = answerHeaders(server.baseUrl() + path);
        EXPECT_NE(headers.find(" 200"), std::string::npos) << headers;
        const std::string line = "Access-Control-Allow-Origin: " + c.expected + "\r\n";
        if (c.expected.empty()) {
            // Looks for the header's name alone, so that a header with an empty or a "*" value
            // fails as well.
            EXPECT_EQ(headers.find("Access-Control-Allow-Origin"), std::string::npos) << headers;
        } else {
            EXPECT_NE(headers.find(line), std::string::npos) << headers;
        }
    }
}
