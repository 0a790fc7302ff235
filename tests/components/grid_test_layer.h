// A test-only scene layer with a four-category item grid and the photo capture, built in
// code: "grid_left" with btn0..btn3, "grid_right" with "up" and "down", a camera
// button in a menu, and a plain coloured background that the tests repaint to tell
// one capture from the next. Its touch handler follows the grid's rules in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "components/item_grid.h"
#include "components/photo_capture.h"
#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/render/texture.h"
#include "shell/load_ad.h"
#include "shell/scene_create.h"
#include "shell/scene_frame.h"

namespace test {

// A grid of four categories over the placeholder pack's makeup pictures; category 2's
// thumbnails are drawn large.
inline const GridParams kFourCategories = {
    .scene = "GridTestLayer",
    .folder = "scene_makeup/",
    .categories = {"0-eyeLash/", "1-lips/", "2-tattos/", "3-eyeMakup/"},
    .largeThumbnails = {2},
};

class GridTestLayer : public loadAd {
  public:
    static constexpr eng::Vec2 kCategoryPanelAt{10, 0};
    static constexpr eng::Vec2 kGridPanelAt{440, 100};
    // Add the panel's own position to get root space: the up arrow stands at (440 + 100, 100 +
    // 660) = (540, 760).
    static constexpr eng::Vec2 kUpAt{100, 660};  // grid-panel space
    static constexpr eng::Vec2 kDownAt{100, 100};
    static constexpr eng::Vec2 kCameraAt{240, 880};

    static std::shared_ptr<eng::Scene> createScene() { return createSceneWith<GridTestLayer>(); }
    static std::shared_ptr<GridTestLayer> create() { return createLayer<GridTestLayer>(); }

    bool init() override {
        if (!loadAd::init()) return false;
        background_ = addSolid(this, {0, 0}, {640, 960}, {200, 0, 0});
        background_->setAnchorPoint({0, 0});

        auto root = eng::Node::create();
        root->setContentSize({640, 960});
        root_ = root.get();
        addChild(std::move(root), 1);

        auto left = eng::Node::create();
        left->setName("grid_left");
        left->setPosition(kCategoryPanelAt);
        for (int c = 0; c < 4; ++c) {
            addSolid(left.get(), {70, 700.0f - 110.0f * static_cast<float>(c)}, {80, 80},
                     {40, 40, 200})
                ->setName("btn" + std::to_string(c));
        }
        root_->addChild(std::move(left));

        auto right = eng::Node::create();
        right->setName("grid_right");
        right->setPosition(kGridPanelAt);
        right->setContentSize({200, 760});
        addSolid(right.get(), kUpAt, {60, 40}, {0, 160, 0})->setName("up");
        addSolid(right.get(), kDownAt, {60, 40}, {0, 160, 0})->setName("down");
        root_->addChild(std::move(right));

        for (int c = 0; c < 4; ++c) {
            auto target = eng::Sprite::create();
            target->setPosition({200, 300.0f + 100.0f * static_cast<float>(c)});
            target->setVisible(false);
            targets_.push_back(target.get());
            root_->addChild(std::move(target));
        }

        grid.build(*this, root_, kFourCategories);
        for (int c = 0; c < grid.categoryCount(); ++c) grid.setTarget(c, targets_[c]);

        auto item = eng::MenuItem::create(eng::Sprite::create("btn-camera.png"),
                                          eng::Sprite::create("btn-camera.png"),
                                          [this](eng::MenuItem* s) { onButton(s); });
        item->setPosition(kCameraAt);
        item->setVisible(false);
        camera = item.get();
        auto m = eng::Menu::create({item});
        m->setPosition(0, 0);
        menu = m.get();
        addChild(std::move(m), 12);

        bigBurst = renderExplosion(this, 13);
        touchSparkle = renderLittleExplosion(this, 13);
        registerSceneTouch(this, {[this](const eng::Touch& t) { return onTouchBegan(t); },
                                  [this](const eng::Touch&) { ++moves; }, [](const eng::Touch&) {},
                                  [](const eng::Touch&) {}});
        return true;
    }
    void onEnterTransitionDidFinish() override {
        loadAd::onEnterTransitionDidFinish();
        enableTouch();
    }

    // The grid's rules 1 to 4; a pick closes the grid as every activity does.
    bool onTouchBegan(const eng::Touch& t) {
        const eng::Vec2 p = convertToNodeSpace(t.location);
        // Before the gate check, so the sparkle appears even while the grid takes no touches.
        startSparkleAt(p);
        if (!touchGate) return true;
        if (grid.touchCategory(p)) return false;
        if (grid.touchArrows(p)) return false;
        // Number 0 is a real thumbnail, so only a negative result means that none was hit.
        if (int n = grid.thumbnailAt(p); n >= 0) {
            grid.pick(n, camera);
            grid.gridFunOut();
            picks.push_back(n);
        }
        return true;
    }
    // The frame's common part first (the layer's actions stop, the click), then the
    // camera branch.
    void onButton(eng::MenuItem* sender) {
        stopAllActions();
        stopAllEffect();
        playEffect("selection.mp3", false);
        // The grid panel stands in both lists, the other nodes in the first only.
        photo.onCameraPressed(
            *this, sender, camera,
            {{menu, grid.gridPanel(), grid.categoryPanel(), bigBurst, touchSparkle},
             {grid.gridPanel()}});
    }

    // Repaints the background, so the next capture differs from the last.
    void paint(eng::Color3 c) { background_->setColor(c); }
    eng::Node* root() const { return root_; }

    ItemGrid grid;
    PhotoCapture photo;
    eng::MenuItem* camera = nullptr;
    eng::Menu* menu = nullptr;
    std::vector<int> picks;
    int moves = 0;

  private:
    // Returns a raw pointer to the new sprite, which the parent owns.
    static eng::Sprite* addSolid(eng::Node* parent, eng::Vec2 at, eng::Size size,
                                 eng::Color3 color) {
        // The texture is white, so the tint alone gives the colour and paint can later replace it
        // completely.
        auto s = eng::Sprite::createWithTexture(eng::Texture::createSolid(
            static_cast<int>(size.width), static_cast<int>(size.height), {255, 255, 255, 255}));
        // The texture size is cut to whole pixels; this keeps the exact size asked for.
        s->setContentSize(size);
        s->setPosition(at);
        s->setColor(color);
        eng::Sprite* raw = s.get();
        parent->addChild(std::move(s));
        return raw;
    }

    // These pointers borrow nodes that the layer's tree owns, so they hold only while the nodes
    // stay in it.
    eng::Node* root_ = nullptr;
    eng::Sprite* background_ = nullptr;
    std::vector<eng::Sprite*> targets_;
};

}  // namespace test
