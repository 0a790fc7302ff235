// The promotion catalogue against the local promotion server: what is fetched, stored,
// downloaded and flagged, and what a failure or a refused text leaves behind.
#include "promotion/promotion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/promotion/promotion_test_support.h"

namespace {

using promotest::PromotionEnv;

// The sample folder's exit text before its address is filled in. The stored copy is compared with
// it as a whole string, so a change to the sample text, even of one blank, has to be made here
// too.
constexpr const char* kSampleExit =
    "<ids>com.brindlefox.HarbourBakeryDash,com.brindlefox.LanternGardenPets,"
    "com.brindlefox.PebbleBeachSalon,com.brindlefox.KiteFestival_2</ids>"
    "<img>{{SERVER}}/brindlefox_extra/images/exit_tiles.png</img>";

// Puts the running server's address in place of each marker, whose length is the 10 in replace.
// The search starts again from the front after each replacement, so base must not contain the
// marker itself, or the loop would not end.
std::string withServer(std::string text, const std::string& base) {
    for (size_t at; (at = text.find("{{SERVER}}")) != std::string::npos;) {
        text.replace(at, 10, base);
    }
    return text;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Each test gets its own env, whose constructor discards the old catalogue and client and writes
// the launch defaults. The settings store is shared by the whole program, so s sees those
// defaults, and a test that wants other values must set them in its body.
class PromotionTest : public ::testing::Test {
  protected:
    PromotionEnv env;
    eng::SettingsStore& s = eng::settings();
};

TEST_F(PromotionTest, SampleServerGivesBothTextsAndThreeImagesThenNothingMoreIsFetched) {
    std::string base = env.start();
    Promotion::instance()->callForLinks();
    ASSERT_TRUE(env.settle());

    // Order counts here: the exit text is asked for before the promotion text. The downloads are
    // sorted first, so that check holds whatever order they were started in.
    EXPECT_EQ(env.requests(),
              (std::vector<std::string>{base + kExitFilePath, base + kPromotionFilePath}));
    std::string images = base + "/brindlefox_extra/images/";
    auto downloads = env.downloads();
    std::sort(downloads.begin(), downloads.end());
    EXPECT_EQ(downloads,
              (std::vector<std::string>{images + "ad_image.png", images + "exit_tiles.png",
                                        images + "thumb_strip.png"}));

    EXPECT_EQ(s.getString("rulesExitMetaResponce"), withServer(kSampleExit, base));
    EXPECT_NE(s.getString("rulesMetaResponce").find("image=" + images + "ad_image.png"),
              std::string::npos);
    // Only the first row spells out std::pair; the list's element type is deduced from it and the
    // other rows convert to it. The stored value is the writable directory plus the file name, and
    // reading the file shows that a picture was really written there.
    for (auto [key, file] : {std::pair{"exitImagePath", "exitImage.png"},
                             {"adImagePath", "adImage.png"},
                             {"newImagePath", "newImage.png"}}) {
        EXPECT_EQ(s.getString(key), env.storedPath(file)) << key;
        EXPECT_FALSE(nettest::readFile(env.storedPath(file)).empty()) << file;
    }
    EXPECT_TRUE(s.getBool("downloadExitImageComplete"));
    EXPECT_TRUE(s.getBool("downloadAdImageComplete"));
    EXPECT_TRUE(s.getBool("downloadThumbImageComplete"));
    // True since the launch defaults and left so by a success; a failed fetch is what turns it
    // false.
    EXPECT_TRUE(s.getBool("laodingImages"));
    // These three numbers equal the launch defaults. The test with the empty field 8 uses 3, 0 and
    // 7 to show that the values come from the text.
    EXPECT_EQ(s.getInt("useCase"), 2);
    EXPECT_EQ(s.getInt("load"), 5);
    EXPECT_EQ(s.getInt("show"), 1);

    Promotion* p = Promotion::instance();
    EXPECT_EQ(p->exitAppIds(),
              (std::array<std::string, 4>{
                  "com.brindlefox.HarbourBakeryDash", "com.brindlefox.LanternGardenPets",
                  "com.brindlefox.PebbleBeachSalon", "com.brindlefox.KiteFestival_2"}));
    EXPECT_TRUE(p->switch1());
    EXPECT_FALSE(p->switch2());
    EXPECT_EQ(p->imageAppId(), "com.brindlefox.LanternGardenPets");
    EXPECT_EQ(p->reportCount(), 6);  // each file, then each batch

    // Each path key is named before its download starts.
    const auto& events = env.trace.events;
    // Gives the position of the first event of this kind whose field holds exactly v, or
    // events.size() if there is none. A field can hold types other than text, hence get_if before
    // the comparison. A setting that was never traced gets the largest position and so fails a
    // "less than" check.
    auto indexOf = [&](const std::string& kind, const std::string& key, const std::string& v) {
        for (size_t i = 0; i < events.size(); ++i) {
            auto* f = events[i].field(key);
            if (events[i].kind == kind && f && std::get_if<std::string>(f) &&
                std::get<std::string>(*f) == v)
                return i;
        }
        return events.size();
    };
    EXPECT_LT(indexOf("setting", "key", "exitImagePath"),
              indexOf("download", "url", images + "exit_tiles.png"));

    // Both images stored: a second call (the next scene's exit dialog) fetches nothing.
    size_t before = env.requests().size();
    p->callForLinks();
    ASSERT_TRUE(env.settle());
    EXPECT_EQ(env.requests().size(), before);
}

// Fields count from 0, so field 8 is the ninth, "image=". The text also tries two edge values:
// load=0 must be stored as a real 0 and not fall back to 5, and show=x=7 must give 7 in spite of
// the second equals sign.
TEST_F(PromotionTest, EmptyField8StartsNoPromotionDownload) {
    env.serve(kPromotionFilePath,
              "a=off|b=on|useCase=3|load=0|show=x=7|apps=P,Q,R,S|"
              "thumb={{SERVER}}/brindlefox_extra/images/thumb_strip.png|app=P|image=");
    std::string base = env.start();
    // The promotion image is stored already; a failed fetch asks for the text again.
    s.setBool("downloadAdImageComplete", true);
    // With this flag off the text is fetched even though the image flag above says stored. Both
    // are set after env is built, because its constructor writes the opposite values.
    s.setBool("laodingImages", false);

    Promotion::instance()->callForLinks();
    ASSERT_TRUE(env.settle());

    EXPECT_TRUE(contains(env.requests(), base + kPromotionFilePath));
    auto downloads = env.downloads();
    EXPECT_EQ(downloads.size(), 2u);  // exit tiles and thumbnails only
    EXPECT_FALSE(contains(downloads, base + "/brindlefox_extra/images/ad_image.png"));
    // No download ran for this image, so the flag set by hand stays on and the path key below
    // keeps its launch value.
    EXPECT_TRUE(s.getBool("downloadAdImageComplete"));
    EXPECT_EQ(s.getString("adImagePath"), "NULL");
    EXPECT_TRUE(s.getBool("downloadThumbImageComplete"));
    EXPECT_EQ(s.getInt("useCase"), 3);
    EXPECT_EQ(s.getInt("load"), 0);
    EXPECT_EQ(s.getInt("show"), 7);
}

// One way for the fetch to fail. The options are read only when server is true, and name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct FailedFetchCase {
    const char* name;
    bool server;  // else no promotion server is configured
    promo::ServerOptions options;
};

class FailedFetchTest : public PromotionTest,
                        public ::testing::WithParamInterface<FailedFetchCase> {};

// Two rounds on one env: the first fails and must leave the launch values alone, the second finds
// a working server. Nothing is reset between them, so the second succeeds only if the failure left
// the catalogue ready to ask again.
TEST_P(FailedFetchTest, KeepsTheDefaultsAndIsRetriedByTheNextCall) {
    if (GetParam().server) env.start(GetParam().options);
    Promotion::instance()->callForLinks();
    // Even without a server the failure arrives later, on the main thread.
    EXPECT_TRUE(s.getBool("laodingImages"));
    ASSERT_TRUE(env.settle());

    // Turned off by the failure, once settle() has run the queued answer; the next call needs this
    // to fetch again.
    EXPECT_FALSE(s.getBool("laodingImages"));
    EXPECT_EQ(s.getString("rulesExitMetaResponce"), "NULL");
    EXPECT_EQ(s.getString("rulesMetaResponce"), "NULL");
    EXPECT_TRUE(env.downloads().empty());
    EXPECT_EQ(s.getInt("useCase"), 2);

    // The next scene's exit dialog calls again; now the server answers.
    std::string base = env.start();
    Promotion::instance()->callForLinks();
    ASSERT_TRUE(env.settle());
    auto requests = env.requests();
    // The trace covers both rounds, so the count is limited to the address that the second start()
    // returned.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), base + kPromotionFilePath), 1);
    EXPECT_TRUE(s.getBool("laodingImages"));
    EXPECT_TRUE(s.getBool("downloadExitImageComplete"));
    EXPECT_TRUE(s.getBool("downloadAdImageComplete"));
}

// A body cut short has to count as a failure just like status 500; otherwise half a text could be
// stored.
INSTANTIATE_TEST_SUITE_P(Faults, FailedFetchTest,
                         ::testing::Values(FailedFetchCase{"Status500", true, {.status = 500}},
                                           FailedFetchCase{"CutBody", true, {.cutBody = true}},
                                           FailedFetchCase{"NoServerConfigured", false, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// Each row replaces exactly one of the two texts. The test relies on that: a non-null exitText
// selects the exit checks, a null one the promotion checks, and keptKey must belong to the
// replaced text.
struct RefusedCase {
    const char* name;
    const char* exitText;       // null: the sample's
    const char* promotionText;  // null: the sample's
    const char* keptKey;        // raw text key that must stay "NULL"
};

class RefusedTextTest : public PromotionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTextTest, NothingOfItIsUsed) {
    const RefusedCase& c = GetParam();
    // The test's own folder is searched before the sample folder, so the replaced text hides the
    // sample's while the other text and the images still come from the sample.
    if (c.exitText) env.serve(kExitFilePath, c.exitText);
    if (c.promotionText) env.serve(kPromotionFilePath, c.promotionText);
    env.start();
    Promotion::instance()->callForLinks();
    ASSERT_TRUE(env.settle());

    EXPECT_EQ(s.getString(c.keptKey), "NULL");
    std::string log = env.trace.logText();
    // One line in the whole log means that the bad text was reported once and the good one raised
    // no complaint.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("refused, nothing of it is used"), std::string::npos) << log;
    if (c.exitText) {
        EXPECT_EQ(s.getString("exitImagePath"), "NULL");
        EXPECT_FALSE(Promotion::instance()->exitFileParsed());
        EXPECT_EQ(Promotion::instance()->exitAppIds()[0], "");
    } else {
        EXPECT_EQ(s.getString("adImagePath"), "NULL");
        EXPECT_EQ(s.getString("newImagePath"), "NULL");
        // Both promotion rows say u=3, and one says l=0, yet 2 and 5 must remain. In the row with
        // load=soon the 3 comes before the bad field, so a reader that stored values as it went
        // would fail here.
        EXPECT_EQ(s.getInt("useCase"), 2);
        EXPECT_EQ(s.getInt("load"), 5);
        EXPECT_FALSE(Promotion::instance()->promotionFileParsed());
    }
    // Only the other text's images: the promotion text names two, the exit text one.
    EXPECT_EQ(env.downloads().size(), c.exitText ? 2u : 1u);
}

// Split at its commas, the first exit text has ten pieces: A, B, C, D with the image address, then
// 5 to 10. The third row has one field more than the nine of a good promotion text; the last has
// nine, and only its load is not a number.
INSTANTIATE_TEST_SUITE_P(
    Outside, RefusedTextTest,
    ::testing::Values(
        RefusedCase{"ExitTenFields",
                    "<ids>A,B,C,D</ids><img>{{SERVER}}/brindlefox_extra/images/exit_tiles.png"
                    "</img>,5,6,7,8,9,10",
                    nullptr, "rulesExitMetaResponce"},
        RefusedCase{"ExitFourMarkers",
                    "<ids>A,B,C,D</ids><img><img><img><img>{{SERVER}}/x.png</img>", nullptr,
                    "rulesExitMetaResponce"},
        RefusedCase{"PromotionTenFields", nullptr,
                    "a=on|b=on|u=3|l=0|s=1|p=|t={{SERVER}}/brindlefox_extra/images/"
                    "thumb_strip.png|a=|i=|more=1",
                    "rulesMetaResponce"},
        RefusedCase{"PromotionNotANumber", nullptr,
                    "a=on|b=on|u=3|load=soon|s=1|p=|t=|a=|i={{SERVER}}/brindlefox_extra/"
                    "images/ad_image.png",
                    "rulesMetaResponce"}),
    [](const auto& row) { return std::string(row.param.name); });

// The three flags are the expected "complete" settings after the run. exitRaw is only compared
// with "NULL", so "kept" stands for whatever other text is stored.
struct BatchErrorCase {
    const char* name;
    const char* exitText;
    const char* promotionText;
    bool exitStored, adStored, thumbStored;
    const char* exitRaw;  // "NULL" when the failed exit image reset the text
};

class BatchErrorTest : public PromotionTest,
                       public ::testing::WithParamInterface<BatchErrorCase> {};

// A failed image belongs to its own batch, whatever order the reports arrive in.
TEST_P(BatchErrorTest, OnlyTheFailedImageStaysUnstored) {
    const BatchErrorCase& c = GetParam();
    if (c.exitText) env.serve(kExitFilePath, c.exitText);
    if (c.promotionText) env.serve(kPromotionFilePath, c.promotionText);
    std::string base = env.start();
    Promotion::instance()->callForLinks();
    ASSERT_TRUE(env.settle());

    EXPECT_EQ(s.getBool("downloadExitImageComplete"), c.exitStored);
    EXPECT_EQ(s.getBool("downloadAdImageComplete"), c.adStored);
    EXPECT_EQ(s.getBool("downloadThumbImageComplete"), c.thumbStored);
    // Compares two yes-or-no answers, so it fails both when the text is wrongly kept and when it
    // is wrongly reset. exitRaw is made a std::string because == on two char pointers would
    // compare addresses.
    EXPECT_EQ(s.getString("rulesExitMetaResponce") == "NULL", std::string(c.exitRaw) == "NULL");
    EXPECT_NE(s.getString("rulesMetaResponce"), "NULL");
    // The path key names the file all the same; only the flag tells whether it is there.
    EXPECT_EQ(s.getString("newImagePath"), env.storedPath("newImage.png"));
}

// In the first row the thumbnail fails while the image named by the same text is stored, and that
// text is kept. In the second the exit image has a file: address; its failure resets the exit text
// to "NULL" and leaves both promotion images stored.
INSTANTIATE_TEST_SUITE_P(
    Downloads, BatchErrorTest,
    ::testing::Values(
        BatchErrorCase{"MissingThumbnail", nullptr,
                       "a=on|b=off|u=2|l=5|s=1|p=A,B,C,D|t={{SERVER}}/missing.png|a=A|"
                       "i={{SERVER}}/brindlefox_extra/images/ad_image.png",
                       true, true, false, "kept"},
        BatchErrorCase{"ExitImageNotOverHttp", "<ids>A,B,C,D</ids><img>file:///etc/hostname</img>",
                       nullptr, false, true, true, "NULL"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
