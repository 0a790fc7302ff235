// The exit dialog itself, one plain object held by both owners of the back key: the
// scenes' exit layer (exitMenu) and the main menu's more-games panel (mainAd). It
// builds the plain dialog ("yes", "no") and the tiled one (also "rateus" and two tiles
// of promoted apps) into its owner's node, paints the tiles from the stored sheet and
// picks their row at each opening, plays the opening and closing animations, and
// answers a touch on its buttons. When it opens or closes, what the banner, the scene's
// menu and touches do stays with its owner, whose rules differ.
//
//   touch inside (each test on its own, in this order) | effect
//   ---------------------------------------------------+----------------------------------
//   "no"                                               | the owner's close
//   "rateus"                                           | close, the game's own store page
//   "exitAd_0"                                         | close, app 0 (tile row 0) or 2 (row 1)
//   "exitAd_1"                                         | close, app 1 (row 0) or 3 (row 1)
//   "yes"                                              | the program ends with status 0
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "promotion/dialog_file.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

class ExitDialog {
  public:
    // What a stored sheet of "NULL" (nothing downloaded) makes of the tiled dialog.
    enum class NullSheet {
        TilesUnpainted,  // the tiled dialog is shown, its tiles without the picture
        KeepPlain,       // the tiled dialog stays hidden; the plain one goes on
    };
    struct Options {
        const char* who;  // for log lines: "exit dialog", "more-games panel"
        NullSheet nullSheet;
    };
    // What became of the tiled dialog.
    enum class Tiled { Shown, Waiting, KeptPlain, NotLoaded };

    ExitDialog(eng::Node& owner, Options options) : owner_(&owner), options_(options) {}

    // The plain dialog's pictures, for a scene's set-up to start decoding on the pool
    // with its own (it builds the dialog last, so they decode while the rest is made);
    // none before the dialog's file was first read.
    static const std::vector<std::string>& plainPictures();
    // Builds the plain dialog into the owner and makes it the one shown; false (logged)
    // when its scene file did not load, and nothing is added then.
    bool buildPlain();
    // The plain dialog shown again, unless it was never built or is gone; a tiled one
    // that waited is dropped.
    void backToPlain();
    void dropWaiting() { waiting_ = {}; }
    // The tiled dialog from the stored exit text ("rulesExitMetaResponce") and tile sheet
    // ("exitImagePath"): built, its tiles painted, and shown at once, or from the next
    // opening on while `open` (the plain one is being answered). Not loaded: the plain
    // one goes on.
    Tiled buildTiled(bool open);

    // Before an opening: a tiled dialog that waited takes over, and a tiled dialog picks
    // its row of tiles (one lrand48 draw).
    void prepareOpening();
    void playOpen();   // "exitIn"
    void playClose();  // "exitOut"
    // The tests of the table above for a touch in design points; `close` is the owner's.
    void answer(eng::Vec2 touch, const std::function<void()>& close) const;

    bool isBuilt() const { return root_ != nullptr; }
    bool hasTiles() const { return tile0_ && tile1_; }
    int tileRow() const { return tileRow_; }
    eng::Node* root() const { return root_; }
    eng::Node* text() const { return text_; }
    const std::array<std::string, 4>& appIds() const { return appIds_; }

  private:
    [[nodiscard]] DialogFile build(const char* file);
    // Makes `dialog` the one shown; the one it takes over from goes.
    void adopt(const DialogFile& dialog);
    void paintTiles(const DialogFile& tiled, const std::string& sheet) const;

    eng::Node* owner_;
    Options options_;
    DialogFile plain_;    // the plain dialog while it is in the owner
    DialogFile waiting_;  // the tiled dialog that arrived while the plain one was open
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
};
