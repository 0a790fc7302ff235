// The more-games panel of the main menu.
//
// In this file, in order:
//   (top)                the switch table, init: the panel, its nodes, the two requests
//   the promotion text   the image, the strip and the privacy notice from what is stored
//   the exit text        the tiled exit dialog (ExitDialog builds and answers it)
//   touches              the touch tests 1 to 7 of the table in main_ad.h
//   the back key         cases A to D, the exit dialog opened and closed
//   small steps          the switch rule, animations, delayed steps
#include "promotion/main_ad.h"

#include <cstdlib>
#include <utility>

#include "engine/action/action.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "promotion/dialog_file.h"
#include "promotion/promotion_pictures.h"
#include "promotion/promotion_request.h"
#include "promotion/promotion_text.h"
#include "promotion/publisher_site.h"
#include "promotion/store_link.h"
#include "shell/ndk_helper.h"

namespace {

constexpr const char* kNull = "NULL";  // stored value meaning "nothing stored yet"

// The panel's scene file and its animations.
constexpr const char* kPanelFile = "mainAdPort.csb";
constexpr const char* kImageIn = "adIncoming";
constexpr const char* kImageOut = "adOutGoing";
constexpr const char* kNoticeIn = "policyInComing";
constexpr const char* kNoticeOut = "policyOutGoing";

constexpr eng::Vec2 kCentre{320, 480};  // the panel root
constexpr float kGlobalZ = 20;
constexpr eng::Vec2 kLinkPosition{13, 260};  // the notice link, anchor (0, 0)
constexpr eng::Vec2 kStripOverlayPosition{60.22f, 67.58f};
constexpr int kKeyPriority = 3;     // fixed priority of the back-key listener
constexpr int kShownOpacity = 250;  // the image counts as shown only above this

// Times, seconds.
constexpr double kTouchOnDelay = 1.0;  // from the set-up to "touchState" true
constexpr double kBringInDelay = 0.1;  // from the decision to the image or notice coming in
constexpr double kSettleDelay = 0.5;   // from an animation to the menu being usable again
constexpr double kLinkDelay = 0.2;     // from the privacy page opening to the menu
constexpr double kStripStep = 0.7;     // each frame of the strip

// What the two switches of the promotion text do (switch 1, switch 2).
enum class PrivacyButton { Hidden, Visible, Unchanged };
enum class BringIn { Image, Notice, Nothing };
struct SwitchRow {
    PrivacyButton privacy;
    bool adShowing;  // "isAdShowing" := true; false leaves it as it is
    BringIn stored;  // what comes in when the promotion image is stored
};
// Indexed by switch 1 * 2 + switch 2.
constexpr SwitchRow kSwitchTable[4] = {
    {PrivacyButton::Hidden, true, BringIn::Image},        // off, off
    {PrivacyButton::Hidden, true, BringIn::Notice},       // off, on
    {PrivacyButton::Visible, true, BringIn::Image},       // on, off
    {PrivacyButton::Unchanged, false, BringIn::Nothing},  // on, on
};

bool isBackKey(eng::KeyCode key) {
    return key == eng::KeyCode::Back || key == eng::KeyCode::Escape ||
           key == eng::KeyCode::Backspace;
}

bool inside(const eng::Node* node, eng::Vec2 p) {
    return node && node->boundingBox().contains(p);
}

bool visible(const eng::Node* node) {
    return node && node->isVisible();
}

}  // namespace

std::shared_ptr<mainAd> mainAd::createmainAd(eng::Menu* menu, eng::Layer* layer) {
    auto panel = std::make_shared<mainAd>();
    if (!panel->init(menu, layer)) return nullptr;
    return panel;
}

mainAd::~mainAd() {
    // The key listener has a fixed priority, so no node takes it away with it.
    if (keyListener_) eng::eventDispatcher().removeListener(keyListener_);
    if (touchListener_) eng::eventDispatcher().removeListener(touchListener_);
}

bool mainAd::init(eng::Menu* menu, eng::Layer* layer) {
    // 1. What the panel works from.
    if (!eng::Layer::init()) return false;
    sceneMenu_ = menu;
    sceneLayer_ = layer;
    frameSize_ = 120;
    eng::SettingsStore& s = eng::settings();
    onMain_ = s.getBool("isOnMain", false);
    imageReady_ = s.getBool("downloadAdImageComplete", false);
    stripReady_ = s.getBool("downloadThumbImageComplete", false);
    tilesReady_ = s.getBool("downloadExitImageComplete", false);

    // 2. Touches: never claimed, so the main menu gets them too.
    touchListener_ = eng::TouchListener::create();
    touchListener_->swallowTouches = true;
    touchListener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    eng::eventDispatcher().addListener(touchListener_, this);

    // 3. Start values.
    s.setBool("isAdShowing", false);
    secondPress_ = true;
    useCase_ = load_ = show_ = 0;
    switch1_ = false;
    exitOpen_ = false;
    switch2_ = true;
    noticeOpen_ = false;

    // 4 to 6. The panel and its nodes.
    buildPanel();

    // 7.
    after(kTouchOnDelay, [this] { enableSceneTouch(); });

    // 8. The promotion text.
    if (s.getString("rulesMetaResponce", kNull) == kNull) {
        loadDefault();
    } else {
        askServer(kPromotionFilePath, false);
    }

    // 9. No exit dialog yet.
    dialogNotBuilt_ = true;
    firstPress_ = false;

    // 10. The exit text. The plain dialog is there from the first frame either way: the
    // back key must not wait for the exit text, which a server that hangs holds back for
    // its whole time limit. The tiled dialog takes over when the text arrives.
    if (!tilesReady_) {
        loadDefault2();
    } else {
        buildPlainDialog();
        askServer(kExitFilePath, true);
    }
    return true;
}

void mainAd::buildPanel() {
    // 4. The panel, everything out of view at frame 0.
    const DialogFile panel = addDialogFile(this, kPanelFile, kCentre, kGlobalZ, "more-games panel",
                                           "the panel shows nothing");
    root_ = panel.root;
    timeline_ = panel.timeline;
    if (!root_) {
        // An empty stand-in keeps every later step of the set-up working.
        auto empty = eng::Node::create();
        root_ = empty.get();
        addChild(std::move(empty), 0);
    }

    // 5. Its nodes.
    image_ = dynamic_cast<eng::Sprite*>(root_->getChildByName("ad"));
    imageClose_ = image_ ? image_->getChildByName("cross") : nullptr;
    strip_ = dynamic_cast<eng::Sprite*>(root_->getChildByName("newImg"));
    stripOverlay_ = strip_ ? strip_->getChildByName("newAppImages") : nullptr;
    privacyButton_ = root_->getChildByName("privacyBtn");
    if (eng::Node* modal = root_->getChildByName("modal")) {
        noticeClose_ = modal->getChildByName("cross");
        noticeLink_ = modal->getChildByName("link");
        noticeOk_ = modal->getChildByName("btnOk");
    }
    if (noticeLink_) {
        noticeLink_->setPosition(kLinkPosition);
        noticeLink_->setAnchorPoint({0, 0});
    }

    // 6. Pictures that are not stored stay out of sight.
    if (!imageReady_ && image_) {
        image_->setVisible(false);
        image_->setOpacity(0);
    }
    if (!stripReady_ && strip_) {
        strip_->setVisible(false);
        strip_->setOpacity(0);
    }
}

void mainAd::askServer(const char* path, bool exitText) {
    (exitText ? exitAsked_ : promotionAsked_) = true;
    std::weak_ptr<eng::Node> self = weak_from_this();
    requestPromotionFile(path, [self, exitText](const eng::HttpResponse& response) {
        auto node = self.lock();
        if (!node) return;
        auto* panel = static_cast<mainAd*>(node.get());
        if (exitText) {
            panel->exitAsked_ = false;
            panel->onHttpRequestCompleted2(response);
        } else {
            panel->promotionAsked_ = false;
            panel->onHttpRequestCompleted(response);
        }
    });
}

void mainAd::loadDefault() {
    if (privacyButton_) privacyButton_->setVisible(false);
    enableSceneTouch();
    setScaleY(1);
    eng::settings().setBool("isAdShowing", true);
    noticeOpen_ = true;
    after(kBringInDelay, [this] { playPanel(kNoticeIn); });
}

void mainAd::loadDefault2() {
    secondPress_ = false;
    if (plainBuilt_) {
        // Built at set-up; an open dialog stays open.
        if (exitOpen_) {
            exit_.dropWaiting();
        } else {
            exit_.backToPlain();
        }
        return;
    }
    buildPlainDialog();
}

void mainAd::buildPlainDialog() {
    dialogNotBuilt_ = false;
    exitOpen_ = false;
    registerKeyListener();
    plainBuilt_ = true;
    (void)exit_.buildPlain();  // a file that did not load is logged; the key shows nothing
}

// ---- the promotion text ----

void mainAd::onHttpRequestCompleted(const eng::HttpResponse& response) {
    // 1. The server did not answer (the client has logged why).
    if (!response.succeeded) {
        loadDefault();
        return;
    }
    // 2. The stored text, not the body: it is the one whose images were downloaded.
    const std::string text = eng::settings().getString("rulesMetaResponce", kNull);
    if (text.empty() || text == kNull) {
        if (strip_) strip_->setOpacity(0);
        loadDefault();
        return;
    }
    std::string why;
    auto values = parsePromotionText(text, &why);
    if (!values) {
        // The catalogue stores only texts it accepted; one from elsewhere counts as none.
        eng::log("more-games panel: stored promotion text not used: %s", why.c_str());
        if (strip_) strip_->setOpacity(0);
        loadDefault();
        return;
    }
    // 3.
    switch1_ = values->switch1;
    switch2_ = values->switch2;
    useCase_ = values->useCase;
    load_ = values->load;
    show_ = values->show;
    eng::SettingsStore& s = eng::settings();
    s.setInt("useCase", useCase_);
    s.setInt("load", load_);
    s.setInt("show", show_);
    stripAppIds_ = values->stripAppIds;
    imageAppId_ = values->imageAppId();
    // 4.
    if (stripReady_) showStoredStrip();
    // 5. and 6.
    applySwitches();
}

void mainAd::showStoredStrip() {
    const std::string path = eng::settings().getString("newImagePath", kNull);
    if (path == kNull || !strip_) return;
    auto texture = eng::textureCache().load(path, useOf(kThumbnailSheet));
    if (!texture) {
        eng::log("more-games panel: thumbnail sheet %s cannot be shown", path.c_str());
        return;
    }
    strip_->setTexture(texture);
    frameIndex_ = 0;
    showStripFrame();
    strip_->setVisible(true);
    strip_->setOpacity(255);
    if (stripOverlay_) {
        stripOverlay_->setPosition(kStripOverlayPosition);
        stripOverlay_->setVisible(true);
        stripOverlay_->setOpacity(255);
    }
    animateNewApps();
}

void mainAd::applySwitches() {
    const SwitchRow& row = kSwitchTable[(switch1_ ? 2 : 0) + (switch2_ ? 1 : 0)];
    if (privacyButton_ && row.privacy != PrivacyButton::Unchanged) {
        privacyButton_->setVisible(row.privacy == PrivacyButton::Visible);
    }
    if (row.adShowing) eng::settings().setBool("isAdShowing", true);

    const std::string path = eng::settings().getString("adImagePath", kNull);
    if (!imageReady_ || path == kNull) return;
    if (image_) {
        if (auto texture = eng::textureCache().load(path, useOf(kMoreGamesImage))) {
            image_->setTexture(texture);
        } else {
            eng::log("more-games panel: promotion image %s cannot be shown", path.c_str());
        }
    }
    enableSceneTouch();
    switch (row.stored) {
        case BringIn::Image:
            after(kBringInDelay, [this] { bringImageIn(); });
            break;
        case BringIn::Notice:
            noticeOpen_ = true;
            after(kBringInDelay, [this] { playPanel(kNoticeIn); });
            break;
        case BringIn::Nothing:
            break;
    }
}

void mainAd::bringImageIn() {
    // Not behind an open exit dialog, where the player cannot see or close it: it comes
    // once the dialog is closed.
    if (exitOpen_) {
        imageWaiting_ = true;
        return;
    }
    playPanel(kImageIn);
}

void mainAd::exitClosed() {
    if (!imageWaiting_) return;
    imageWaiting_ = false;
    after(kBringInDelay, [this] { bringImageIn(); });
}

bool mainAd::isImageSeen() const {
    return isImageShown() && !exitOpen_;
}

void mainAd::animateNewApps() {
    if (!strip_) return;
    strip_->runAction(eng::forever(eng::sequence({
        eng::delay(kStripStep),
        eng::call([this] {
            frameIndex_ = frameIndex_ >= 3 ? 0 : frameIndex_ + 1;
            showStripFrame();
        }),
    })));
}

void mainAd::showStripFrame() {
    // Frame k of the 240 x 240 sheet: app 0 top left, 1 top right, 2 bottom left,
    // 3 bottom right (texture points, origin top left).
    const float side = static_cast<float>(frameSize_);
    strip_->setTextureRect({side * static_cast<float>(frameIndex_ % 2),
                            side * static_cast<float>(frameIndex_ / 2), side, side});
}

// ---- the exit text ----

void mainAd::onHttpRequestCompleted2(const eng::HttpResponse& response) {
    // 1.
    if (!response.succeeded || !tilesReady_) {
        loadDefault2();
        return;
    }
    // 2. Shown at once, or from the next opening on while the plain one is open; the
    // stored text read; without a sheet the plain dialog goes on.
    const ExitDialog::Tiled tiled = exit_.buildTiled(exitOpen_);
    // 3. The second-press flag stays as it is.
    dialogNotBuilt_ = false;
    registerKeyListener();
    // A tiled file that did not load leaves the plain dialog as it is.
    if (tiled == ExitDialog::Tiled::KeptPlain) loadDefault2();
}

void mainAd::registerKeyListener() {
    if (keyListener_) return;  // one listener, whichever dialog got built
    keyListener_ = addBackKeyListener(this, kKeyPriority);
}

// ---- touches ----

bool mainAd::isImageShown() const {
    return image_ && image_->opacity() > kShownOpacity;
}

bool mainAd::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = touch.location;
    if (touchImageClose(p) || touchImage(p)) return false;
    if (exitOpen_) {
        if (!dialogNotBuilt_) exit_.answer(p, [this] { closeExitByButton(); });
        return false;
    }
    // A closed exit dialog's buttons are still in place while it slides out: only an
    // open dialog answers, so a tap where "yes" was never ends the program.
    if (touchStrip(p) || touchPrivacyButton(p) || touchNoticeButtons(p)) return false;
    touchNoticeLink(p);
    return false;
}

bool mainAd::touchImageClose(eng::Vec2 p) {
    if (!image_ || !imageClose_ || !isImageSeen()) return false;
    if (!imageClose_->boundingBox().contains(image_->convertToNodeSpace(p))) return false;
    disableSceneTouch();
    playPanel(kImageOut);
    after(kSettleDelay, [this] {
        enableSceneTouch();
        exitOpen_ = false;
        eng::settings().setBool("isAdShowing", false);
        enableSceneMenu();
    });
    return true;
}

bool mainAd::touchImage(eng::Vec2 p) {
    if (!inside(image_, p) || !isImageSeen()) return false;
    disableSceneTouch();
    playPanel(kImageOut);
    after(kSettleDelay, [this] {
        enableSceneTouch();
        exitOpen_ = false;
        openStorePage(imageAppId_);
        eng::settings().setBool("isAdShowing", false);
        enableSceneMenu();
    });
    return true;
}

bool mainAd::touchStrip(eng::Vec2 p) {
    if (!inside(strip_, p) || !strip_->isVisible() || noticeOpen_) return false;
    disableSceneTouch();
    openStorePage(stripAppIds_[static_cast<size_t>(frameIndex_)]);
    after(kSettleDelay, [this] {
        enableSceneTouch();
        enableSceneMenu();
    });
    return true;
}

bool mainAd::touchPrivacyButton(eng::Vec2 p) {
    if (!inside(privacyButton_, p) || !privacyButton_->isVisible()) return false;
    disableSceneTouch();
    privacyButton_->setVisible(false);
    if (noticeLink_) noticeLink_->setVisible(true);
    playPanel(kNoticeIn);
    eng::settings().setBool("isAdShowing", true);
    noticeOpen_ = true;
    after(kSettleDelay, [this] {
        enableSceneTouch();
        enableSceneMenu();
    });
    return true;
}

bool mainAd::touchNoticeButtons(eng::Vec2 p) {
    if (!(inside(noticeClose_, p) || inside(noticeOk_, p)) || visible(privacyButton_)) {
        return false;
    }
    disableSceneTouch();
    privacyBySwitchRule();
    if (noticeLink_) noticeLink_->setVisible(false);
    noticeOpen_ = false;
    playPanel(kNoticeOut);
    after(kSettleDelay, [this] {
        enableSceneTouch();
        eng::settings().setBool("isAdShowing", false);
        enableSceneMenu();
    });
    return true;
}

bool mainAd::touchNoticeLink(eng::Vec2 p) {
    if (!inside(noticeLink_, p) || visible(privacyButton_) || !noticeLink_->isVisible()) {
        return false;
    }
    noticeLink_->setVisible(false);
    eng::log("current opacity = %d", noticeLink_->opacity());
    eng::log("me clicked");
    disableSceneTouch();
    eng::application().openUrl(privacyPageAddress());
    after(kLinkDelay, [this] {
        enableSceneTouch();
        enableSceneMenu();
    });
    noticeOpen_ = false;
    playPanel(kNoticeOut);
    privacyBySwitchRule();
    return true;
}

void mainAd::closeExitByButton() {
    exitOpen_ = false;
    exitClosed();
    SendMessageWithParams("hideAd");
    if (sceneLayer_) sceneLayer_->setScaleY(1);
    exit_.playClose();
    after(kSettleDelay, [this] {
        enableSceneTouch();
        enableSceneMenu();
    });
}

// ---- the back key ----

void mainAd::onKeyReleased(eng::KeyCode key) {
    if (!isBackKey(key)) return;
    const bool privacyShown = visible(privacyButton_);
    if (isImageSeen() && (imageReady_ || stripReady_)) {  // A
        takeImageOut();
    } else if (!privacyShown && !imageReady_ && !stripReady_ && !firstPress_) {  // B
        firstPress_ = true;
        closeNoticeByKey();
    } else if (privacyShown || imageReady_ || stripReady_ || !secondPress_) {  // C
        openOrCloseExit();
    } else {  // D
        secondPress_ = false;
        closeNoticeByKey();
    }
}

void mainAd::takeImageOut() {
    disableSceneTouch();
    playPanel(kImageOut);
    after(kSettleDelay, [this] {
        enableSceneTouch();
        exitOpen_ = false;
        eng::settings().setBool("isAdShowing", false);
        enableSceneMenu();
    });
}

void mainAd::closeNoticeByKey() {
    disableSceneTouch();
    privacyBySwitchRule();
    noticeOpen_ = false;
    if (noticeLink_) noticeLink_->setVisible(false);
    playPanel(kNoticeOut);
    after(kSettleDelay, [this] {
        enableSceneTouch();
        eng::settings().setBool("isAdShowing", false);
        enableSceneMenu();
    });
}

void mainAd::openOrCloseExit() {
    if (exitOpen_) {
        exitOpen_ = false;
        exitClosed();
        if (onMain_ || eng::settings().getBool("isOnLoading", false)) {
            SendMessageWithParams("hideAd");
            if (sceneLayer_) sceneLayer_->setScaleY(1);
        }
        after(kSettleDelay, [this] {
            enableSceneTouch();
            enableSceneMenu();
        });
        exit_.playClose();
        return;
    }
    exit_.prepareOpening();
    // An open notice keeps the dialog shut: this press only closes the notice. Without a
    // dialog (its scene file did not load) a press shows nothing and must not turn the
    // menu off.
    if (!noticeOpen_ && !exit_.isBuilt()) {
        eng::log("more-games panel: no exit dialog to show; the menu stays as it is");
    } else if (!noticeOpen_) {
        exit_.playOpen();
        exitOpen_ = true;
        SendMessageWithParams("hideAd");
        if (sceneLayer_) sceneLayer_->setScaleY(1);
        if (sceneMenu_) sceneMenu_->setEnabled(false);
    }
    privacyBySwitchRule();
    noticeOpen_ = false;
    playPanel(kNoticeOut);
    disableSceneTouch();
}

// ---- small steps ----

void mainAd::privacyBySwitchRule() {
    if (privacyButton_) privacyButton_->setVisible(!(!switch1_ && switch2_));
}

void mainAd::playPanel(const char* animation) {
    if (timeline_) timeline_->play(animation, false);
}

void mainAd::after(double seconds, std::function<void()> then) {
    runAction(eng::sequence({eng::delay(seconds), eng::call(std::move(then))}));
}

void mainAd::enableSceneMenu() {
    if (sceneMenu_) sceneMenu_->setEnabled(true);
}
