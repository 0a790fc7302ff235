// The exit dialog: the layer that owns the Android back key in every scene that
// creates it. The first press opens "Leave the game?", the next closes it; once the
// promotion catalogue has stored the exit tile sheet, the dialog also shows a rate-us
// button and two tiles of promoted apps that open their store pages.
//
// While it is open the scene's button menu is disabled and the banner is hidden; closed
// while an activity's loading overlay is up, it leaves the menu to the loading's end. Its
// touch handler never claims a touch, so touches also reach the scene underneath; a
// hidden dialog is out of reach because its scene file keeps the buttons outside the
// design area at frame 0 and after "exitOut". The dialog and its touch table are
// ExitDialog's (promotion/exit_dialog.h); "close" there is this layer's closeDialog.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/event/event_dispatcher.h"
#include "engine/net/http_client.h"
#include "promotion/exit_dialog.h"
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
    [[nodiscard]] static std::shared_ptr<exitMenu> createExitMenu(eng::Menu* menu,
                                                                  eng::Layer* layer);
    ~exitMenu() override;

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
    int tileRow() const { return dialog_.tileRow(); }
    bool hasTiles() const { return dialog_.hasTiles(); }
    eng::Node* dialogRoot() const { return dialog_.root(); }
    eng::Node* textNode() const { return dialog_.text(); }
    const std::array<std::string, 4>& appIds() const { return dialog_.appIds(); }

  private:
    using loadAd::init;
    void registerKeyListener();
    void openDialog();
    void closeDialog();

    eng::Menu* sceneMenu_ = nullptr;
    eng::Layer* sceneLayer_ = nullptr;
    // A stored "NULL" sheet still shows the tiled dialog, its tiles unpainted.
    ExitDialog dialog_{*this, {"exit dialog", ExitDialog::NullSheet::TilesUnpainted}};
    bool open_ = false;
    bool notReady_ = true;
    bool onMain_ = false;
    bool onLoading_ = false;
    bool tilesReady_ = false;
    bool exitAsked_ = false;
    std::shared_ptr<eng::TouchListener> touchListener_;
    std::shared_ptr<eng::KeyListener> keyListener_;
};
