// TrueType fonts (SDL2_ttf) opened once per file and size, and text rasterised
// into white textures that the renderer tints with the text colour.
#pragma once

#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class Texture;

enum class TextHAlign;

// A font by asset path (through the asset lookup) or absolute path, at a size in
// points (= pixels at design scale). Null when the file is missing or unreadable,
// logged once per file.
[[nodiscard]] TTF_Font* openFont(const std::string& path, float size);
// The font's line height in pixels.
int fontLineHeight(TTF_Font* font);
// White text at its own alpha; lines break at "\n" and, when wrapWidth > 0, at word
// boundaries past that width. Null for empty text.
[[nodiscard]] std::shared_ptr<Texture> rasteriseText(TTF_Font* font, const std::string& text,
                                                     int wrapWidth, TextHAlign align);
// Closes every font (program end, tests).
void closeAllFonts();

}  // namespace eng
