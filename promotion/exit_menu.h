// The exit dialog: the layer that owns the Android back key in every scene that
// creates it. The first press opens "Leave the game?", the next closes it; once the
// promotion catalogue has stored the exit tile sheet, the dialog also shows a rate-us
// button and two tiles of promoted apps that open their store pages.
//
// While it is open the scene's button menu is disabled and the banner is hidden; closed
// while an activity's loading overlay is up, it leaves the menu to the loading's end. Its
// touch handler never claims a touch, so touches also reach the scene underneath; a
// hidden dialog is out of reach because its scene file keeps the buttons outside the
// design area at frame 0 and after "exitOut".
//
//   touch inside     | effect (each test on its own, in this order)
//   -----------------+-------------------------------------------------------------
//   "no"             | close
//   "rateus"         | close, open the game's own store page
//   "exitAd_0"       | close, open app 0 (tile row 0) or app 2 (row 1)
//   "exitAd_1"       | close, open app 1 (row 0) or app 3 (row 1)
//   "yes"            | end the program with status 0
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/event/event_dispatcher.h"
#include "engine/net/http_client.h"
#include "promotion/dialog_file.h"
#include "shell/load_ad.h"

namespace eng {
class Menu;
class Sprite;
class Timeline;
}  // namespace eng

class exitMenu : public loadAd {
  public:
    // A new dialog layer for the scene `layer` and its button menu (may be null), or
    // null when the set-up fails. The scene adds it (global z 10, local z 100).
    static std::shared_ptr<exitMenu> createExitMenu(eng::Menu* menu, eng::Layer* layer);
    ~exitMenu() override;
    // Starts the plain dialog's pictures decoding on the pool (the set-up builds that
    // dialog last, so they decode while the rest of the scene is made).
    static void prefetchDialog();

    // Listeners, banner, the catalogue's retry, then the plain or the tiled dialog.
    virtual bool init(eng::Menu* menu, eng::Layer* layer);
    // The plain dialog ("yes" and "no").
    void loadDefault();
    // Answer of the exit text request: builds the tiled dialog, or the plain one when
    // the server did not answer or no tile sheet is stored.
    void onHttpRequestCompleted(const eng::HttpResponse& response);

    void onKeyReleased(eng::KeyCode key);
    // Always false: the touch stays available to the scene.
    bool onTouchBegan(const eng::Touch& touch);

    bool isOpen() const { return open_; }
    bool isReady() const { return !notReady_; }
    // The exit text was asked for and has not answered yet (the plain dialog meanwhile).
    bool waitingForExitText() const { return exitAsked_; }
    int tileRow() const { return tileRow_; }
    bool hasTiles() const { return tile0_ && tile1_; }
    eng::Node* dialogRoot() const { return root_; }
    eng::Node* textNode() const { return text_; }
    const std::array<std::string, 4>& appIds() const { return appIds_; }

  private:
    using loadAd::init;
    // Loads `file` at the dialog's place, its timeline stopped at frame 0; no root
    // (logged) when the scene file did not load, and nothing is added then.
    DialogFile buildDialog(const char* file);
    // Makes `dialog` the one the back key and the touches answer with.
    void adopt(const DialogFile& dialog);
    void registerKeyListener();
    void openDialog();
    void closeDialog();
    void openTile(int tile);
    void playDialogAnimation(const char* name);

    eng::Menu* sceneMenu_ = nullptr;
    eng::Layer* sceneLayer_ = nullptr;
    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    eng::Node* text_ = nullptr;
    eng::Node* yes_ = nullptr;
    eng::Node* no_ = nullptr;
    eng::Node* rateUs_ = nullptr;
    eng::Sprite* tile0_ = nullptr;
    eng::Sprite* tile1_ = nullptr;
    int tileRow_ = 0;
    std::array<std::string, 4> appIds_;
    bool open_ = false;
    bool notReady_ = true;
    bool onMain_ = false;
    bool onLoading_ = false;
    bool tilesReady_ = false;
    bool exitAsked_ = false;
    // The tiled dialog that arrived while the plain one was open: shown at the next opening.
    DialogFile waitingTiled_;
    std::shared_ptr<eng::TouchListener> touchListener_;
    std::shared_ptr<eng::KeyListener> keyListener_;
};
