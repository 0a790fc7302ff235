// Font cache over SDL2_ttf.
#include "engine/render/font_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/label.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

// Text drawn lately, by font, text, wrap width and alignment: a scene's labels are the
// same at every set-up, and drawing the text costs more than the rest of a label's
// making. A texture is never changed once made, so one serves every label showing that
// text. Bounded by pixels (emptied when full) and emptied when the fonts close.
constexpr size_t kMostKeptTextPixels = size_t{1} << 19;  // 2 MB
using TextKey = std::tuple<TTF_Font*, std::string, int, int>;

// The state behind the functions of this file. `texts` is keyed by raw font pointers, so it has to
// be emptied whenever fonts close: a font opened later could get the same address and would then
// find another font's pictures.
struct Fonts {
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    // Paths whose failure has been logged, without the size, so one bad file asked for at five
    // sizes logs once.
    std::set<std::string> reported;
    std::map<TextKey, std::shared_ptr<Texture>> texts;
    size_t textPixels = 0;
    bool initTried = false;
    bool initOk = false;

    ~Fonts() { closeAll(); }
    void closeAll() {
        forgetTexts();
        for (auto& [key, font] : open) {
            // A failed open is stored as a null font, which has nothing to close.
            if (font) TTF_CloseFont(font);
        }
        open.clear();
    }
    void forgetTexts() {
        texts.clear();
        textPixels = 0;
    }
    void keepText(TextKey key, const std::shared_ptr<Texture>& texture) {
        const size_t pixels =
            static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height());
        if (pixels > kMostKeptTextPixels) return;
        // Holding 500000 pixels, a new text of 30000 would pass the limit of 524288, so all are
        // let go and the count restarts at 30000. Labels still showing a dropped texture keep it
        // through their own shared_ptr.
        if (textPixels + pixels > kMostKeptTextPixels) forgetTexts();
        texts.emplace(std::move(key), texture);
        textPixels += pixels;
    }
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

bool ensureInit() {
    Fonts& f = fonts();
    if (!f.initTried) {
        // Set before the attempt, so a failed start is logged once and not tried again.
        f.initTried = true;
        f.initOk = TTF_WasInit() || TTF_Init() == 0;
        if (!f.initOk) log("font: SDL_ttf cannot start: %s", TTF_GetError());
    }
    return f.initOk;
}

}  // namespace

TTF_Font* openFont(const std::string& path, float size) {
    if (path.empty() || !ensureInit()) return nullptr;
    // The size is rounded before it becomes part of the key: 17.6 and 18.2 share the font of 18
    // pixels, and 0.3 becomes 1.
    int px = std::max(1, static_cast<int>(std::lround(size)));
    Fonts& f = fonts();
    auto key = std::make_pair(path, px);
    auto it = f.open.find(key);
    if (it != f.open.end()) return it->second;
    std::optional<std::string> full;
    if (!path.empty() && path[0] == '/') {
        full = path;
    } else {
        full = assetPaths().resolve(path);
    }
    TTF_Font* font = full ? TTF_OpenFont(full->c_str(), px) : nullptr;
    if (!font && full && f.reported.insert(path).second) {
        log("font: cannot open %s: %s", full->c_str(), TTF_GetError());
    }
    // A null is stored too, so a missing file is not looked up again until closeAll() empties the
    // map.
    f.open[key] = font;
    return font;
}

int fontLineHeight(TTF_Font* font) {
    return font ? TTF_FontHeight(font) : 0;
}

std::shared_ptr<Texture> rasteriseText(TTF_Font* font, const std::string& text, int wrapWidth,
                                       TextHAlign align) {
    if (!font || text.empty()) return nullptr;
    TextKey key{font, text, wrapWidth, static_cast<int>(align)};
    if (auto it = fonts().texts.find(key); it != fonts().texts.end()) return it->second;
    // The alignment is a setting of the font, which labels of other alignments share, so it is set
    // before each drawing.
    TTF_SetFontWrappedAlign(font, align == TextHAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Color white{255, 255, 255, 255};
    // A negative width would turn into a huge unsigned one; as 0 it breaks lines only at newlines.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                    static_cast<Uint32>(std::max(wrapWidth, 0)));
    if (!s) {
        log("font: cannot draw the text \"%s\": %s", text.c_str(), TTF_GetError());
        return nullptr;
    }
    auto texture = Texture::createFromSurface(s);
    SDL_FreeSurface(s);
    if (texture) fonts().keepText(std::move(key), texture);
    return texture;
}

void closeAllFonts() {
    fonts().closeAll();
}

}  // namespace eng
