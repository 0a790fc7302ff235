// The more-games panel the main menu lays over itself: a large promotion image of
// another app with a close button, a thumbnail strip cycling through four promoted
// apps, a privacy button with its notice, and the main menu's own exit dialog (plain,
// or with promoted-app tiles). It is the main menu's only back-key listener.
//
// Its data are what the promotion catalogue stored under settings keys; it asks the
// server for the two texts again only to learn whether it answers (the completions read
// the stored texts, not the bodies). Its touch handler never claims a touch, so every
// touch also reaches the main menu (the eyes follow it). Hit tests compare bounding
// boxes with the touch in design points: "mainAdPort.csb" lays out its root and "modal"
// so that their spaces are the screen's.
//
//   touch inside (first that holds)         | effect
//   ----------------------------------------+-------------------------------------------
//   1 image's "cross", image seen           | image out; 0.5 s: menu on
//   2 the image, image seen                 | image out; 0.5 s: its store page, menu on
//   3 (exit dialog open)                    | the exit tests below
//   4 strip, visible, notice closed         | store page of the frame on show at once
//   5 privacy button, visible               | notice in (with its link)
//   6 notice "cross" or "btnOk", privacy    | notice out
//     button hidden                         |
//   7 notice "link", privacy button hidden, | privacy page; notice out
//     link visible                          |
//   none of them, or 3                      | exit tests: "no", "rateus", "exitAd_0",
//                                           | "exitAd_1" close (the last three also open a
//                                           | store page); "yes" ends the program
// (seen: shown at an opacity above 250, with no exit dialog open over it; an image due
// to come in while the dialog is open comes once it closes)
//
//   back key (first that holds)                           | effect
//   ------------------------------------------------------+-------------------------------
//   A image shown (and no exit dialog over it), and image | image out
//     or strip stored                                     |
//   B privacy hidden, nothing stored, first press not yet | first press; notice out
//   C privacy visible, or image or strip stored, or the   | exit dialog open / closed
//     second press is over                                |
//   D otherwise                                           | second press over; notice out
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/event/event_dispatcher.h"
#include "engine/net/http_client.h"
#include "promotion/dialog_file.h"
#include "promotion/exit_dialog.h"
#include "shell/load_ad.h"

namespace eng {
class Menu;
class Sprite;
class Timeline;
}  // namespace eng

class mainAd : public loadAd {
  public:
    // A new panel over the main menu `layer` and its button menu, or null when the set-up
    // fails. The main menu adds it at z-order 30.
    [[nodiscard]] static std::shared_ptr<mainAd> createmainAd(eng::Menu* menu, eng::Layer* layer);
    ~mainAd() override;

    // Listeners, the panel's scene file, then the promotion and exit data (or defaults).
    virtual bool init(eng::Menu* menu, eng::Layer* layer);
    // No promotion data: the privacy notice comes up.
    void loadDefault();
    // The plain exit dialog ("yes" and "no"), and the back key from now on.
    void loadDefault2();
    // The strip shows its next frame every 0.7 s, forever.
    void animateNewApps();
    // Answers of the promotion text and of the exit text requests.
    void onHttpRequestCompleted(const eng::HttpResponse& response);
    void onHttpRequestCompleted2(const eng::HttpResponse& response);

    // Always false: the touch also reaches the main menu.
    bool onTouchBegan(const eng::Touch& touch);
    void onKeyReleased(eng::KeyCode key);

    // For inspection (tests, tools).
    bool isImageShown() const;
    // Shown and not under the open exit dialog: the image the player can see.
    bool isImageSeen() const;
    bool isNoticeOpen() const { return noticeOpen_; }
    bool isExitOpen() const { return exitOpen_; }
    bool isDialogBuilt() const { return !dialogNotBuilt_; }
    bool hasTiles() const { return exit_.hasTiles(); }
    bool firstPressDone() const { return firstPress_; }
    bool secondPressPending() const { return secondPress_; }
    // Requests to the server whose answers have not come yet.
    bool waitingForPromotionText() const { return promotionAsked_; }
    bool waitingForExitText() const { return exitAsked_; }
    int frameIndex() const { return frameIndex_; }
    int tileRow() const { return exit_.tileRow(); }
    bool switch1() const { return switch1_; }
    bool switch2() const { return switch2_; }
    const std::array<std::string, 4>& stripAppIds() const { return stripAppIds_; }
    const std::string& imageAppId() const { return imageAppId_; }
    const std::array<std::string, 4>& exitAppIds() const { return exit_.appIds(); }
    eng::Node* panelRoot() const { return root_; }
    eng::Sprite* promotionImage() const { return image_; }
    eng::Node* imageCloseButton() const { return imageClose_; }
    eng::Sprite* strip() const { return strip_; }
    eng::Node* stripOverlay() const { return stripOverlay_; }
    eng::Node* privacyButton() const { return privacyButton_; }
    eng::Node* noticeClose() const { return noticeClose_; }
    eng::Node* noticeLink() const { return noticeLink_; }
    eng::Node* noticeOk() const { return noticeOk_; }
    eng::Node* exitText() const { return exit_.text(); }
    eng::Timeline* panelTimeline() const { return timeline_.get(); }

  private:
    using loadAd::init;

    // The plain dialog and the back key, leaving the second-press flag as it is.
    void buildPlainDialog();
    void registerKeyListener();
    // Set-up steps 4 to 6: the panel's scene file (everything out of view at frame 0),
    // its nodes, and the pictures that are not stored kept out of sight.
    void buildPanel();
    void askServer(const char* path, bool exitText);
    void readPromotionText(const std::string& text);
    void showStoredStrip();
    void applySwitches();
    // Shown for the switch rule: hidden when switch 1 is off and switch 2 on.
    void privacyBySwitchRule();
    void showStripFrame();
    // The promotion image's "adIncoming", held back while the exit dialog is open.
    void bringImageIn();
    // The exit dialog has just closed: a held-back image comes in.
    void exitClosed();
    void playPanel(const char* animation);
    // Runs `then` on this layer `seconds` from now.
    void after(double seconds, std::function<void()> then);
    void enableSceneMenu();

    // Touch tests 1 to 7, the exit tests; each returns whether it held.
    bool touchImageClose(eng::Vec2 p);
    bool touchImage(eng::Vec2 p);
    bool touchStrip(eng::Vec2 p);
    bool touchPrivacyButton(eng::Vec2 p);
    bool touchNoticeButtons(eng::Vec2 p);
    bool touchNoticeLink(eng::Vec2 p);
    void closeExitByButton();

    // Back-key cases.
    void takeImageOut();
    void closeNoticeByKey();
    void openOrCloseExit();

    eng::Menu* sceneMenu_ = nullptr;
    eng::Layer* sceneLayer_ = nullptr;

    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    eng::Sprite* image_ = nullptr;
    eng::Node* imageClose_ = nullptr;
    eng::Sprite* strip_ = nullptr;
    eng::Node* stripOverlay_ = nullptr;
    eng::Node* privacyButton_ = nullptr;
    eng::Node* noticeClose_ = nullptr;
    eng::Node* noticeLink_ = nullptr;
    eng::Node* noticeOk_ = nullptr;

    int frameSize_ = 120;  // texture points, one side of a strip frame
    int frameIndex_ = 0;   // 0 to 3
    bool switch1_ = false;
    bool switch2_ = true;
    int useCase_ = 0, load_ = 0, show_ = 0;
    std::array<std::string, 4> stripAppIds_;
    std::string imageAppId_;

    // The main menu's exit dialog: a stored "NULL" sheet keeps the plain one.
    ExitDialog exit_{*this, {"more-games panel", ExitDialog::NullSheet::KeepPlain}};
    bool plainBuilt_ = false;  // tried once (its file may not have loaded)

    bool exitOpen_ = false;
    bool noticeOpen_ = false;
    bool dialogNotBuilt_ = true;
    bool firstPress_ = false;  // the back key has once closed the notice (case B)
    bool secondPress_ = true;  // cleared by the plain dialog and by case D
    bool onMain_ = false;      // "isOnMain" before the main menu writes it
    bool imageReady_ = false;  // "downloadAdImageComplete"
    bool stripReady_ = false;  // "downloadThumbImageComplete"
    bool tilesReady_ = false;  // "downloadExitImageComplete"
    bool promotionAsked_ = false, exitAsked_ = false;
    bool imageWaiting_ = false;  // the image's bring-in came while the exit dialog was open

    std::shared_ptr<eng::TouchListener> touchListener_;
    std::shared_ptr<eng::KeyListener> keyListener_;
};
