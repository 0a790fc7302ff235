// Progress bar: its state and the drawing of the left part of its picture.
#include "engine/core/progress_bar.h"

#include <algorithm>

#include "engine/core/sprite.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

ProgressBar::ProgressBar() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<ProgressBar> ProgressBar::create() {
    return std::make_shared<ProgressBar>();
}

std::shared_ptr<ProgressBar> ProgressBar::create(const std::string& imagePath) {
    return create(Sprite::create(imagePath));
}

std::shared_ptr<ProgressBar> ProgressBar::create(std::shared_ptr<Sprite> sprite) {
    auto bar = create();
    bar->setSprite(std::move(sprite));
    return bar;
}

void ProgressBar::setPercentage(float percent) {
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressBar::setSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    setContentSize(sprite_ ? sprite_->contentSize() : Size{});
}

void ProgressBar::draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const {
    if (!sprite_ || !sprite_->texture() || percentage_ <= 0) return;
    const Size size = contentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The picture is stretched over the content size like a sprite's; the bar shows
    // its left `percentage` of it, cut in texture space and in node space alike.
    const float k = percentage_ / 100.0f;
    Rect src = sprite_->textureRect();
    src.size.width *= k;
    Rect local{0, 0, size.width * k, size.height};
    renderer.drawQuad(*sprite_->texture(), src, world, local, alpha, tint);
}

}  // namespace eng
