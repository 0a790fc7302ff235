// Sprites: a rectangle of a texture drawn over the node's content size. A sprite
// made from a missing image is empty (size 0, draws nothing), never null.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Texture;
class SpriteFrame;

class Sprite : public Node {
  public:
    // An empty sprite (no texture).
    [[nodiscard]] static std::shared_ptr<Sprite> create();
    // An image file through the texture cache; content size = the image's size.
    [[nodiscard]] static std::shared_ptr<Sprite> create(const std::string& imagePath);
    // A frame of a loaded sheet (see SpriteFrameCache); empty when the frame is unknown.
    [[nodiscard]] static std::shared_ptr<Sprite> createWithSpriteFrameName(
        const std::string& frameName);
    [[nodiscard]] static std::shared_ptr<Sprite> createWithSpriteFrame(
        std::shared_ptr<SpriteFrame> frame);
    [[nodiscard]] static std::shared_ptr<Sprite> createWithTexture(
        std::shared_ptr<Texture> texture);
    Sprite();

    // The whole new texture becomes the texture rectangle; the content size is left
    // as it is (the caller sets it when the picture's size changes).
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Texture points, origin at the top left; the content size follows.
    void setTextureRect(Rect rect);
    Rect textureRect() const { return rect_; }
    // Texture and rectangle of the frame; the content size follows. Null empties.
    void setSpriteFrame(std::shared_ptr<SpriteFrame> frame);
    const std::shared_ptr<SpriteFrame>& spriteFrame() const { return frame_; }
    // Whether the shown picture is this frame (same texture and rectangle).
    bool isFrameDisplayed(const SpriteFrame& frame) const;

    // Mirror the picture inside the content box.
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // The texture rectangle is stretched over the content size.
    void draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const override;

  private:
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<SpriteFrame> frame_;
    Rect rect_;
    bool flipX_ = false;
    bool flipY_ = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
