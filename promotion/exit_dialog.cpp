// The exit dialog shared by the scenes' exit layer and the main menu's panel.
#include "promotion/exit_dialog.h"

#include <cstdlib>

#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "promotion/promotion_pictures.h"
#include "promotion/promotion_text.h"
#include "promotion/store_link.h"

namespace {

constexpr const char* kPlainDialog = "exitMenu.csb";
constexpr const char* kTiledDialog = "exitMenuPort.csb";
constexpr const char* kOpenAnimation = "exitIn";
constexpr const char* kCloseAnimation = "exitOut";
constexpr const char* kNull = "NULL";  // stored value meaning "nothing stored yet"
constexpr eng::Vec2 kCentre{320, 480};
constexpr float kGlobalZ = 20;
constexpr float kTileSide = 200;  // points, one tile of the 400 x 400 sheet
constexpr int kExitStatus = 0;

}  // namespace

// Plain and tiled dialogs share the centre and z-order given here, so one can replace the other in
// place.
DialogFile ExitDialog::build(const char* file) {
    return addDialogFile(owner_, file, kCentre, kGlobalZ, options_.who,
                         "the back key shows nothing");
}

const std::vector<std::string>& ExitDialog::plainPictures() {
    return eng::sceneFilePictures(kPlainDialog);
}

// On failure plain_ keeps a null root, which backToPlain checks before using it.
bool ExitDialog::buildPlain() {
    plain_ = build(kPlainDialog);
    if (!plain_.root) return false;
    adopt(plain_);
    return true;
}

// Once adopt has replaced the plain dialog, plain_ is empty, so this leaves the shown dialog alone
// and only clears waiting_.
void ExitDialog::backToPlain() {
    if (plain_.root) adopt(plain_);
    waiting_ = {};
}

ExitDialog::Tiled ExitDialog::buildTiled(bool open) {
    // From here the tiled root is already a child of the owner, held at frame 0; the rest decides
    // whether it becomes the one shown.
    const DialogFile tiled = build(kTiledDialog);
    if (!tiled.root) return Tiled::NotLoaded;
    // The stored text, not the server's answer: it is the one whose sheet was downloaded.
    std::string why;
    if (auto links =
            parseExitText(eng::settings().getString("rulesExitMetaResponce", kNull), &why)) {
        // Replaced only when the text parses; otherwise the ids from an earlier parse stay.
        appIds_ = links->appIds;
    } else {
        eng::log("%s: stored exit text not used: %s", options_.who, why.c_str());
    }
    const std::string sheet = eng::settings().getString("exitImagePath", kNull);
    // A missing key reads as kNull too, so "never stored" and a stored "NULL" take the same path.
    if (sheet == kNull && options_.nullSheet == NullSheet::KeepPlain) {
        return Tiled::KeptPlain;  // it stays in the owner, hidden at frame 0
    }
    // Works on the new dialog's own nodes, because tile0_ and tile1_ still belong to the dialog
    // being shown.
    paintTiles(tiled, sheet);
    // An open plain dialog stays what the player is answering.
    if (open) {
        waiting_ = tiled;
        return Tiled::Waiting;
    }
    adopt(tiled);
    return Tiled::Shown;
}

void ExitDialog::paintTiles(const DialogFile& tiled, const std::string& sheet) const {
    // Without a texture the tiles keep what the scene file gave them, and the dialog is still
    // used.
    auto texture = eng::textureCache().load(sheet, useOf(kExitTileSheet));
    if (!texture) {
        eng::log("%s: tile sheet %s cannot be shown", options_.who, sheet.c_str());
        return;
    }
    if (!tiled.text) return;
    for (const char* name : {"exitAd_0", "exitAd_1"}) {
        if (auto* tile = dynamic_cast<eng::Sprite*>(tiled.text->getChildByName(name)))
            tile->setTexture(texture);
    }
}

// Button pointers are looked up again on each takeover, since the old ones point into the tree
// that is removed here.
void ExitDialog::adopt(const DialogFile& dialog) {
    // One "yes" and one "no" in the owner at a time.
    if (root_ && root_ != dialog.root) {
        // Forgotten before removal, so backToPlain cannot adopt a node that has left the owner.
        // The argument is never the record cleared, as its root differs from root_.
        if (root_ == plain_.root) plain_ = {};
        root_->removeFromParent();
    }
    root_ = dialog.root;
    timeline_ = dialog.timeline;
    text_ = dialog.text;
    // Cleared before the text_ check, so a dialog without "text" keeps no pointers into the
    // previous one.
    yes_ = no_ = rateUs_ = nullptr;
    tile0_ = tile1_ = nullptr;
    if (!text_) return;
    yes_ = text_->getChildByName("yes");
    no_ = text_->getChildByName("no");
    rateUs_ = text_->getChildByName("rateus");
    tile0_ = dynamic_cast<eng::Sprite*>(text_->getChildByName("exitAd_0"));
    tile1_ = dynamic_cast<eng::Sprite*>(text_->getChildByName("exitAd_1"));
}

void ExitDialog::prepareOpening() {
    // The takeover comes before the tile check, which must see the new dialog's tiles.
    if (waiting_.root) {
        adopt(waiting_);
        waiting_ = {};
    }
    if (!hasTiles()) return;
    // Row 1, for example, gives y = 200, so the tiles show the sheet's lower half: x 0 to 200 and
    // 200 to 400. The row is kept because answer derives the app index from it.
    tileRow_ = static_cast<int>(lrand48() % 2);
    const float y = kTileSide * static_cast<float>(tileRow_);
    tile0_->setTextureRect({0, y, kTileSide, kTileSide});
    tile1_->setTextureRect({kTileSide, y, kTileSide, kTileSide});
}

void ExitDialog::playOpen() {
    if (timeline_) timeline_->play(kOpenAnimation, false);
}

void ExitDialog::playClose() {
    if (timeline_) timeline_->play(kCloseAnimation, false);
}

void ExitDialog::answer(eng::Vec2 touch, const std::function<void()>& close) const {
    if (!text_) return;
    // The buttons are children of text_, so the touch is converted to its space before being
    // compared with their boxes.
    const eng::Vec2 p = text_->convertToNodeSpace(touch);
    // A button the current dialog lacks is null and never matches.
    auto inside = [p](const eng::Node* n) { return n && n->boundingBox().contains(p); };
    if (inside(no_)) close();
    if (inside(rateUs_)) {
        close();
        openStorePage(kOwnPackageId);
    }
    // Row 0 shows apps 0 and 1, row 1 apps 2 and 3.
    if (inside(tile0_)) {
        close();
        openStorePage(appIds_[static_cast<size_t>(2 * tileRow_)]);
    }
    if (inside(tile1_)) {
        close();
        // Row 1 gives index 3, the last of the four ids.
        openStorePage(appIds_[static_cast<size_t>(1 + 2 * tileRow_)]);
    }
    if (inside(yes_)) eng::director().end(kExitStatus);
}
