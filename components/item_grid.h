// The item grid of the dress-up style activities: category buttons, and a strip of
// three thumbnails out of twelve per category, paged in a ring of four. Every
// thumbnail is made once at set-up; paging and switching categories only flip
// visibility flags, so nothing is loaded while the player browses. A pick puts the
// item's full picture on the category's target sprite.
//
// Touch rules, in order (the first hit decides; an activity inserts its own tests
// between them where its parameters say):
//   rule | test (own visibility flag, not the parents')     | effect                    | handler
//   returns
//   -----+--------------------------------------------------+---------------------------+----------------
//   1    | category button c (getChildRect in "grid_left";  | category c, page kept,    | false
//        | Cleaning: the button's own box)                  | panel shown, gridFun,     |
//        |                                                  | "selection.mp3", sparkle  |
//        |                                                  | stops                     |
//   2, 3 | up / down arrow, visible                         | page +1 / -1 in the ring, | false
//        |                                                  | gridFun, sparkle stops    |
//   4    | a visible thumbnail of the current category      | pick of item n            | true
//        | (n rising), or nothing                           |                           | true
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"

class Animations;
namespace eng {
class MenuItem;
class Node;
class Sprite;
}  // namespace eng

// One activity's grid; each grid activity holds its own, with designated initialisers.
struct GridParams {
    const char* scene = "";                 // scene class name, for log lines
    const char* folder = "";                // "scene_makeup/"
    std::vector<const char*> categories{};  // "0-eyeLash/", "1-lips/", ...
    std::vector<int> largeThumbnails{};     // categories whose thumbnails are drawn at 1.1
    bool buttonsInPanel = true;             // btn<i> in "grid_left"; false: under the root
    int firstButton = 0;                    // index of the first category's button
    int panelZ = 2;                         // "grid_right"'s local z-order
    bool burstOnPick = false;               // startExplosion(0) and "completion.mp3"
};

class ItemGrid {
  public:
    static constexpr int kPages = 4;
    static constexpr int kSlots = 3;
    static constexpr int kItems = kPages * kSlots;

    // Construction steps of the set-up, after the scene file is loaded: finds the
    // panels, arrows and buttons under `root`, makes every thumbnail.
    void build(Animations& layer, eng::Node* root, const GridParams& params);
    // The sprite of the character or room that shows category c's pick.
    void setTarget(int category, eng::Sprite* target);

    // Shows the current category's current page, hides every other thumbnail.
    void gridFun();
    // Hides every thumbnail and the grid panel.
    void gridFunOut();

    // Rule 1: a category button under p. Returns true on a hit (the handler then
    // returns false).
    bool touchCategory(eng::Vec2 p);
    // Rule 1 in two halves, for activities that act between them: the first category
    // whose button is under p (or -1), and the opening of category c (current
    // category := c, page kept, panel shown, gridFun, "selection.mp3"; the caller
    // then stops the sparkle).
    int categoryAt(eng::Vec2 p) const;
    void openCategory(int category);
    // Rules 2 and 3: an arrow under p. Returns true on a hit.
    bool touchArrows(eng::Vec2 p);
    // Rule 4: the first visible thumbnail of the current category under p, or -1.
    int thumbnailAt(eng::Vec2 p) const;
    // Rules 1 to 4 in order, for a scene with no test of its own between them: kTaken
    // when a category button or an arrow took the touch (the handler returns false),
    // else the thumbnail under p, or -1.
    static constexpr int kTaken = -2;
    int touchRules(eng::Vec2 p);
    // Pick steps 1 to 4 for item n of the current category: "selection.mp3", sparkle
    // stops, (dress-ups) burst and "completion.mp3", camera shown, target shown with
    // the full picture. The caller makes its reaction and calls gridFunOut.
    void pick(int n, eng::MenuItem* camera);
    // The pick of item n, then gridFunOut; returns the category it was picked in.
    int pickAndClose(int n, eng::MenuItem* camera);

    // Marks category c done (worn, painted, chosen); true when every category is done.
    bool markDone(int category);
    bool isDone(int category) const { return done_.at(category); }

    // Paths: folder + category + n + ".png", and the "small/" thumbnail.
    std::string picturePath(int category, int n) const;
    std::string thumbnailPath(int category, int n) const;

    int currentCategory() const { return category_; }
    // The category the next pick and page turn apply to, set without opening it (a
    // scene's own tool for that category was taken up).
    void setCurrentCategory(int c) {
        if (c >= 0 && c < categoryCount()) category_ = c;
    }
    int currentPage() const { return page_; }
    int categoryCount() const { return static_cast<int>(paths_.size()); }
    eng::Node* gridPanel() const { return gridPanel_; }
    eng::Node* categoryPanel() const { return categoryPanel_; }
    eng::Node* upArrow() const { return up_; }
    eng::Node* downArrow() const { return down_; }
    eng::Node* button(int category) const { return buttons_.at(category); }
    eng::Sprite* thumbnail(int category, int page, int slot) const;
    eng::Sprite* target(int category) const { return targets_.at(category); }

  private:
    void hideAllThumbnails();
    bool arrowHit(eng::Node* arrow, eng::Vec2 p) const;

    Animations* layer_ = nullptr;
    const GridParams* params_ = nullptr;
    eng::Node* root_ = nullptr;
    eng::Node* categoryPanel_ = nullptr;  // "grid_left", null in Cleaning
    eng::Node* gridPanel_ = nullptr;      // "grid_right"
    eng::Node* up_ = nullptr;
    eng::Node* down_ = nullptr;
    std::vector<std::string> paths_;
    std::vector<eng::Node*> buttons_;
    std::vector<eng::Sprite*> thumbs_;  // [category][page][slot], flattened
    std::vector<eng::Sprite*> targets_;
    std::vector<bool> done_;  // per category
    int category_ = 0;
    int page_ = 0;
};
