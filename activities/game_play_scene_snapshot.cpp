// The photo result scene.
//
// Buttons (the scene has no touch handler of its own; the exit dialog owns the back
// key and disables the menu while it is open):
//
//   button | state          | what happens
//   -------+----------------+----------------------------------------------------------
//   any    | menu shown     | effects stop, "sounds/selection.mp3"
//   Home   | menu shown     | Home disabled, every listener removed, the main menu runs
//   Save   | Shown          | Save disabled, menu hidden, "sounds/camera.mp3", capture;
//          |                | success: "savePhoto", menu shown again (Saved); failure:
//          |                | the menu stays hidden (only the back key is left)
//   Save   | Saved          | nothing (disabled: the visit saves once)
#include "activities/game_play_scene_snapshot.h"

#include "components/coins.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"
#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "frame/scene_factory.h"
#include "shell/ndk_helper.h"
#include "shell/scene_create.h"
#include "shell/scene_registry.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneSnapShot";  // its row of the activity table
constexpr const char* kHomeImage = "btn-home.png";
constexpr const char* kSaveImage = "btn-save.png";
constexpr const char* kButtonSound = "sounds/selection.mp3";
constexpr const char* kCameraSound = "sounds/camera.mp3";
constexpr const char* kSaveMessage = "savePhoto";

constexpr int kLevel = 1;
constexpr eng::Vec2 kBasketPosition{-654, 880};  // off screen: only the pop-up shows
constexpr int kCoinsZ = 6;
constexpr eng::Vec2 kHomePosition{84, 710};
constexpr eng::Vec2 kSavePosition{84, 610};
constexpr float kPulseStep = 0.3f;  // seconds of each wait and each scaling
constexpr float kPulseUp = 1.1f, kPulseDown = 1.0f;
constexpr int kPhotoZ = 0;

std::shared_ptr<eng::MenuItem> imageButton(const char* image,
                                           const eng::MenuItem::Callback& callback) {
    return eng::MenuItem::create(eng::Sprite::create(image), eng::Sprite::create(image), callback);
}

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneSnapShot);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneSnapShot::createScene() {
    return createSceneWith<GamePlaySceneSnapShot>();
}
std::shared_ptr<GamePlaySceneSnapShot> GamePlaySceneSnapShot::create() {
    return createLayer<GamePlaySceneSnapShot>();
}

bool GamePlaySceneSnapShot::init() {
    if (!loadAd::init()) return false;
    // No touches of its own: the listener's empty handlers claim nothing.
    setUpSceneFrame(
        frame_, *this, kSceneName, SceneTouchHandlers{},
        [this](eng::MenuItem* s) { buttonCallback(s); }, [this] { buildContent(); });
    return true;
}

void GamePlaySceneSnapShot::buildContent() {
    // 1. The coins, only for the score pop-up: the basket stands off screen.
    auto coins = std::make_shared<Coins>();
    if (coins->init()) {
        coins_ = coins.get();
        addChild(std::move(coins), kCoinsZ);
        coins_->setLevel(kLevel);
        coins_->setBucketPosition(kBasketPosition);
    } else {
        eng::log("snapshot: the coins layer could not be set up");
    }

    // 2. Two pulsing buttons in the scene's own menu, which the frame then hands to
    // the exit dialog.
    auto callback = [this](eng::MenuItem* s) { buttonCallback(s); };
    auto home = imageButton(kHomeImage, callback);
    home->setPosition(kHomePosition);
    home->setName("frameHome");  // named as the frame's buttons are, for scripts
    home_ = home.get();
    scaleUpDown(home_, kPulseStep, kPulseUp, kPulseDown);
    auto save = imageButton(kSaveImage, callback);
    save->setPosition(kSavePosition);
    save->setName("frameSave");
    save_ = save.get();
    scaleUpDown(save_, kPulseStep, kPulseUp, kPulseDown);
    auto menu = eng::Menu::create({home, save});
    menu->setPosition(0, 0);
    menu_ = menu.get();
    frame_.buttons.menu = menu;
    frame_.buttons.home = home_;
    addChild(std::move(menu), frame_.row->menuZ);

    // 3. The latest capture over the whole window; r makes up for the banner squeeze
    // that the exit dialog applies to this layer.
    auto photo = latestCaptureSprite();
    photo->setAnchorPoint({0, 0});
    photo->setPosition(0, 0);
    photo_ = photo.get();
    addChild(std::move(photo), kPhotoZ);
    const float r = bannerHeightRatio();
    const eng::Size window = windowSizeInPixels();
    const eng::Rect box = photo_->boundingBox();
    if (box.size.width > 0 && box.size.height > 0) {
        photo_->setScale(window.width / box.size.width, window.height / box.size.height + r);
    }

    // 4. Whatever the meal left in the cache and nobody shows any more.
    eng::textureCache().removeUnused();

    // 5. The coin total, for 4.2 s. (6, the exit dialog and the band: the frame.)
    if (coins_) coins_->showScore();
}

void GamePlaySceneSnapShot::buttonCallback(eng::MenuItem* sender) {
    stopAllEffect();
    playEffect(kButtonSound, false);
    if (sender == home_) {
        // The row's Home target (the main menu); a build without it keeps this scene
        // as it is.
        const char* target = frame_.row->homeTarget;
        if (!target || !isSceneInBuild(target)) {
            eng::log("scene %s is not in this build", target ? target : "(none)");
            return;
        }
        home_->setEnabled(false);
        eng::eventDispatcher().removeAllListeners();
        runScene(createSceneByName(target));
    } else if (sender == save_ && state_ == SaveState::Shown) {
        save_->setEnabled(false);
        menu_->setVisible(false);
        state_ = SaveState::Saving;
        playEffect(kCameraSound, false);
        std::weak_ptr<eng::Node> alive = weak_from_this();
        eng::captureScreen(kGalleryImageName, [this, alive](bool ok, const std::string& path) {
            if (!alive.expired()) captureCallback(ok, path);
        });
    }
}

void GamePlaySceneSnapShot::captureCallback(bool ok, const std::string& path) {
    if (!ok) {
        // Nothing was saved: the menu comes back with Home and a save to try again, or
        // the child could only leave by quitting the game.
        eng::log("photo result: the capture into %s failed; nothing saved, the menu is back",
                 path.c_str());
        menu_->setVisible(true);
        save_->setEnabled(true);
        state_ = SaveState::Shown;
        return;
    }
    SendMessageWithParams(kSaveMessage);
    menu_->setVisible(true);
    state_ = SaveState::Saved;
}
