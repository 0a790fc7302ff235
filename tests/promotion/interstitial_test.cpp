// The interstitial hook in a running scene: the overlay, the timing of every useCase,
// the platform's answers early and late, and the exit dialog during loading.
#include <gtest/gtest.h>

#include <cmath>

#include "promotion/exit_menu.h"
#include "tests/promotion/scene_test_support.h"

namespace {

constexpr double kEps = 1e-6;
constexpr double kNever = -1;

class InterstitialTest : public promotest::SceneTest {
  protected:
    void start(long long useCase, long long load, long long show) {
        eng::settings().setInt("useCase", useCase);
        eng::settings().setInt("load", load);
        eng::settings().setInt("show", show);
        layer->loadInterAd(layer.get(), layer->menu.get());
    }
    void runTo(double seconds) {
        while (eng::director().time() < seconds - kEps) eng::director().step();
    }
    bool loading() const { return eng::settings().getBool("isOnLoading"); }
    bool logged(const std::string& line) const {
        return env.trace.logText().find(line + "\n") != std::string::npos;
    }
};

TEST_F(InterstitialTest, OverlayCoversTheSceneWithTheMenuOffAndTheBannerHidden) {
    useBanner(100);
    layer->setScaleY(0.5f);
    start(2, 5, 1);
    ASSERT_TRUE(layer->overlay());
    EXPECT_EQ(layer->overlay()->parent(), layer.get());
    EXPECT_EQ(layer->overlay()->localZOrder(), 20);
    EXPECT_EQ(layer->overlay()->anchorPoint(), (eng::Vec2{0, 0}));
    EXPECT_FALSE(layer->menu->isEnabled());
    EXPECT_TRUE(loading());
    EXPECT_EQ(layer->scaleY(), 1.0f);
    EXPECT_EQ(names(), (std::vector<std::string>{"hideAd", "requestAdMobInterstitial"}));
    EXPECT_NE(messages[1].text.find("\"bundleid\":\"loadADMob\""), std::string::npos);

    // Plate 13 % of the height above the centre, bar and strip 34 % below it.
    EXPECT_EQ(layer->plate()->position(), (eng::Vec2{320, 480 + 960 * 0.13f}));
    EXPECT_NEAR(layer->bar()->positionY(), 480 - 960 * 0.34, 1e-3);
    EXPECT_EQ(layer->bar()->percentage(), 0);
    eng::Size plate = layer->plate()->contentSize();
    eng::Vec2 title = layer->title()->position();
    EXPECT_NEAR(title.y, plate.height * 0.5 - plate.height * 3.7 / 100, 1e-3);
    // The title bobs: 10 points up after a second.
    runTo(1.0);
    EXPECT_NEAR(layer->title()->positionY(), title.y + 10, 1e-3);
}

struct TimingCase {
    const char* name;
    long long useCase, load, show;
    double request;  // "loadAdMobInterstitial" sent
    double full;     // the bar reaches 100 %
    double back;     // "isOnLoading" false, banner asked back
    double gone;     // overlay removed, menu enabled
};

class InterstitialTimingTest : public InterstitialTest,
                               public ::testing::WithParamInterface<TimingCase> {};

TEST_P(InterstitialTimingTest, FollowsTheSettings) {
    const TimingCase& c = GetParam();
    start(c.useCase, c.load, c.show);
    double full = kNever, back = kNever, gone = kNever;
    auto observe = [&] {
        double now = eng::director().time();
        if (full == kNever && layer->bar() && layer->bar()->percentage() >= 100) full = now;
        if (back == kNever && !loading()) back = now;
        if (gone == kNever && !layer->overlay()) {
            gone = now;
            EXPECT_TRUE(layer->menu->isEnabled()) << "at " << now;
        }
        if (gone == kNever) {
            EXPECT_FALSE(layer->menu->isEnabled()) << "at " << now;
        }
    };
    observe();
    while (eng::director().time() < 12.5) {
        eng::director().step();
        observe();
    }
    EXPECT_NEAR(sentAt("loadAdMobInterstitial"), c.request, kEps);
    EXPECT_NEAR(full, c.full, kEps);
    EXPECT_NEAR(back, c.back, kEps);
    EXPECT_NEAR(gone, c.gone, kEps);
    if (c.back != kNever) {
        EXPECT_GE(sentAt("showAd"), c.back - kEps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialTimingTest,
    ::testing::Values(TimingCase{"Defaults", 2, 5, 1, 2.0, 6.0, 6.0, 6.2},
                      TimingCase{"UseCase1", 1, 5, 1, 2.0, 6.0, 6.0, 6.2},
                      TimingCase{"Load0", 2, 0, 1, 2.0, 1.0, 1.0, 1.2},
                      TimingCase{"Show10", 2, 5, 10, 11.0, 6.0, 6.0, 6.2},
                      TimingCase{"Quick", 3, 5, 1, 0.2, kNever, 0.4, 0.4},
                      // No timing for it: loading ends at once, no interstitial.
                      TimingCase{"UnknownUseCase", 7, 5, 1, kNever, kNever, 0.0, 0.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(InterstitialTest, UnknownUseCaseNeverShowsTheInterstitialAndSaysWhy) {
    useBanner(96);
    start(0, 5, 1);
    // Preparing comes before the timing is read; only the showing request is left out.
    EXPECT_EQ(names(),
              (std::vector<std::string>{"hideAd", "requestAdMobInterstitial", "showAd", "showAd"}));
    frames(90);
    EXPECT_EQ(sentAt("loadAdMobInterstitial"), kNever);
    EXPECT_FALSE(loading());
    EXPECT_FALSE(layer->overlay());
    EXPECT_TRUE(layer->menu->isEnabled());
    EXPECT_EQ(lastBannerMessage(), "showAd");
    EXPECT_NEAR(layer->scaleY(), 0.9, 1e-6);  // 1 - 96 / 960
    EXPECT_NE(env.trace.logText().find("useCase 0 is not 1, 2 or 3"), std::string::npos);
}

TEST_F(InterstitialTest, QuickUseCaseLogsItsOwnReturn) {
    start(3, 5, 1);
    runTo(0.4);
    EXPECT_TRUE(logged("i am back form another hell"));
    EXPECT_FALSE(logged("i am back form hell"));
}

TEST_F(InterstitialTest, CloseReportBeforeTheBarEndsLoadingAtOnce) {
    useBanner(96);
    start(2, 5, 1);
    runTo(1.0);
    answer("returnFromAD");
    frames(1);
    EXPECT_TRUE(logged("i am called returnFromAD"));
    EXPECT_TRUE(layer->overlay());

    runTo(3.0);  // the request went out at 2 s
    answer("onCloseReturn");
    frames(1);  // bridge answers run one frame later
    EXPECT_TRUE(logged("i am called onCloseReturn"));
    EXPECT_FALSE(layer->overlay());
    EXPECT_FALSE(loading());
    EXPECT_TRUE(layer->menu->isEnabled());
    EXPECT_NEAR(layer->scaleY(), 0.9, 1e-6);

    // The bar's own end steps were stopped with it.
    runTo(7.0);
    EXPECT_FALSE(logged("i am back form hell"));
}

TEST_F(InterstitialTest, LateCloseReportOnlyRepeatsTheSqueezeAndTheMenu) {
    useBanner(96);
    start(2, 5, 1);
    runTo(7.0);
    ASSERT_FALSE(layer->overlay());
    size_t shown = messages.size();
    layer->setScaleY(1);
    layer->menu->setEnabled(false);  // as if the exit dialog had taken it meanwhile

    answer("onCloseReturn");
    frames(1);
    EXPECT_TRUE(logged("i am called onCloseReturn"));
    EXPECT_NEAR(layer->scaleY(), 0.9, 1e-6);
    EXPECT_TRUE(layer->menu->isEnabled());
    EXPECT_FALSE(loading());
    ASSERT_EQ(messages.size(), shown + 1);
    EXPECT_EQ(messages.back().name, "showAd");  // from the squeeze, the banner height known
}

TEST_F(InterstitialTest, ExitDialogDuringLoadingKeepsTheBannerHidden) {
    useBanner(96);
    start(2, 5, 1);
    auto dialog = exitMenu::createExitMenu(layer->menu.get(), layer.get());
    ASSERT_TRUE(dialog);
    layer->addChild(dialog, 100);
    EXPECT_EQ(lastBannerMessage(), "hideAd");
    EXPECT_EQ(layer->scaleY(), 1.0f);

    back();
    frames(10);
    back();  // closing reads "isOnLoading" again: still loading
    EXPECT_EQ(lastBannerMessage(), "hideAd");
    EXPECT_EQ(layer->scaleY(), 1.0f);

    // Loading over: the banner returns and the next close squeezes as usual.
    runTo(6.2);
    EXPECT_EQ(lastBannerMessage(), "showAd");
    EXPECT_NEAR(layer->scaleY(), 0.9, 1e-6);
    back();
    frames(10);
    back();
    EXPECT_EQ(lastBannerMessage(), "showAd");
    EXPECT_NEAR(layer->scaleY(), 0.9, 1e-6);
}

// Home must not leave in the middle of the interstitial's timing: closing the dialog
// (by key or by "no") under the overlay leaves the menu off until the loading ends.
TEST_F(InterstitialTest, ClosingTheExitDialogUnderTheOverlayLeavesTheMenuOff) {
    start(2, 5, 1);
    auto dialog = exitMenu::createExitMenu(layer->menu.get(), layer.get());
    ASSERT_TRUE(dialog);
    layer->addChild(dialog, 100);
    ASSERT_FALSE(layer->menu->isEnabled());

    back();
    frames(10);
    back();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_FALSE(layer->menu->isEnabled());

    back();
    frames(10);
    eng::Node* no = dialog->textNode()->getChildByName("no");
    ASSERT_TRUE(no);
    tap(centreOf(no));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_FALSE(layer->menu->isEnabled());
    tap({80, 100});  // Home's place
    EXPECT_EQ(layer->presses, 0);

    runTo(6.2);  // the overlay is gone: its end steps turn the menu on
    EXPECT_TRUE(layer->menu->isEnabled());
    back();
    frames(10);
    back();
    EXPECT_TRUE(layer->menu->isEnabled());
}

}  // namespace
