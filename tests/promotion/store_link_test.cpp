// Store pages open only for plain package ids from the server.
#include "promotion/store_link.h"

#include <gtest/gtest.h>

#include "tests/support/platform_test_support.h"

namespace {

// Runs openStorePage on a table of ids and checks both its answer and the trace it leaves. An
// accepted id must record one url, a refused one no url but a log line saying why.
struct IdCase {
    const char* id;
    bool opens;
};

class StoreLinkTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(StoreLinkTest, OpensOnlyPlainPackageIds) {
    platform_test::TraceRecorder trace;
    const IdCase& c = GetParam();
    EXPECT_EQ(openStorePage(c.id), c.opens);
    auto urls = trace.ofKind("url");
    if (c.opens) {
        // An assert, since the next line indexes urls[0] and must not run on an empty list.
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_EQ(std::get<std::string>(*urls[0].field("url")),
                  std::string("market://details?id=") + c.id);
    } else {
        EXPECT_TRUE(urls.empty());
        EXPECT_NE(trace.logText().find("not a plain package id"), std::string::npos);
    }
}

// Letters, digits, dots, an underscore and a single character pass; the empty text, "&", "/", a
// newline, a space and a leading hyphen are refused.
INSTANTIATE_TEST_SUITE_P(Ids, StoreLinkTest,
                         ::testing::Values(IdCase{"com.brindlefox.KiteFestival_2", true},
                                           IdCase{"A", true}, IdCase{"", false},
                                           IdCase{"com.x&referrer=evil", false},
                                           IdCase{"com.x/../y", false},
                                           IdCase{"com.x\nhttp://evil", false},
                                           IdCase{"com.x y", false}, IdCase{"-x", false}));

}  // namespace
