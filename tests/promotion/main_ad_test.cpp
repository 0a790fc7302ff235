// The more-games panel on the real main menu, with and without the local promotion
// server: the notice with no data, the back-key cases in their order, the promotion
// image and its store page, the strip's frames, touches that also reach the main menu,
// and a peer's promotion text written with units and a final newline.
#include "promotion/main_ad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/platform/asset_paths.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "menus/main_menu.h"
#include "promotion/publisher_site.h"
#include "promotion/store_link.h"
#include "shell/app_delegate.h"
#include "tests/promotion/promotion_test_support.h"
#include "tests/support/menu_fixture.h"

namespace {

constexpr int kBringInFrames = 3;     // 0.1 s
constexpr int kAnimationFrames = 10;  // each panel and dialog animation: 20 timeline frames
constexpr int kSettleFrames = 15;     // 0.5 s
constexpr int kStripFrames = 21;      // 0.7 s

constexpr const char* kSampleImageApp = "com.brindlefox.LanternGardenPets";
const std::array<std::string, 4> kSampleApps = {
    "com.brindlefox.HarbourBakeryDash", "com.brindlefox.LanternGardenPets",
    "com.brindlefox.PebbleBeachSalon", "com.brindlefox.KiteFestival_2"};

class MainAdTest : public test::MenuTest {
  protected:
    // The catalogue's fetches and downloads, as the splash of a launch starts them.
    void runCatalogue() {
        env.start();
        Promotion::instance()->callForLinks();
        ASSERT_TRUE(env.settle());
    }
    // The main menu, its panel, and the answer to its promotion text request (if it
    // asked): what the panel shows is timed from that answer.
    void startMenu() {
        menu = start<MainMenu>();
        ASSERT_NE(menu, nullptr);
        for (const auto& child : menu->children()) {
            if (auto* p = dynamic_cast<mainAd*>(child.get())) panel = p;
        }
        ASSERT_NE(panel, nullptr) << "the main menu has no more-games panel";
        EXPECT_EQ(panel->localZOrder(), 30);
        ASSERT_TRUE(stepUntil([this] { return !panel->waitingForPromotionText(); }));
    }
    // The exit dialog is built (at once, or when the exit text's answer comes).
    void waitForDialog() {
        ASSERT_TRUE(
            stepUntil([this] { return panel->isDialogBuilt() && !panel->waitingForExitText(); }));
    }
    // Steps frames until `done` holds, waiting for the network as well.
    bool stepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + nettest::kWaitLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void back() { eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true); }
    eng::Menu* sceneMenu() const { return dynamic_cast<eng::Menu*>(menu->playButton()->parent()); }
    std::string animation() const { return panel->panelTimeline()->currentAnimation(); }
    eng::Node* exitButton(const char* name) const {
        return panel->exitText() ? panel->exitText()->getChildByName(name) : nullptr;
    }
    // The image has come in: 0.1 s after the answer, then its animation.
    void waitForImage() {
        ASSERT_TRUE(stepUntil([this] { return panel->isImageShown(); }));
    }

    promotest::PromotionEnv env;
    MainMenu* menu = nullptr;
    mainAd* panel = nullptr;
};

// A back press before the server answers opens the exit dialog at once; the image the
// answer brings waits until the dialog is closed, so the back key and the dialog's
// buttons keep answering what the player sees.
TEST_F(MainAdTest, BackBeforeTheAnswerOpensTheDialogAndTheImageWaitsForItToClose) {
    runCatalogue();
    ASSERT_TRUE(eng::settings().getBool("downloadAdImageComplete"));
    promo::ServerOptions slow;
    slow.delaySeconds = 0.3;
    env.start(slow);
    menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    for (const auto& child : menu->children()) {
        if (auto* p = dynamic_cast<mainAd*>(child.get())) panel = p;
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->waitingForExitText());
    back();  // case C in the first frame: the plain dialog
    EXPECT_TRUE(panel->isExitOpen());
    ASSERT_NE(exitButton("yes"), nullptr);
    ASSERT_TRUE(stepUntil(
        [this] { return !panel->waitingForPromotionText() && !panel->waitingForExitText(); }));
    frames(kBringInFrames + kAnimationFrames + 2);
    EXPECT_FALSE(panel->isImageShown()) << "the image came in behind the open dialog";
    EXPECT_FALSE(panel->hasTiles()) << "the open dialog changed under the player";

    back();  // closes the dialog (not case A); the image comes after
    EXPECT_FALSE(panel->isExitOpen());
    frames(kBringInFrames + kAnimationFrames + 1);
    EXPECT_TRUE(panel->isImageSeen());
    EXPECT_EQ(animation(), "adIncoming");
    frames(kSettleFrames);
    back();  // case A: the image goes
    EXPECT_EQ(animation(), "adOutGoing");
    EXPECT_FALSE(panel->isExitOpen());
    frames(kSettleFrames);
    back();  // and the next press opens the dialog, tiled now
    EXPECT_TRUE(panel->isExitOpen());
    EXPECT_TRUE(panel->hasTiles());
    frames(kAnimationFrames);
    tap(centreOf(exitButton("no")));
    EXPECT_FALSE(panel->isExitOpen());
}

TEST_F(MainAdTest, NoDataBringsTheNoticeThenBackClosesItAndOpensThePlainDialog) {
    startMenu();
    EXPECT_FALSE(panel->privacyButton()->isVisible());
    EXPECT_FALSE(panel->promotionImage()->isVisible());
    EXPECT_FALSE(panel->strip()->isVisible());
    EXPECT_TRUE(panel->isNoticeOpen());
    EXPECT_TRUE(panel->isDialogBuilt());
    EXPECT_FALSE(panel->hasTiles());
    frames(kBringInFrames - 1);
    EXPECT_EQ(animation(), "");
    frames(1);
    EXPECT_EQ(animation(), "policyInComing");
    frames(kAnimationFrames);
    EXPECT_TRUE(panel->noticeLink()->isVisible());
    EXPECT_EQ(centreOf(panel->noticeOk()).y, 250);  // in view

    back();  // case B
    EXPECT_TRUE(panel->firstPressDone());
    EXPECT_FALSE(panel->isNoticeOpen());
    EXPECT_FALSE(panel->isExitOpen());
    EXPECT_EQ(animation(), "policyOutGoing");
    EXPECT_FALSE(eng::settings().getBool("touchState"));
    frames(kSettleFrames);
    EXPECT_TRUE(eng::settings().getBool("touchState"));
    EXPECT_LT(centreOf(panel->noticeOk()).y, 0);  // out of reach

    sent.clear();
    back();  // case C: the plain dialog
    EXPECT_TRUE(panel->isExitOpen());
    EXPECT_FALSE(sceneMenu()->isEnabled());
    EXPECT_TRUE(wasSent("hideAd"));
    frames(kAnimationFrames);
    ASSERT_NE(exitButton("yes"), nullptr);
    EXPECT_EQ(exitButton("rateus"), nullptr);

    back();  // and closes it again; the menu comes back after 0.5 s
    EXPECT_FALSE(panel->isExitOpen());
    EXPECT_FALSE(sceneMenu()->isEnabled());
    frames(kSettleFrames);
    EXPECT_TRUE(sceneMenu()->isEnabled());
}

// Right after the back key closes it, the main menu's dialog is still sliding out with
// "yes" in place: a tap there must not end the program.
TEST_F(MainAdTest, AClosedExitDialogsYesDoesNotAnswerWhileItSlidesOut) {
    startMenu();
    frames(kBringInFrames + kAnimationFrames);
    back();  // the notice
    frames(kSettleFrames);
    back();  // the plain dialog
    frames(kAnimationFrames);
    ASSERT_TRUE(panel->isExitOpen());
    ASSERT_NE(exitButton("yes"), nullptr);
    const eng::Vec2 yes = centreOf(exitButton("yes"));
    back();
    ASSERT_FALSE(panel->isExitOpen());
    tap(yes);
    frames(2);
    EXPECT_FALSE(eng::director().hasEnded());
}

// A dialog whose scene file does not load: the back key shows nothing and the main
// menu stays usable.
TEST_F(MainAdTest, AnExitDialogThatDoesNotLoadLeavesTheMenuOn) {
    useDamagedCopies("broken_exit");
    startMenu();
    frames(kBringInFrames + kAnimationFrames);
    back();  // the notice
    frames(kSettleFrames);
    back();  // no dialog to open
    frames(kAnimationFrames);
    EXPECT_FALSE(panel->isExitOpen());
    EXPECT_TRUE(sceneMenu()->isEnabled());
    eng::clearSceneFileCache();
}

TEST_F(MainAdTest, TiledDialogWithNothingShownTakesTwoPressesForTheNoticeFirst) {
    // The promotion text is refused (ten fields), so nothing of it is stored; the exit
    // text and its tile sheet are.
    env.serve(kPromotionFilePath, "a=on|b=on|u=2|l=5|s=1|p=|t=|a=|i=|extra=1");
    runCatalogue();
    ASSERT_TRUE(eng::settings().getBool("downloadExitImageComplete"));
    ASSERT_FALSE(eng::settings().getBool("downloadAdImageComplete"));
    startMenu();
    waitForDialog();
    ASSERT_TRUE(panel->hasTiles());
    EXPECT_EQ(panel->exitAppIds(), kSampleApps);
    EXPECT_FALSE(panel->privacyButton()->isVisible());
    frames(kBringInFrames + kAnimationFrames);

    back();  // B
    EXPECT_TRUE(panel->firstPressDone());
    EXPECT_TRUE(panel->secondPressPending());
    EXPECT_FALSE(panel->isExitOpen());
    frames(kSettleFrames);
    back();  // D
    EXPECT_FALSE(panel->secondPressPending());
    EXPECT_FALSE(panel->isExitOpen());
    frames(kSettleFrames);
    back();  // C: the tiled dialog at last
    EXPECT_TRUE(panel->isExitOpen());
    frames(kAnimationFrames);
    ASSERT_NE(exitButton("rateus"), nullptr);

    // A tile closes the dialog and opens the app its row shows.
    tap(centreOf(exitButton("exitAd_1")));
    EXPECT_FALSE(panel->isExitOpen());
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0],
              kStoreDetailsPrefix + kSampleApps[static_cast<size_t>(1 + 2 * panel->tileRow())]);
}

TEST_F(MainAdTest, SampleServerShowsTheImageTheStripAndThePrivacyButton) {
    runCatalogue();
    startMenu();
    EXPECT_TRUE(panel->switch1());
    EXPECT_FALSE(panel->switch2());
    EXPECT_TRUE(panel->privacyButton()->isVisible());
    EXPECT_FALSE(panel->isNoticeOpen());
    EXPECT_EQ(panel->imageAppId(), kSampleImageApp);
    EXPECT_EQ(panel->stripAppIds(), kSampleApps);
    EXPECT_TRUE(eng::settings().getBool("isAdShowing"));
    EXPECT_EQ(panel->promotionImage()->texture()->width(), 360);  // the stored picture
    ASSERT_TRUE(panel->strip()->isVisible());
    EXPECT_EQ(panel->strip()->opacity(), 255);
    EXPECT_EQ(panel->stripOverlay()->position(), (eng::Vec2{60.22f, 67.58f}));
    EXPECT_EQ(panel->strip()->texture()->width(), 240);

    frames(kBringInFrames - 1);
    EXPECT_FALSE(panel->isImageShown());
    frames(1);
    EXPECT_EQ(animation(), "adIncoming");
    frames(kAnimationFrames - 1);
    EXPECT_FALSE(panel->isImageShown());
    frames(1);
    EXPECT_TRUE(panel->isImageShown());
}

TEST_F(MainAdTest, TapOnTheImageOpensItsPageHalfASecondLaterAndBackClosesItFirst) {
    runCatalogue();
    startMenu();
    waitForImage();
    tap(centreOf(panel->promotionImage()));
    EXPECT_EQ(animation(), "adOutGoing");
    EXPECT_FALSE(panel->isImageShown());
    frames(kSettleFrames - 2);  // the tap took one frame
    EXPECT_TRUE(urls.empty());
    frames(1);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], std::string(kStoreDetailsPrefix) + kSampleImageApp);
    EXPECT_FALSE(eng::settings().getBool("isAdShowing"));
}

TEST_F(MainAdTest, BackClosesTheShownImageBeforeItOpensTheExitDialog) {
    runCatalogue();
    startMenu();
    waitForDialog();
    waitForImage();
    back();  // A
    EXPECT_EQ(animation(), "adOutGoing");
    EXPECT_FALSE(panel->isExitOpen());
    frames(kSettleFrames);
    EXPECT_TRUE(urls.empty());
    back();  // C
    EXPECT_TRUE(panel->isExitOpen());
    EXPECT_FALSE(sceneMenu()->isEnabled());
}

TEST_F(MainAdTest, ImageCloseButtonTakesItOutWithoutAStorePage) {
    runCatalogue();
    startMenu();
    waitForImage();
    tap(centreOf(panel->imageCloseButton()));
    EXPECT_EQ(animation(), "adOutGoing");
    frames(kSettleFrames);
    EXPECT_TRUE(urls.empty());
    EXPECT_FALSE(eng::settings().getBool("isAdShowing"));
}

TEST_F(MainAdTest, StripShowsEachFrameForSevenTenthsAndATapOpensTheAppOnShow) {
    runCatalogue();
    startMenu();
    eng::Sprite* strip = panel->strip();
    const eng::Rect expected[4] = {
        {0, 0, 120, 120}, {120, 0, 120, 120}, {0, 120, 120, 120}, {120, 120, 120, 120}};
    EXPECT_EQ(panel->frameIndex(), 0);
    EXPECT_EQ(strip->textureRect(), expected[0]);
    for (int step = 1; step <= 5; ++step) {
        frames(kStripFrames - 1);
        EXPECT_EQ(panel->frameIndex(), (step - 1) % 4) << "step " << step;
        frames(1);
        EXPECT_EQ(panel->frameIndex(), step % 4) << "step " << step;
        EXPECT_EQ(strip->textureRect(), expected[step % 4]);
    }
    const int shown = panel->frameIndex();
    eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Began, 0, centreOf(strip));
    ASSERT_EQ(urls.size(), 1u);  // at once
    EXPECT_EQ(urls[0], kStoreDetailsPrefix + kSampleApps[static_cast<size_t>(shown)]);
    eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Ended, 0, centreOf(strip));
}

TEST_F(MainAdTest, BackWithTheNoticeOpenOnlyClosesItAndTheMenuStaysUsable) {
    runCatalogue();
    startMenu();
    waitForDialog();
    waitForImage();
    tap(centreOf(panel->imageCloseButton()));
    frames(kSettleFrames);
    tap(centreOf(panel->privacyButton()));  // test 5
    EXPECT_TRUE(panel->isNoticeOpen());
    EXPECT_FALSE(panel->privacyButton()->isVisible());
    EXPECT_EQ(animation(), "policyInComing");
    frames(kSettleFrames);

    back();  // C with the notice open
    EXPECT_FALSE(panel->isExitOpen());
    EXPECT_FALSE(panel->isNoticeOpen());
    EXPECT_TRUE(panel->privacyButton()->isVisible());  // switch 1 on
    EXPECT_TRUE(sceneMenu()->isEnabled());
    frames(kSettleFrames);
    EXPECT_TRUE(sceneMenu()->isEnabled());
    back();  // now the dialog opens
    EXPECT_TRUE(panel->isExitOpen());
}

TEST_F(MainAdTest, NoticeLinkOpensThePrivacyPage) {
    startMenu();
    frames(kBringInFrames + kAnimationFrames);
    tap(centreOf(panel->noticeLink()));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], privacyPageAddress());
    EXPECT_NE(urls[0].find("/privacy/"), std::string::npos);
    EXPECT_TRUE(logged("me clicked"));
    EXPECT_FALSE(panel->isNoticeOpen());
    EXPECT_FALSE(panel->noticeLink()->isVisible());
}

TEST_F(MainAdTest, NoticeOkClosesIt) {
    startMenu();
    frames(kBringInFrames + kAnimationFrames);
    tap(centreOf(panel->noticeOk()));
    EXPECT_FALSE(panel->isNoticeOpen());
    EXPECT_EQ(animation(), "policyOutGoing");
    EXPECT_FALSE(panel->privacyButton()->isVisible());  // switch 1 off, switch 2 on
    frames(kSettleFrames);
    EXPECT_FALSE(eng::settings().getBool("isAdShowing"));
    EXPECT_TRUE(urls.empty());
}

// The panel never claims a touch: the main menu's eyes follow it, and a tap on the
// panel never reaches a button of the menu (they lie apart).
TEST_F(MainAdTest, TouchesOnThePanelAlsoMoveTheEyesButNeverPressPlay) {
    runCatalogue();
    startMenu();
    waitForImage();
    frames(menu->titleTimeline()->animationFrames("bg") / 30 * 30 + 20);  // Play has come
    ASSERT_NEAR(menu->playButton()->positionX(), 519, 1e-3);
    const eng::Vec2 spots[] = {centreOf(panel->strip()), centreOf(panel->privacyButton()),
                               centreOf(panel->promotionImage())};
    for (eng::Vec2 at : spots) {
        touch(eng::TouchPhase::Began, at);
        bool moved = false;
        for (int i = 0; i < 3; ++i) moved |= menu->eye(i)->position() != menu->eyeRest(i);
        EXPECT_TRUE(moved) << at.x << ", " << at.y;
        frames(1);
        touch(eng::TouchPhase::Ended, at);
        frames(kSettleFrames);
    }
    frames(30);
    EXPECT_EQ(effectCount("selection.mp3"), 0);
    EXPECT_NE(running<MainMenu>(), nullptr);
    EXPECT_TRUE(menu->playButton()->isEnabled());
}

// A peer writes its numbers with a unit or a blank after them and saves the text with
// a final newline: the text is used, both images are fetched from clean addresses, and
// the panel shows them.
TEST_F(MainAdTest, APeersTextWithUnitsAndAFinalNewlineIsShown) {
    env.serve(kPromotionFilePath,
              "moreGames=on|privacy=off|useCase=3 |load=5s|show=3s|"
              "apps=com.brindlefox.HarbourBakeryDash,com.brindlefox.LanternGardenPets,"
              "com.brindlefox.PebbleBeachSalon,com.brindlefox.KiteFestival_2|"
              "thumb={{SERVER}}/brindlefox_extra/images/thumb_strip.png|"
              "app=com.brindlefox.LanternGardenPets|"
              "image={{SERVER}}/brindlefox_extra/images/ad_image.png\n");
    runCatalogue();
    EXPECT_TRUE(eng::settings().getBool("downloadAdImageComplete"));
    EXPECT_TRUE(eng::settings().getBool("downloadThumbImageComplete"));
    eng::settings().setInt("show", 1);  // the panel writes them again from the stored text
    startMenu();
    EXPECT_EQ(eng::settings().getInt("useCase"), 3);
    EXPECT_EQ(eng::settings().getInt("load"), 5);
    EXPECT_EQ(eng::settings().getInt("show"), 3);
    EXPECT_TRUE(panel->strip()->isVisible());
    waitForImage();
}

// Without fields 5 and 7 the strip and the image have no app: a tap opens nothing and
// says why, rather than opening a store page with no id.
TEST_F(MainAdTest, WithoutAppIdsATapOnTheStripOrTheImageOpensNothing) {
    env.serve(kPromotionFilePath,
              "moreGames=on|privacy=off|useCase=2|load=5|show=1|apps=|"
              "thumb={{SERVER}}/brindlefox_extra/images/thumb_strip.png|app=|"
              "image={{SERVER}}/brindlefox_extra/images/ad_image.png");
    runCatalogue();
    startMenu();
    waitForImage();
    tap(centreOf(panel->strip()));
    tap(centreOf(panel->promotionImage()));
    frames(kSettleFrames);
    EXPECT_TRUE(urls.empty());
    int refusals = 0;
    for (const auto& line : logs) refusals += line.find("not a plain package id") != line.npos;
    EXPECT_EQ(refusals, 2);
}

}  // namespace
