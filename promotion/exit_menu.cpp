// The exit dialog.
#include "promotion/exit_menu.h"

#include <cstdlib>
#include <new>

#include "engine/action/action.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "promotion/dialog_file.h"
#include "promotion/promotion.h"
#include "promotion/promotion_request.h"
#include "promotion/promotion_text.h"
#include "promotion/store_link.h"
#include "shell/ndk_helper.h"

namespace {

constexpr int kKeyPriority = 3;          // fixed priority of the back-key listener
constexpr double kTouchBackDelay = 0.5;  // seconds from closing to "touchState" true

}  // namespace

std::shared_ptr<exitMenu> exitMenu::createExitMenu(eng::Menu* menu, eng::Layer* layer) {
    std::shared_ptr<exitMenu> dialog(new (std::nothrow) exitMenu());
    if (!dialog || !dialog->init(menu, layer)) return nullptr;
    return dialog;
}

exitMenu::~exitMenu() {
    // The key listener has a fixed priority, so no node takes it away with it.
    if (keyListener_) eng::eventDispatcher().removeListener(keyListener_);
    if (touchListener_) eng::eventDispatcher().removeListener(touchListener_);
}

bool exitMenu::init(eng::Menu* menu, eng::Layer* layer) {
    if (!eng::Layer::init()) return false;
    sceneMenu_ = menu;
    sceneLayer_ = layer;
    eng::SettingsStore& s = eng::settings();
    onMain_ = s.getBool("isOnMain", false);
    onLoading_ = s.getBool("isOnLoading", false);
    tilesReady_ = s.getBool("downloadExitImageComplete", false);

    touchListener_ = eng::TouchListener::create();
    touchListener_->swallowTouches = true;
    touchListener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    eng::eventDispatcher().addListener(touchListener_, this);

    // A fetch that failed in an earlier scene is tried again here.
    Promotion::instance()->callForLinks();

    SendMessageWithParams("showAd");
    setSceneScale(sceneLayer_);
    if (onMain_ || onLoading_) {
        SendMessageWithParams("hideAd");
        if (sceneLayer_) sceneLayer_->setScaleY(1);
    }

    notReady_ = true;

    // The plain dialog from the first frame, whatever is stored: the back key must not
    // wait for the exit text, which a server that hangs holds back for its whole time
    // limit. The tiled dialog takes over when the text arrives.
    loadDefault();
    if (tilesReady_) {
        exitAsked_ = true;
        std::weak_ptr<eng::Node> self = weak_from_this();
        requestPromotionFile(kExitFilePath, [self](const eng::HttpResponse& response) {
            auto node = self.lock();
            if (!node) return;
            auto* dialog = static_cast<exitMenu*>(node.get());
            dialog->exitAsked_ = false;
            dialog->onHttpRequestCompleted(response);
        });
    }
    return true;
}

void exitMenu::loadDefault() {
    if (dialog_.isBuilt()) return;  // built already (at set-up)
    notReady_ = false;
    open_ = false;
    // Without a dialog the back key is left to the scene: a press that showed nothing must
    // not turn the scene's menu and touches off.
    if (!dialog_.buildPlain()) return;
    registerKeyListener();
}

void exitMenu::onHttpRequestCompleted(const eng::HttpResponse& response) {
    if (!response.succeeded || !tilesReady_) {
        loadDefault();  // the plain dialog stays
        return;
    }
    if (dialog_.buildTiled(open_) == ExitDialog::Tiled::NotLoaded) {
        loadDefault();  // the plain dialog, if that one loads
        return;
    }
    notReady_ = false;
    registerKeyListener();
}

void exitMenu::registerKeyListener() {
    if (keyListener_) return;  // one listener, whichever dialog got built
    keyListener_ = addBackKeyListener(this, kKeyPriority);
}

void exitMenu::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back && key != eng::KeyCode::Escape &&
        key != eng::KeyCode::Backspace) {
        return;
    }
    if (!open_) {
        openDialog();
    } else {
        closeDialog();
        if (sceneMenu_ && !onLoading_) sceneMenu_->setEnabled(true);
    }
}

void exitMenu::openDialog() {
    dialog_.prepareOpening();
    open_ = true;
    SendMessageWithParams("hideAd");
    if (sceneLayer_) sceneLayer_->setScaleY(1);
    disableSceneTouch();
    dialog_.playOpen();
    if (sceneMenu_) sceneMenu_->setEnabled(false);
}

void exitMenu::closeDialog() {
    open_ = false;
    onLoading_ = eng::settings().getBool("isOnLoading", false);
    SendMessageWithParams("showAd");
    setSceneScale(sceneLayer_);
    if (onMain_ || onLoading_) {
        SendMessageWithParams("hideAd");
        if (sceneLayer_) sceneLayer_->setScaleY(1);
    }
    runAction(
        eng::sequence({eng::delay(kTouchBackDelay), eng::call([this] { enableSceneTouch(); })}));
    dialog_.playClose();
    // Under the loading overlay the menu stays off, or Home could leave in the middle
    // of the interstitial's timing; the loading's end steps turn it on.
    if (sceneMenu_ && !onLoading_) sceneMenu_->setEnabled(true);
}

bool exitMenu::onTouchBegan(const eng::Touch& touch) {
    // A closed dialog's buttons are still in place while it slides out: only an open
    // dialog answers, so a tap where "yes" was never ends the program.
    if (notReady_ || !open_) return false;
    dialog_.answer(touch.location, [this] { closeDialog(); });
    return false;
}
