// The item grid: the one-time construction of every thumbnail, the page and category
// flips, and the touch rules.
#include "components/item_grid.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "shell/animations.h"
#include "shell/music.h"

namespace {

// Runs a strip of thumbnails from two values, the current category and page, which decide which
// sprites are visible. The set-up finds panels, arrows and buttons by name and makes the sprites;
// it also clears the targets, so those are set after it. A touch is tried on categories, arrows
// and thumbnails: the first two change category or page and redraw through gridFun, the last gives
// an item number that pick turns into a picture on the target. The node tree owns the nodes, and
// the grid holds bare pointers to them.
constexpr const char* kCategoryPanelName = "grid_left";
constexpr const char* kGridPanelName = "grid_right";
constexpr const char* kUpName = "up";
constexpr const char* kDownName = "down";
constexpr const char* kButtonPrefix = "btn";  // + decimal index
constexpr const char* kPickSound = "selection.mp3";
constexpr const char* kBurstSound = "completion.mp3";
constexpr int kCategoryPanelZ = 2;  // local z-order of "grid_left"
constexpr int kThumbnailZ = 2;      // in the grid panel
constexpr float kLargeThumbnailScale = 1.1f;
// Where the three thumbnails of a page stand, in grid-panel space (points).
constexpr eng::Vec2 kSlotPositions[ItemGrid::kSlots] = {{100, 538}, {100, 381}, {100, 221}};

}  // namespace

// Keeps the addresses of layer and params, not copies, so both must outlive the grid's use; pick
// still reads params long after the set-up.
void ItemGrid::build(Animations& layer, eng::Node* root, const GridParams& params) {
    assert(root && "build the grid after the scene file is loaded");
    layer_ = &layer;
    params_ = &params;
    root_ = root;
    category_ = 0;
    page_ = 0;
    done_.assign(params.categories.size(), false);

    // The paths come first because categoryCount() is their number, and the loops and path helpers
    // below rely on it.
    paths_.clear();
    for (const char* folder : params.categories)
        paths_.push_back(std::string(params.folder) + folder);

    // The category panel and its buttons (Cleaning: two buttons under the root).
    categoryPanel_ = nullptr;
    eng::Node* buttonParent = root;
    if (params.buttonsInPanel) {
        categoryPanel_ = root->getChildByName(kCategoryPanelName);
        if (categoryPanel_) {
            categoryPanel_->setLocalZOrder(kCategoryPanelZ);
            buttonParent = categoryPanel_;
        } else {
            eng::log("item grid: %s has no %s", params.scene, kCategoryPanelName);
        }
    }
    // A button that isn't found stays null in its slot, so the index into buttons_ is still the
    // category number.
    buttons_.assign(paths_.size(), nullptr);
    for (size_t c = 0; c < paths_.size(); ++c) {
        // With firstButton 2, category 1 looks for "btn3".
        std::string name = kButtonPrefix + std::to_string(params.firstButton + static_cast<int>(c));
        buttons_[c] = buttonParent->getChildByName(name);
        if (!buttons_[c]) eng::log("item grid: %s has no %s", params.scene, name.c_str());
    }

    // The grid panel: hidden until a category opens it. Without one the thumbnails
    // still need an owner, so a stand-in takes its place.
    gridPanel_ = root->getChildByName(kGridPanelName);
    if (!gridPanel_) {
        eng::log("item grid: %s has no %s", params.scene, kGridPanelName);
        auto standIn = eng::Node::create();
        // The bare pointer is taken before the move, which leaves standIn empty; the root then
        // keeps the node alive.
        gridPanel_ = standIn.get();
        root->addChild(std::move(standIn));
    }
    gridPanel_->setVisible(false);
    gridPanel_->setLocalZOrder(params.panelZ);
    up_ = gridPanel_->getChildByName(kUpName);
    down_ = gridPanel_->getChildByName(kDownName);

    // Every thumbnail once; from here on only their flags change.
    thumbs_.assign(paths_.size() * kItems, nullptr);
    for (int c = 0; c < categoryCount(); ++c) {
        bool large = std::find(params.largeThumbnails.begin(), params.largeThumbnails.end(), c) !=
                     params.largeThumbnails.end();
        for (int p = 0; p < kPages; ++p) {
            for (int s = 0; s < kSlots; ++s) {
                // Items are numbered through the whole category: page 2, slot 1 is item 2 * 3 + 1
                // = 7, which also names its image file.
                int n = p * kSlots + s;
                auto thumb = eng::Sprite::create(thumbnailPath(c, n));
                thumb->setPosition(kSlotPositions[s]);
                thumb->setTag(n);
                if (large) thumb->setScale(kLargeThumbnailScale);
                // Twelve entries per category in a row: item 7 of category 1 lands at 1 * 12 + 7 =
                // 19. The pointer is stored before the move below empties thumb.
                thumbs_[static_cast<size_t>(c * kItems + n)] = thumb.get();
                gridPanel_->addChild(std::move(thumb), kThumbnailZ);
            }
        }
    }
    targets_.assign(paths_.size(), nullptr);
}

// Categories without a target stay null, and a pick there changes no picture. An index outside the
// categories throws through at().
void ItemGrid::setTarget(int category, eng::Sprite* target) {
    targets_.at(static_cast<size_t>(category)) = target;
}

eng::Sprite* ItemGrid::thumbnail(int category, int page, int slot) const {
    return thumbs_.at(static_cast<size_t>(category * kItems + page * kSlots + slot));
}

std::string ItemGrid::picturePath(int category, int n) const {
    return paths_.at(static_cast<size_t>(category)) + std::to_string(n) + ".png";
}

// Folder "scene_makeup/", category "1-lips/" and item 7 give "scene_makeup/1-lips/small/7.png".
std::string ItemGrid::thumbnailPath(int category, int n) const {
    return paths_.at(static_cast<size_t>(category)) + "small/" + std::to_string(n) + ".png";
}

void ItemGrid::hideAllThumbnails() {
    for (eng::Sprite* t : thumbs_) t->setVisible(false);
}

void ItemGrid::gridFun() {
    hideAllThumbnails();
    for (int s = 0; s < kSlots; ++s) {
        // Once per slot, as the page has always done: a page turn silences the pick's
        // chime and any line still playing.
        Music::stopAllEffect();
        thumbnail(category_, page_, s)->setVisible(true);
    }
}

// Hiding the panel alone wouldn't do: thumbnailAt tests each thumbnail's own flag, so those left
// visible could still be picked. Before the set-up there are no thumbnails and no panel, and the
// call does nothing.
void ItemGrid::gridFunOut() {
    hideAllThumbnails();
    if (gridPanel_) gridPanel_->setVisible(false);
}

int ItemGrid::categoryAt(eng::Vec2 p) const {
    for (int c = 0; c < categoryCount(); ++c) {
        eng::Node* b = buttons_[static_cast<size_t>(c)];
        if (!b) continue;
        // Buttons inside the category panel need their box worked out through it; those directly
        // under the root are tested by their own box.
        eng::Rect box = categoryPanel_ ? layer_->getChildRect(categoryPanel_, b) : b->boundingBox();
        if (box.contains(p)) return c;
    }
    return -1;
}

void ItemGrid::openCategory(int category) {
    category_ = category;  // the page stays
    gridPanel_->setVisible(true);
    gridFun();
    // Played after gridFun, which stops all effects and would cut this sound off.
    Music::playEffect(kPickSound, false);
}

bool ItemGrid::touchCategory(eng::Vec2 p) {
    int c = categoryAt(p);
    if (c < 0) return false;
    openCategory(c);
    layer_->stopSparkle();
    return true;
}

// The arrows answer to their own flag only: a hidden panel does not hide them from
// the finger.
bool ItemGrid::arrowHit(eng::Node* arrow, eng::Vec2 p) const {
    return arrow && arrow->isVisible() && layer_->getChildRect(gridPanel_, arrow).contains(p);
}

bool ItemGrid::touchArrows(eng::Vec2 p) {
    if (arrowHit(up_, p)) {
        // The ring going up: page 3 becomes (3 + 1) % 4 = 0.
        page_ = (page_ + 1) % kPages;
    } else if (arrowHit(down_, p)) {
        // Going down, page 0 becomes 3. The wrap is tested by hand because -1 % 4 is -1 in C++.
        page_ = page_ - 1 == -1 ? kPages - 1 : page_ - 1;
    } else {
        return false;
    }
    gridFun();
    layer_->stopSparkle();
    return true;
}

// Looks through the current category's twelve sprites, though gridFun leaves just one page of
// three visible. Where boxes overlap, the lowest item number wins.
int ItemGrid::thumbnailAt(eng::Vec2 p) const {
    for (int n = 0; n < kItems; ++n) {
        eng::Sprite* t = thumbs_.at(static_cast<size_t>(category_ * kItems + n));
        if (t->isVisible() && layer_->getChildRect(gridPanel_, t).contains(p)) return n;
    }
    return -1;
}

void ItemGrid::pick(int n, eng::MenuItem* camera) {
    Music::playEffect(kPickSound, false);
    layer_->stopSparkle();
    if (params_->burstOnPick) {
        layer_->startExplosion(0);
        Music::playEffect(kBurstSound, false);
    }
    if (camera) camera->setVisible(true);
    // Without a target the sounds, the burst and the camera button have still had their effect;
    // just the picture is left out.
    if (eng::Sprite* target = targets_.at(static_cast<size_t>(category_))) {
        target->setVisible(true);
        layer_->changeTexture(target, picturePath(category_, n));
    }
}

// An index out of range marks nothing but still gets the overall answer, which is true for a grid
// without categories.
bool ItemGrid::markDone(int category) {
    if (category >= 0 && category < static_cast<int>(done_.size())) done_[category] = true;
    return std::all_of(done_.begin(), done_.end(), [](bool d) { return d; });
}

int ItemGrid::touchRules(eng::Vec2 p) {
    // The arrows are tried just when no category button was hit, so one touch can't do both.
    // kTaken is -2, apart from the -1 that means no thumbnail was hit.
    if (touchCategory(p) || touchArrows(p)) return kTaken;
    return thumbnailAt(p);
}

int ItemGrid::pickAndClose(int n, eng::MenuItem* camera) {
    const int c = currentCategory();
    pick(n, camera);
    gridFunOut();
    return c;
}
