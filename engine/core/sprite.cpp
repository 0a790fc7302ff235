// Sprites: textures, texture rectangles and sheet frames.
#include "engine/core/sprite.h"

#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"

namespace eng {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Sprite> Sprite::create() {
    return std::make_shared<Sprite>();
}

std::shared_ptr<Sprite> Sprite::create(const std::string& imagePath) {
    return createWithTexture(textureCache().load(imagePath));
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWithSpriteFrame(spriteFrameCache().find(frameName));
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    auto sprite = create();
    sprite->setSpriteFrame(std::move(frame));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    auto sprite = create();
    if (texture) {
        // The size is read before the move empties `texture`. It has to be applied here because
        // setTexture leaves the content size alone; a null texture skips all this and leaves the
        // sprite empty.
        Size s = texture->size();
        sprite->setTexture(std::move(texture));
        sprite->setContentSize(s);
    }
    return sprite;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    // Drops the frame, since texture and rectangle no longer come from it; spriteFrame() is null
    // from here on.
    frame_.reset();
    rect_ = texture_ ? Rect(0, 0, texture_->size().width, texture_->size().height) : Rect();
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    frame_.reset();
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame) {
        texture_.reset();
        frame_.reset();
        rect_ = Rect();
        setContentSize({});
        return;
    }
    // Texture and rectangle are copied out before the frame pointer is moved away. Drawing uses
    // these copies, not the frame.
    texture_ = frame->texture();
    rect_ = frame->rect();
    frame_ = std::move(frame);
    setContentSize(rect_.size);
}

bool Sprite::isFrameDisplayed(const SpriteFrame& frame) const {
    // Compares what is shown rather than frame_, so it also holds when the same texture and
    // rectangle were set without a frame.
    return texture_ == frame.texture() && rect_ == frame.rect();
}

void Sprite::draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const {
    if (!texture_ || alpha <= 0) return;
    Size s = contentSize();
    if (s.width <= 0 || s.height <= 0 || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    Rect src = rect_;
    // A negative extent walks the texture backwards: the mirror image.
    if (flipX_) src = Rect(src.maxX(), src.minY(), -src.size.width, src.size.height);
    // Starts from the result of the X flip, so both flips combine. A rectangle at y 10 with height
    // 20 becomes y 30 with height -20.
    if (flipY_) src = Rect(src.minX(), src.maxY(), src.size.width, -src.size.height);
    renderer.drawQuad(*texture_, src, world, Rect(0, 0, s.width, s.height), alpha, tint);
}

}  // namespace eng
