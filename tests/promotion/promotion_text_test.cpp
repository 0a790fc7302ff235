// Reading the exit text and the promotion text: the extraction rules and the texts that
// are refused whole.
#include "promotion/promotion_text.h"

#include <gtest/gtest.h>

namespace {

struct ExitCase {
    const char* text;
    std::array<const char*, 4> ids;
    const char* address;
};

class ExitTextTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitTextTest, IdsAndAddressComeFromBetweenTheMarkers) {
    const ExitCase& c = GetParam();
    auto links = parseExitText(c.text);
    ASSERT_TRUE(links);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(links->appIds[i], c.ids[i]) << "id " << i;
    EXPECT_EQ(links->imageAddress, c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ExitTextTest,
    ::testing::Values(
        ExitCase{"<ids>A,B,C,D</ids><img>U</img>", {"A", "B", "C", "D"}, "U"},
        ExitCase{"<ids>com.x.A,com.x.B,com.x.C,com.x.D</ids><img>http://h:1/t.png</img>",
                 {"com.x.A", "com.x.B", "com.x.C", "com.x.D"},
                 "http://h:1/t.png"},
        // The last "<ids>" of field 0 and the last "<img>" of field 3 count.
        ExitCase{"<ids>x<ids>A,B,C,D</ids><img>V<img>U</img>", {"A", "B", "C", "D"}, "U"},
        // The piece just before the last "</img>".
        ExitCase{"<ids>A,B,C,D</ids><img>a</img>b</img>", {"A", "B", "C", "D"}, "b"},
        // Nine comma fields are still the format; the extra ones are not looked at.
        ExitCase{"<ids>A,B,C,D</ids><img>U</img>,5,6,7,8,9", {"A", "B", "C", "D"}, "U"},
        // Field 3 without "</ids>": no id 3; without "</img>": no address.
        ExitCase{"<ids>A,B,C,D<img>U", {"A", "B", "C", ""}, ""},
        ExitCase{"<ids>A,B", {"A", "B", "", ""}, ""},
        // Blanks and line ends around the ids and the address are the writer's layout.
        ExitCase{"<ids> A, B ,\tC,D\n</ids><img> http://h:1/t.png \r\n</img>\n",
                 {"A", "B", "C", "D"},
                 "http://h:1/t.png"}));

struct PromotionCase {
    const char* text;
    std::array<const char*, 9> values;
    int useCase, load, show;
    bool switch1, switch2;
};

class PromotionTextTest : public ::testing::TestWithParam<PromotionCase> {};

TEST_P(PromotionTextTest, EachValueFollowsTheLastEqualsSign) {
    const PromotionCase& c = GetParam();
    auto v = parsePromotionText(c.text);
    ASSERT_TRUE(v);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(v->values[i], c.values[i]) << "value " << i;
    EXPECT_EQ(v->useCase, c.useCase);
    EXPECT_EQ(v->load, c.load);
    EXPECT_EQ(v->show, c.show);
    EXPECT_EQ(v->switch1, c.switch1);
    EXPECT_EQ(v->switch2, c.switch2);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PromotionTextTest,
    ::testing::Values(
        PromotionCase{"a=on|b=off|useCase=2|load=5|show=3|apps=P,Q,R,S|thumb=T|app=P|image=I",
                      {"on", "off", "2", "5", "3", "P,Q,R,S", "T", "P", "I"},
                      2,
                      5,
                      3,
                      true,
                      false},
        // Two "=" signs: the value follows the second; names are not looked at.
        PromotionCase{"on|x=y=on|u=1|l=0|show=x=3|apps=|thumb=|app=|image=",
                      {"on", "on", "1", "0", "3", "", "", "", ""},
                      1,
                      0,
                      3,
                      true,
                      true},
        // A value never holds "=": an address with one keeps only what follows it.
        PromotionCase{"a=ON|b=on|u=-1|l=10|s=0|p=A,B|t=http://h/t.png?x=1|a=Z|i=",
                      {"ON", "on", "-1", "10", "0", "A,B", "1", "Z", ""},
                      -1,
                      10,
                      0,
                      false,
                      true}));

// Peers write numbers with a unit or a blank after them, and save the text with a final
// newline: the numbers are their leading digits and no value keeps the blanks around it,
// so the last address is fetchable as written.
TEST(PromotionTextLayoutTest, NumbersByLeadingDigitsAndValuesWithoutSurroundingBlanks) {
    auto v = parsePromotionText(
        "a=on \r\n|b= off|u=3 |l=5s|s=1\t|apps=P, Q ,R,S\n|t= http://h/t.png |a=Z|"
        "image=http://h/i.png\n");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->useCase, 3);
    EXPECT_EQ(v->load, 5);
    EXPECT_EQ(v->show, 1);
    EXPECT_TRUE(v->switch1);
    EXPECT_FALSE(v->switch2);
    EXPECT_EQ(v->stripAppIds, (std::array<std::string, 4>{"P", "Q", "R", "S"}));
    EXPECT_EQ(v->thumbAddress(), "http://h/t.png");
    EXPECT_EQ(v->imageAddress(), "http://h/i.png");
    EXPECT_EQ(v->imageAppId(), "Z");
}

TEST(PromotionTextStripTest, StripIdsAreTheFourPartsOfValue5) {
    auto v = parsePromotionText("a=on|b=on|u=2|l=5|s=1|apps=P,Q,R,S|t=|a=|i=");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->stripAppIds, (std::array<std::string, 4>{"P", "Q", "R", "S"}));
}

struct RefusedCase {
    const char* name;
    bool exit;  // exit text, else promotion text
    const char* text;
    const char* reasonHas;
};

class RefusedTextParseTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTextParseTest, IsRefusedWholeWithAReason) {
    const RefusedCase& c = GetParam();
    std::string why;
    bool refused = c.exit ? !parseExitText(c.text, &why) : !parsePromotionText(c.text, &why);
    EXPECT_TRUE(refused);
    EXPECT_NE(why.find(c.reasonHas), std::string::npos) << why;
}

// A server can send anything: over-long texts and ids are refused before any use.
const std::string kLongId(513, 'a');
const std::string kExitLongId = "<ids>A," + kLongId + ",C,D</ids><img>U</img>";
const std::string kExitLongAddress = "<ids>A,B,C,D</ids><img>" + std::string(5000, 'u') + "</img>";
const std::string kExitHuge = "<ids>A,B,C,D</ids><img>U</img>" + std::string(64 * 1024, ' ');
const std::string kPromotionLongStripId = "a=on|b=on|u=2|l=5|s=1|p=A," + kLongId + "|t=|a=|i=";
const std::string kPromotionLongImageId = "a=on|b=on|u=2|l=5|s=1|p=|t=|a=" + kLongId + "|i=";
const std::string kPromotionHuge = "a=on|b=on|u=2|l=5|s=1|p=|t=|a=|i=" + std::string(70000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Oversized, RefusedTextParseTest,
    ::testing::Values(
        RefusedCase{"ExitLongAppId", true, kExitLongId.c_str(), "app id 1 has 513 bytes"},
        RefusedCase{"ExitLongAddress", true, kExitLongAddress.c_str(), "image address of 5000"},
        RefusedCase{"ExitOver64KiB", true, kExitHuge.c_str(), "at most 65536"},
        RefusedCase{"PromotionLongStripId", false, kPromotionLongStripId.c_str(),
                    "app id 1 has 513 bytes"},
        RefusedCase{"PromotionLongImageAppId", false, kPromotionLongImageId.c_str(),
                    "field 7 has 513 bytes"},
        RefusedCase{"PromotionOver64KiB", false, kPromotionHuge.c_str(), "at most 65536"}),
    [](const auto& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Outside, RefusedTextParseTest,
    ::testing::Values(
        RefusedCase{"ExitTenFields", true, "<ids>A,B,C,D</ids><img>U</img>,5,6,7,8,9,10",
                    "10 comma fields"},
        RefusedCase{"ExitFourImgMarkers", true, "<ids>A,B,C,D</ids><img><img><img><img>U</img>",
                    "4 \"<img>\" markers"},
        RefusedCase{"ExitFourIdsMarkers", true, "<ids><ids><ids><ids>A,B,C,D</ids><img>U</img>",
                    "field 0 holds 4 \"<ids>\""},
        RefusedCase{"PromotionTenFields", false, "a=on|b=on|u=2|l=5|s=1|p=|t=|a=|i=|extra=1",
                    "10 \"|\" fields"},
        RefusedCase{"PromotionWordForNumber", false,
                    "a=on|b=on|u=2|load=five|s=1|p=|t=|a=|i=", "field 3 value \"five\""},
        RefusedCase{"PromotionLettersBeforeTheNumber", false,
                    "a=on|b=on|u=2|l=5|show=x3|p=|t=|a=|i=", "field 4"},
        RefusedCase{"PromotionNumberTooLarge", false,
                    "a=on|b=on|u=2|l=99999999999|s=1|p=|t=|a=|i=", "field 3"},
        RefusedCase{"PromotionEmptyNumber", false,
                    "a=on|b=on|useCase=|l=5|s=1|p=|t=|a=|i=", "field 2"},
        RefusedCase{"PromotionMissingNumbers", false, "a=on|b=on|u=2", "field 3"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
