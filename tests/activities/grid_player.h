// The player's taps on an item grid activity, in design points: a category button,
// an arrow, a thumbnail, a whole pick (the category, the arrows round to the item's
// page, the thumbnail), and the camera button. The activity's root sits at the
// layer's origin and the layer is not squeezed, so layer points are design points.
#pragma once

#include <string>

#include "components/item_grid.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/platform/settings_store.h"
#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "tests/support/activity_fixture.h"
#include "tests/support/platform_test_support.h"

namespace test {

class GridActivityTest : public ActivityTest {
  protected:
    // The centre of `child`'s box, with the box's origin taken through `parent` into
    // the activity root's space (how the grid tests its buttons and thumbnails).
    static eng::Vec2 childCentre(const eng::Node* parent, const eng::Node* child) {
        eng::Rect box = child->boundingBox();
        eng::Vec2 o = parent->nodeToParentTransform().apply(box.origin);
        return {o.x + box.size.width / 2, o.y + box.size.height / 2};
    }
    static eng::Vec2 categoryPoint(const ItemGrid& grid, int c) {
        return childCentre(grid.categoryPanel(), grid.button(c));
    }
    static eng::Vec2 arrowPoint(const ItemGrid& grid, bool up) {
        return childCentre(grid.gridPanel(), up ? grid.upArrow() : grid.downArrow());
    }
    static eng::Vec2 thumbnailPoint(const ItemGrid& grid, int c, int n) {
        return childCentre(grid.gridPanel(),
                           grid.thumbnail(c, n / ItemGrid::kSlots, n % ItemGrid::kSlots));
    }
    // Opens category c, turns up to item n's page and taps its thumbnail.
    void pickItem(const ItemGrid& grid, int c, int n) {
        tap(categoryPoint(grid, c));
        for (int turns = 0; turns < ItemGrid::kPages && grid.currentPage() != n / ItemGrid::kSlots;
             ++turns) {
            tap(arrowPoint(grid, true));
        }
        tap(thumbnailPoint(grid, c, n));
        frames(1);
    }

    // Whether the sprite shows the picture at `path` (one texture per path in the cache).
    // The texture keeps the path it was loaded from, resolved through the asset
    // lookup, so the end of that path names the picture.
    static bool shows(const eng::Sprite* sprite, const std::string& path) {
        if (!sprite || !sprite->texture()) return false;
        const std::string& p = sprite->texture()->path();
        return p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0;
    }
};

}  // namespace test
