// The photo result: level 1 stored, the latest capture stretched over the window, the
// score pop-up, one save per visit, Home to the main menu.
#include "activities/game_play_scene_snapshot.h"

#include <gtest/gtest.h>

#include "components/coins.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "promotion/exit_menu.h"
#include "tests/support/activity_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {

// Each test leaves a one-colour capture under kGalleryImageName with captureColour, then starts
// the photo result scene and drives it by taps, keys and counted frames. The colour lets a test
// recognise its own capture by one pixel. Settings or folders a test changes must be in place
// before the step that reads them. Results are read from the scene's own nodes and from the
// fixture's records: the messages sent, the sounds played and the logged lines.
class SnapShotTest : public test::ActivityTest {
  protected:
    // What the meal's camera leaves behind: a capture of a plain coloured screen.
    void captureColour(eng::Color3 c) {
        auto fill = eng::Sprite::createWithTexture(eng::Texture::createSolid(640, 960, {}));
        // With its anchor in the corner and its position left at the origin, the fill covers the
        // whole 640 by 960 window, so the sampled pixel is sure to carry the colour.
        fill->setAnchorPoint({0, 0});
        fill->setColor(c);
        auto meal = eng::Scene::create();
        meal->addChild(fill);
        eng::director().runWithScene(meal);
        bool done = false;
        eng::captureScreen(kGalleryImageName, [&done](bool ok, const std::string&) { done = ok; });
        // The callback writes to the local `done` by reference, so it has to run within these
        // frames, before the function returns. A capture that fails or never reports leaves `done`
        // false.
        frames(2);
        ASSERT_TRUE(done);
        // The scene under test enters afresh, as after the meal's switch.
        eng::director().reset();
        eng::director().setWindowSize(640, 960);
    }
    size_t saves() const {
        size_t n = 0;
        // Adds one for each sent message that holds the quoted key, however often the key occurs
        // in it.
        for (const auto& s : sent) n += s.find("\"savePhoto\"") != std::string::npos;
        return n;
    }
};

TEST_F(SnapShotTest, ShowsTheLatestCaptureOverTheWindowAndStoresLevel1) {
    captureColour({0, 200, 0});
    auto* snap = startScene<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
    ASSERT_TRUE(snap);
    // The default of 0 differs from the expected 1, so a level that was never stored fails here.
    EXPECT_EQ(eng::settings().getInt("currentLevel", 0), 1);
    ASSERT_TRUE(snap->coins());
    EXPECT_EQ(snap->coins()->localZOrder(), 6);
    EXPECT_EQ(snap->menu()->localZOrder(), 5);
    EXPECT_EQ(snap->homeButton()->position(), (eng::Vec2{84, 710}));
    EXPECT_EQ(snap->saveButton()->position(), (eng::Vec2{84, 610}));

    eng::Sprite* photo = snap->photo();
    ASSERT_TRUE(photo->texture());
    // The middle of the 640 by 960 capture; alpha is left out of the comparison below.
    eng::Color4 px = photo->texture()->pixelAt(320, 480);
    EXPECT_EQ((eng::Color3{px.r, px.g, px.b}), (eng::Color3{0, 200, 0}));
    eng::Rect box = photo->boundingBox();
    EXPECT_EQ(box, (eng::Rect{0, 0, 640, 960}));

    frames(3);
    EXPECT_GT(snap->coins()->popup()->opacity(), 0) << "the score pop-up shows at once";
    EXPECT_GT(snap->saveButton()->numberOfRunningActions(), 0u) << "pulsing";
}

TEST_F(SnapShotTest, ABannerHeightStretchesThePhotoByR) {
    captureColour({0, 0, 200});
    eng::settings().setBool("scaleY", true);
    eng::settings().setInt("adData", 96);  // a tenth of the 960 pixel window
    auto* snap = startScene<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
    ASSERT_TRUE(snap);
    EXPECT_FLOAT_EQ(snap->photo()->scaleX(), 1.0f);
    // Only the height is stretched: 1 + 96 / 960 = 1.1, while the width keeps its scale of 1.
    EXPECT_FLOAT_EQ(snap->photo()->scaleY(), 1.1f);
}

TEST_F(SnapShotTest, SavesOncePerVisitAndHomeStillLeads) {
    captureColour({200, 200, 0});
    auto* snap = startScene<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
    ASSERT_TRUE(snap);
    frames(1);
    tap(centreOf(snap->saveButton()));
    // Looked at before the next frames run: the menu is hidden while the save is under way, and is
    // shown again once the state is Saved.
    EXPECT_FALSE(snap->menu()->isVisible());
    EXPECT_EQ(effectCount("sounds/camera.mp3"), 1);
    EXPECT_EQ(effectCount("sounds/selection.mp3"), 1);
    frames(3);
    EXPECT_EQ(saves(), 1u);
    EXPECT_TRUE(snap->menu()->isVisible());
    EXPECT_EQ(snap->saveState(), GamePlaySceneSnapShot::SaveState::Saved);

    // The menu is visible again, so this tap does land on a shown button; the unchanged counts of
    // saves and camera sounds prove that it was ignored.
    tap(centreOf(snap->saveButton()));
    frames(3);
    EXPECT_EQ(saves(), 1u) << "the save button does not react again";
    EXPECT_EQ(effectCount("sounds/camera.mp3"), 1);

    tap(centreOf(snap->homeButton()));
    frames(2);
    EXPECT_TRUE(runningIs("MainMenu"));
}

TEST_F(SnapShotTest, TheBackKeysDialogDisablesTheMenuWhileOpen) {
    captureColour({0, 200, 200});
    auto* snap = startScene<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
    ASSERT_TRUE(snap);
    ASSERT_TRUE(snap->frame().exitDialog);
    EXPECT_EQ(snap->frame().exitDialog->localZOrder(), 100);
    frames(1);
    // The same key opens the dialog and, pressed again, closes it. The menu is disabled meanwhile
    // and not hidden, unlike during a save.
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    frames(1);
    EXPECT_TRUE(snap->frame().exitDialog->isOpen());
    EXPECT_FALSE(snap->menu()->isEnabled());
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    frames(1);
    EXPECT_TRUE(snap->menu()->isEnabled());
}

TEST_F(SnapShotTest, AFailedSaveSaysWhyAndGivesTheMenuBack) {
    captureColour({200, 0, 200});
    auto* snap = startScene<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
    ASSERT_TRUE(snap);
    frames(1);
    // "blocked" is a plain file used as the folder. Nothing can be created beneath a file, so the
    // save fails whatever rights the test process has.
    platform_test::writeFile(writable / "blocked", "");
    eng::application().setWritableDirectory(writable / "blocked");
    tap(centreOf(snap->saveButton()));
    frames(3);
    EXPECT_EQ(saves(), 0u);
    EXPECT_TRUE(snap->menu()->isVisible());
    // Back to Shown and not Saved: this is what lets the second tap below save, while a finished
    // save blocks further ones.
    EXPECT_EQ(snap->saveState(), GamePlaySceneSnapShot::SaveState::Shown);
    bool said = false;
    // A result of 0 means the line begins with these words, not merely contains them.
    for (const auto& l : logs) said = said || l.find("photo result: the capture into") == 0;
    EXPECT_TRUE(said);
    // Saving works once the folder can be written, and Home leaves.
    eng::application().setWritableDirectory(writable.path());
    tap(centreOf(snap->saveButton()));
    frames(3);
    EXPECT_EQ(saves(), 1u);
    tap(centreOf(snap->homeButton()));
    frames(2);
    EXPECT_TRUE(runningIs("MainMenu"));
}

// The score pop-up shows for 4.2 s over the photo; the Save button beside it stays free
// all that time, at the largest its pulse makes it.
TEST_F(SnapShotTest, TheScorePopUpLeavesTheSaveButtonFree) {
    captureColour({0, 100, 200});
    auto* snap = startScene<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
    ASSERT_TRUE(snap);
    eng::MenuItem* save = snap->saveButton();
    const eng::Size size = save->contentSize();
    const eng::Vec2 at = save->position();
    // The box is centred on the button's position, so half of the 1.1 scale, 0.55, goes to each
    // side. A button 100 wide at x = 84 would reach from 29 to 139.
    const eng::Rect saveAtLargest{at.x - size.width * 0.55f, at.y - size.height * 0.55f,
                                  size.width * 1.1f, size.height * 1.1f};
    // At 30 frames a second, 4.2 s are 126 frames, so 130 frames see the pop-up through to its
    // end.
    for (int f = 0; f < 130; ++f) {
        frames(1);
        eng::Sprite* popup = snap->coins()->popup();
        // At opacity 0 the pop-up covers nothing, so its box does not matter.
        if (popup->opacity() == 0) continue;
        EXPECT_FALSE(worldBox(popup).intersects(saveAtLargest)) << "frame " << f;
    }
}

}  // namespace
