// A horizontal bar that grows from its left edge: 0 shows nothing, 100 all of it.
// It draws the left part of its picture (a sprite), which sets its content size.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Sprite;

class ProgressBar : public Node {
  public:
    // No picture yet: nothing is drawn until setSprite.
    [[nodiscard]] static std::shared_ptr<ProgressBar> create();
    // The bar's picture from an image file; a missing file gives an empty bar.
    [[nodiscard]] static std::shared_ptr<ProgressBar> create(const std::string& imagePath);
    [[nodiscard]] static std::shared_ptr<ProgressBar> create(std::shared_ptr<Sprite> sprite);
    ProgressBar();

    float percentage() const { return percentage_; }
    // Clamped to 0..100.
    void setPercentage(float percent);
    // The picture; the bar takes its content size. The sprite is not a child: the bar
    // draws it itself.
    void setSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }

    void draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const override;

  private:
    float percentage_ = 0;
    std::shared_ptr<Sprite> sprite_;
};

}  // namespace eng
