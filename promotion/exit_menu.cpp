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
#include "promotion/promotion_pictures.h"
#include "promotion/promotion_request.h"
#include "promotion/promotion_text.h"
#include "promotion/store_link.h"
#include "shell/ndk_helper.h"

namespace {

constexpr const char* kPlainDialog = "exitMenu.csb";
constexpr const char* kTiledDialog = "exitMenuPort.csb";
constexpr const char* kOpenAnimation = "exitIn";
constexpr const char* kCloseAnimation = "exitOut";
constexpr eng::Vec2 kDialogPosition{320, 480};
constexpr float kDialogGlobalZ = 20;
constexpr int kKeyPriority = 3;          // fixed priority of the back-key listener
constexpr double kTouchBackDelay = 0.5;  // seconds from closing to "touchState" true
constexpr float kTileSide = 200;         // points, one tile of the 400 x 400 sheet
constexpr int kExitStatus = 0;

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
    root_ = text_ = yes_ = no_ = rateUs_ = nullptr;
    tile0_ = tile1_ = nullptr;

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

void exitMenu::prefetchDialog() {
    eng::prefetchSceneFilePictures(kPlainDialog);
}

void exitMenu::loadDefault() {
    if (root_) return;  // built already (at set-up)
    notReady_ = false;
    open_ = false;
    // Without a dialog the back key is left to the scene: a press that showed nothing must
    // not turn the scene's menu and touches off.
    const DialogFile dialog = buildDialog(kPlainDialog);
    if (!dialog.root) return;
    adopt(dialog);
    registerKeyListener();
}

void exitMenu::onHttpRequestCompleted(const eng::HttpResponse& response) {
    if (!response.succeeded || !tilesReady_) {
        loadDefault();  // the plain dialog stays
        return;
    }
    const DialogFile tiled = buildDialog(kTiledDialog);
    if (!tiled.root) {
        loadDefault();  // the plain dialog, if that one loads
        return;
    }
    if (tiled.text) {
        for (const char* name : {"exitAd_0", "exitAd_1"}) {
            auto* tile = dynamic_cast<eng::Sprite*>(tiled.text->getChildByName(name));
            std::string sheet = eng::settings().getString("exitImagePath", "NULL");
            auto texture = tile ? eng::textureCache().load(sheet, useOf(kExitTileSheet)) : nullptr;
            if (tile && texture) tile->setTexture(texture);
            if (tile && !texture)
                eng::log("exit dialog: tile sheet %s cannot be shown", sheet.c_str());
        }
    }
    // The stored text, not the body: it is the one whose tile sheet was downloaded.
    std::string why;
    if (auto links =
            parseExitText(eng::settings().getString("rulesExitMetaResponce", "NULL"), &why)) {
        appIds_ = links->appIds;
    } else {
        eng::log("exit dialog: stored exit text not used: %s", why.c_str());
    }
    notReady_ = false;
    registerKeyListener();
    // An open plain dialog stays what the player is answering; the tiled one is shown
    // from the next opening on.
    if (open_) {
        waitingTiled_ = tiled;
    } else {
        adopt(tiled);
    }
}

DialogFile exitMenu::buildDialog(const char* file) {
    return addDialogFile(this, file, kDialogPosition, kDialogGlobalZ, "exit dialog",
                         "the back key shows nothing");
}

void exitMenu::adopt(const DialogFile& dialog) {
    // The dialog taken over goes: one "yes" and one "no" in the layer at a time.
    if (root_ && root_ != dialog.root) root_->removeFromParent();
    root_ = dialog.root;
    timeline_ = dialog.timeline;
    text_ = dialog.text;
    rateUs_ = yes_ = no_ = nullptr;
    tile0_ = tile1_ = nullptr;
    if (!text_) return;
    yes_ = text_->getChildByName("yes");
    no_ = text_->getChildByName("no");
    rateUs_ = text_->getChildByName("rateus");
    tile0_ = dynamic_cast<eng::Sprite*>(text_->getChildByName("exitAd_0"));
    tile1_ = dynamic_cast<eng::Sprite*>(text_->getChildByName("exitAd_1"));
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
    if (waitingTiled_.root) {
        adopt(waitingTiled_);
        waitingTiled_ = {};
    }
    if (hasTiles()) {
        tileRow_ = static_cast<int>(lrand48() % 2);
        float y = kTileSide * static_cast<float>(tileRow_);
        tile0_->setTextureRect({0, y, kTileSide, kTileSide});
        tile1_->setTextureRect({kTileSide, y, kTileSide, kTileSide});
    }
    open_ = true;
    SendMessageWithParams("hideAd");
    if (sceneLayer_) sceneLayer_->setScaleY(1);
    disableSceneTouch();
    playDialogAnimation(kOpenAnimation);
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
    playDialogAnimation(kCloseAnimation);
    // Under the loading overlay the menu stays off, or Home could leave in the middle
    // of the interstitial's timing; the loading's end steps turn it on.
    if (sceneMenu_ && !onLoading_) sceneMenu_->setEnabled(true);
}

void exitMenu::playDialogAnimation(const char* name) {
    if (timeline_) timeline_->play(name, false);
}

bool exitMenu::onTouchBegan(const eng::Touch& touch) {
    // A closed dialog's buttons are still in place while it slides out: only an open
    // dialog answers, so a tap where "yes" was never ends the program.
    if (notReady_ || !text_ || !open_) return false;
    eng::Vec2 p = text_->convertToNodeSpace(touch.location);
    auto inside = [p](eng::Node* n) { return n && n->boundingBox().contains(p); };

    if (inside(no_)) closeDialog();
    if (inside(rateUs_)) {
        closeDialog();
        openStorePage(kOwnPackageId);
    }
    if (inside(tile0_)) openTile(0);
    if (inside(tile1_)) openTile(1);
    if (inside(yes_)) eng::director().end(kExitStatus);
    return false;
}

void exitMenu::openTile(int tile) {
    closeDialog();
    open_ = false;
    // Row 0 shows apps 0 and 1, row 1 apps 2 and 3.
    openStorePage(appIds_[static_cast<size_t>(tile + 2 * tileRow_)]);
}
