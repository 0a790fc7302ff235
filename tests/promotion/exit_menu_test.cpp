// The exit dialog in a running scene: back key, buttons, tiles and their store pages,
// touches that pass through, the plain dialog when no tile sheet can be shown.
#include "promotion/exit_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/platform/asset_paths.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "promotion/store_link.h"
#include "tests/promotion/scene_test_support.h"

namespace {

constexpr int kAnimationFrames = 10;  // "exitIn" and "exitOut": 20 timeline frames
constexpr int kTouchBackFrames = 15;  // 0.5 s

class ExitMenuTest : public promotest::SceneTest {
  protected:
    void createDialog() {
        dialog = exitMenu::createExitMenu(layer->menu.get(), layer.get());
        ASSERT_TRUE(dialog);
        dialog->setGlobalZOrder(10);
        layer->addChild(dialog, 100);
    }
    // The catalogue has stored every image, as after the splash of a launch with a server.
    void storeImages() {
        env.start();
        Promotion::instance()->callForLinks();
        ASSERT_TRUE(env.settle());
        ASSERT_TRUE(eng::settings().getBool("downloadExitImageComplete"));
    }
    void createReadyDialog() {
        createDialog();
        ASSERT_TRUE(
            stepUntil([this] { return dialog->isReady() && !dialog->waitingForExitText(); }));
    }
    eng::Node* button(const char* name) const { return dialog->textNode()->getChildByName(name); }
    std::vector<std::string> urls() const { return env.fieldsOf("url", "url"); }
    bool touchState() const { return eng::settings().getBool("touchState"); }

    std::shared_ptr<exitMenu> dialog;
};

TEST_F(ExitMenuTest, BackTwiceOpensAndClosesWithTheMenuDisabledInBetween) {
    createReadyDialog();
    eng::Node* text = dialog->textNode();
    ASSERT_TRUE(text);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_FALSE(text->isVisible());

    back();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_FALSE(layer->menu->isEnabled());
    EXPECT_EQ(lastBannerMessage(), "hideAd");
    EXPECT_FALSE(touchState());
    frames(kAnimationFrames);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->position(), (eng::Vec2{320, 480}));

    back();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_TRUE(layer->menu->isEnabled());
    EXPECT_EQ(lastBannerMessage(), "showAd");
    frames(kAnimationFrames);
    EXPECT_FALSE(text->isVisible());
    // Out of the design area, so no touch reaches a hidden button.
    eng::Vec2 yes = centreOf(button("yes"));
    EXPECT_LT(yes.y, 0);
}

TEST_F(ExitMenuTest, NoClosesAndTouchStateComesBackHalfASecondLater) {
    createReadyDialog();
    back();
    frames(kAnimationFrames);
    tap(centreOf(button("no")));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_TRUE(layer->menu->isEnabled());
    frames(kTouchBackFrames - 1);
    EXPECT_FALSE(touchState());
    frames(1);
    EXPECT_TRUE(touchState());
}

TEST_F(ExitMenuTest, TouchesReachTheSceneUnderneath) {
    createReadyDialog();
    back();
    frames(kAnimationFrames);
    eng::Vec2 yes = centreOf(button("yes"));
    tap({600, 900});  // on no button
    EXPECT_TRUE(dialog->isOpen());
    tap(centreOf(button("no")));  // a dialog button, still also the scene's
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(layer->touches.size(), 2u);

    // Once hidden, the place where "yes" was is the scene's alone.
    frames(kAnimationFrames);
    tap(yes);
    EXPECT_EQ(endStatus, -1);
    EXPECT_EQ(layer->touches.size(), 3u);
}

// Right after the back key closes it, the dialog is still sliding out with "yes" in place:
// a tap there belongs to the scene and must not end the program.
TEST_F(ExitMenuTest, AClosedDialogsButtonsDoNotAnswerWhileItSlidesOut) {
    createReadyDialog();
    back();
    frames(kAnimationFrames);
    eng::Vec2 yes = centreOf(button("yes"));
    back();
    EXPECT_FALSE(dialog->isOpen());
    tap(yes);
    EXPECT_EQ(endStatus, -1);
    EXPECT_FALSE(eng::director().hasEnded());
    EXPECT_EQ(layer->touches.size(), 1u);
}

// A dialog whose scene file does not load leaves the back key to the scene: a press that
// shows nothing keeps the menu and touches on.
TEST_F(ExitMenuTest, ADialogThatDoesNotLoadLeavesTheMenuAndKeysAsTheyWere) {
    useDamagedCopies("broken_exit");
    eng::settings().setBool("touchState", true);
    createDialog();
    frames(2);
    back();
    frames(kAnimationFrames);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_TRUE(layer->menu->isEnabled());
    EXPECT_TRUE(touchState());
    EXPECT_NE(env.trace.logText().find("exit dialog: exitMenu.csb did not load"), std::string::npos)
        << env.trace.logText();
    eng::clearSceneFileCache();
}

TEST_F(ExitMenuTest, YesEndsTheProgramWithStatus0) {
    createReadyDialog();
    back();
    frames(kAnimationFrames);
    tap(centreOf(button("yes")));
    EXPECT_EQ(endStatus, 0);
    EXPECT_TRUE(eng::director().hasEnded());
}

// With the tile sheet stored the dialog asks for the exit text; a server slow to answer
// must not hold the back key: the plain dialog is there at once, and the tiled one
// that arrives while it is open is shown from the next opening on.
TEST_F(ExitMenuTest, ThePlainDialogAnswersUntilTheExitTextComesAndTheTiledOneFollowsIt) {
    storeImages();
    promo::ServerOptions slow;
    slow.delaySeconds = 0.5;
    env.start(slow);
    createDialog();
    ASSERT_TRUE(dialog->waitingForExitText());
    back();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_FALSE(layer->menu->isEnabled());
    ASSERT_TRUE(button("yes") && button("no"));
    EXPECT_EQ(button("rateus"), nullptr);

    ASSERT_TRUE(stepUntil([this] { return !dialog->waitingForExitText(); }));
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_FALSE(dialog->hasTiles()) << "the open dialog changed under the player";
    frames(kAnimationFrames);
    tap(centreOf(button("no")));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_TRUE(layer->menu->isEnabled());
    frames(kAnimationFrames);

    back();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(dialog->hasTiles());
    ASSERT_NE(button("rateus"), nullptr);
    frames(kAnimationFrames);
    tap(centreOf(button("rateus")));
    EXPECT_FALSE(dialog->isOpen());
    ASSERT_FALSE(urls().empty());
    EXPECT_EQ(urls().back(), std::string(kStoreDetailsPrefix) + kOwnPackageId);
}

struct DialogCase {
    const char* name;
    bool imagesStored;  // the catalogue stored the tile sheet before the scene
    bool serverUp;      // the server answers when the dialog asks
    bool tiled;
};

class ExitDialogKindTest : public ExitMenuTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(ExitDialogKindTest, TilesOnlyWhenStoredAndTheServerAnswers) {
    const DialogCase& c = GetParam();
    if (c.imagesStored) storeImages();
    if (c.serverUp) {
        if (!c.imagesStored) env.start();
    } else {
        env.server.stop();
    }
    createReadyDialog();
    EXPECT_EQ(dialog->hasTiles(), c.tiled);
    EXPECT_EQ(button("rateus") != nullptr, c.tiled);
    ASSERT_TRUE(button("yes") && button("no"));
    // Every scene's dialog asks the catalogue again, so a failed fetch is retried.
    if (!c.imagesStored) {
        EXPECT_TRUE(env.settle());
        EXPECT_FALSE(env.requests().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExitDialogKindTest,
                         ::testing::Values(DialogCase{"NothingStored", false, true, false},
                                           DialogCase{"NoServerAtAll", false, false, false},
                                           DialogCase{"ServerStopped", true, false, false},
                                           DialogCase{"StoredAndAnswering", true, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ExitMenuTest, TileRowsAndStoreLinksFollowTheRowShown) {
    storeImages();
    createReadyDialog();
    ASSERT_TRUE(dialog->hasTiles());
    const auto ids = Promotion::instance()->exitAppIds();
    EXPECT_EQ(dialog->appIds(), ids);
    auto* tile0 = dynamic_cast<eng::Sprite*>(button("exitAd_0"));
    auto* tile1 = dynamic_cast<eng::Sprite*>(button("exitAd_1"));
    ASSERT_TRUE(tile0 && tile1 && tile0->texture());
    EXPECT_EQ(tile0->texture()->width(), 400);  // the stored sheet

    srand48(7);
    std::set<int> rows;
    for (int i = 0; i < 8; ++i) {
        back();
        frames(kAnimationFrames);
        int row = dialog->tileRow();
        rows.insert(row);
        float y = 200.0f * static_cast<float>(row);
        EXPECT_EQ(tile0->textureRect(), (eng::Rect{0, y, 200, 200}));
        EXPECT_EQ(tile1->textureRect(), (eng::Rect{200, y, 200, 200}));
        int tile = i % 2;
        tap(centreOf(tile == 0 ? tile0 : tile1));
        EXPECT_FALSE(dialog->isOpen());
        EXPECT_TRUE(layer->menu->isEnabled());
        ASSERT_FALSE(urls().empty());
        EXPECT_EQ(urls().back(), kStoreDetailsPrefix + ids[static_cast<size_t>(tile + 2 * row)])
            << "opening " << i << ", row " << row;
        frames(kAnimationFrames);
    }
    EXPECT_EQ(rows, (std::set<int>{0, 1}));

    back();
    frames(kAnimationFrames);
    tap(centreOf(button("rateus")));
    EXPECT_EQ(urls().back(), std::string(kStoreDetailsPrefix) + kOwnPackageId);
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(ExitMenuTest, AReleasedSceneTakesItsBackKeyListenerAlong) {
    createReadyDialog();
    size_t listeners = eng::eventDispatcher().listenerCount();
    layer->removeChild(dialog.get());
    dialog.reset();
    EXPECT_LT(eng::eventDispatcher().listenerCount(), listeners);
    back();  // nothing left to answer it, and nothing breaks
    EXPECT_TRUE(layer->menu->isEnabled());
}

}  // namespace
