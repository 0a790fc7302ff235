// Text labels: rasterised on change through the font cache, drawn as a tinted
// white texture inside the content box.
#include "engine/core/label.h"

#include <cmath>

#include "engine/render/font_cache.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

Label::Label() {
    // The position places the middle of the box, so a text that grows after a rebuild spreads
    // evenly to both sides of it.
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Label> Label::create(const std::string& text, const std::string& fontPath,
                                     float size) {
    // The fields are written directly because each setter would rebuild; this way the text is
    // rasterised once, with all three values in place.
    auto label = std::make_shared<Label>();
    label->text_ = text;
    label->fontPath_ = fontPath;
    label->size_ = size;
    label->rebuild();
    return label;
}

void Label::setString(const std::string& text) {
    // Equal text keeps the current texture, so setting the same string repeatedly costs only a
    // comparison.
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setHorizontalAlignment(TextHAlign a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    rebuild();  // the lines of a block align among themselves too
}

void Label::setDimensions(Size dims) {
    if (dims == dims_) return;
    dims_ = dims;
    rebuild();
}

void Label::setFontSize(float size) {
    if (size == size_) return;
    size_ = size;
    rebuild();
}

void Label::rebuild() {
    TTF_Font* font = openFont(fontPath_, size_);
    fontOk_ = font != nullptr;
    // The wrap width is a whole number of pixels: 120.6 becomes 121, and a width of zero or less
    // gives 0.
    int wrap = dims_.width > 0 ? static_cast<int>(std::lround(dims_.width)) : 0;
    texture_ = rasteriseText(font, text_, wrap, hAlign_);
    // Without a texture the box is zero wide but keeps the height fontLineHeight reports.
    Size text = texture_ ? texture_->size() : Size{0, static_cast<float>(fontLineHeight(font))};
    // Each axis is chosen separately: dimensions of 200 x 0 around an 80 x 24 texture give a 200 x
    // 24 box.
    setContentSize({dims_.width > 0 ? dims_.width : text.width,
                    dims_.height > 0 ? dims_.height : text.height});
}

void Label::draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const {
    if (!texture_) return;
    const Size box = contentSize();
    const Size ts = texture_->size();
    float x = 0, y = 0;
    switch (hAlign_) {
        case TextHAlign::Left:
            x = 0;
            break;
        case TextHAlign::Center:
            // Rounding keeps the offset whole. Text wider than the box gets a negative one: (100 -
            // 120) / 2 = -10, so it overhangs both sides equally.
            x = std::round((box.width - ts.width) / 2);
            break;
        case TextHAlign::Right:
            x = box.width - ts.width;
            break;
    }
    switch (vAlign_) {
        case TextVAlign::Top:
            // Y grows upwards, so the top edge is the box height less the text height.
            y = box.height - ts.height;
            break;
        case TextVAlign::Center:
            y = std::round((box.height - ts.height) / 2);
            break;
        case TextVAlign::Bottom:
            y = 0;
            break;
    }
    // Multiplying before dividing keeps the precision: 200 * 128 / 255 gives 100, while a tint of
    // 255 leaves the channel unchanged.
    Color3 c{static_cast<uint8_t>(textColor_.r * tint.r / 255),
             static_cast<uint8_t>(textColor_.g * tint.g / 255),
             static_cast<uint8_t>(textColor_.b * tint.b / 255)};
    renderer.drawQuad(*texture_, Rect(0, 0, ts.width, ts.height), world,
                      Rect(x, y, ts.width, ts.height), alpha * textColor_.a / 255.0f, c);
}

}  // namespace eng
