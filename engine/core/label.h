// Text labels in a TrueType font (SDL2_ttf). The text is rasterised once per
// change of text, font or size and drawn in the text colour times the node's tint.
// Content size follows the text, or is the fixed dimensions when set; lines break
// at "\n" and, with a fixed width, at that width.
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Texture;

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Node {
  public:
    // Never null: with a missing font the label keeps its text, logs once and draws
    // nothing (content size 0 unless dimensions are set). Size in points.
    [[nodiscard]] static std::shared_ptr<Label> create(const std::string& text,
                                                       const std::string& fontPath, float size);
    Label();

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    void setTextColor(Color4 color) { textColor_ = color; }
    Color4 textColor() const { return textColor_; }
    void setHorizontalAlignment(TextHAlign a);
    TextHAlign horizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlign a) { vAlign_ = a; }
    TextVAlign verticalAlignment() const { return vAlign_; }
    // Width or height 0 = fit the text on that axis.
    void setDimensions(Size dims);
    Size dimensions() const { return dims_; }
    void setFontSize(float size);
    float fontSize() const { return size_; }
    const std::string& fontPath() const { return fontPath_; }
    bool hasFont() const { return fontOk_; }
    // The rasterised text (null for empty text or a missing font); for tests.
    const std::shared_ptr<Texture>& textTexture() const { return texture_; }

    void draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const override;

  private:
    void rebuild();

    std::string text_;
    std::string fontPath_;
    float size_ = 12;
    Color4 textColor_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    Size dims_;
    bool fontOk_ = false;
    std::shared_ptr<Texture> texture_;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace eng
