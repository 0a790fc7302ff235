// The picture tour: tiles from the renderer's canvas, the contact sheet composed with
// pixman (scaling) and SDL_ttf (labels), written as a PNG with SDL_image.
#include "host/tour.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <jansson.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/render/font_cache.h"
#include "engine/render/renderer.h"

namespace host {
namespace fs = std::filesystem;
namespace {

// Gathers at most one picture per scene class while frames are drawn, then composes them into a
// labelled grid. sceneEntered starts a wait by setting current_, frameDrawn refreshes last_ during
// that wait and moves it into tiles_ once the time is up, and write adds a picture still pending
// before it lays out the sheet. An empty current_ means no picture is wanted, so a tile is never
// stored twice for one wait.
constexpr const char* kSheetFile = "sheet.png";
constexpr const char* kListFile = "tiles.json";
constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kLabelPoints = 11;
constexpr float kSmallestLabelPoints = 7;
constexpr int kLabelMargin = 4;                // pixels kept free beside a label
constexpr uint32_t kSheetColour = 0xFF202428;  // ARGB
constexpr SDL_Color kLabelColour{235, 235, 235, 255};

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
// pixman_image_unref returns a value, so it needs this void wrapper to match Deleter's function
// parameter.
void unrefImage(pixman_image_t* i) {
    pixman_image_unref(i);
}
using SurfacePtr = std::unique_ptr<SDL_Surface, Deleter<SDL_Surface, SDL_FreeSurface>>;
using ImagePtr = std::unique_ptr<pixman_image_t, Deleter<pixman_image_t, unrefImage>>;

// The tile's picture scaled into the sheet at (x, y).
void drawPicture(const Tour::Tile& tile, SDL_Surface* sheet, int x, int y) {
    // pixman works on the tile's own pixels without copying them, so the tile must outlive src.
    // The source is only read, which is why the const_cast is acceptable.
    ImagePtr src(pixman_image_create_bits(PIXMAN_a8r8g8b8, tile.width, tile.height,
                                          const_cast<uint32_t*>(tile.pixels.data()),
                                          tile.width * 4));
    ImagePtr dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, sheet->w, sheet->h,
                                          static_cast<uint32_t*>(sheet->pixels), sheet->pitch));
    if (!src || !dst) return;
    pixman_transform_t scale;
    // The transform maps sheet pixels back to source pixels, so the factor is source over tile: a
    // canvas 640 wide gives 640 / 160 = 4.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(tile.width) / Tour::kTileW),
                                pixman_double_to_fixed(double(tile.height) / Tour::kTileH));
    pixman_image_set_transform(src.get(), &scale);
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_BEST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, 0, 0, 0, x, y,
                             Tour::kTileW, Tour::kTileH);
}

// The label at the largest size from kLabelPoints down that fits the tile's width.
void drawLabel(const std::string& text, SDL_Surface* sheet, int x, int y) {
    TTF_Font* font = nullptr;
    // Tries 11, 10, 9, 8 and 7 points against 160 - 4 = 156 pixels. If even 7 is too wide, that
    // font is still used and the clip below cuts the text.
    for (float points = kLabelPoints; points >= kSmallestLabelPoints; points -= 1) {
        font = eng::openFont(kLabelFont, points);
        int w = 0, h = 0;
        if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0 ||
            w <= Tour::kTileW - kLabelMargin)
            break;
    }
    if (!font) return;
    SurfacePtr label(TTF_RenderUTF8_Blended(font, text.c_str(), kLabelColour));
    if (!label) return;
    SDL_Rect clip{x, y, Tour::kTileW, Tour::kLabelH};
    // Centres the label in its band; one larger than the band starts at the edge, so its beginning
    // stays readable.
    SDL_Rect at{x + std::max(0, (Tour::kTileW - label->w) / 2),
                y + std::max(0, (Tour::kLabelH - label->h) / 2), 0, 0};
    SDL_SetClipRect(sheet, &clip);
    SDL_BlitSurface(label.get(), nullptr, sheet, &at);
    SDL_SetClipRect(sheet, nullptr);
}

std::string labelOf(size_t index, const Tour::Tile& tile) {
    char text[160];
    std::snprintf(text, sizeof text, "%zu %s %.1fs", index + 1, tile.scene.c_str(), tile.at);
    return text;
}

}  // namespace

Tour::Tour(std::string dir) : dir_(std::move(dir)) {}

void Tour::sceneEntered(const std::string& scene) {
    // The scene being left had not reached its time, so its latest kept frame becomes its tile.
    if (!current_.empty() && !last_.pixels.empty()) tiles_.push_back(std::move(last_));
    last_ = {};
    current_.clear();
    // Searched after the push above, so a scene that directly follows itself is found too.
    bool pictured =
        std::any_of(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.scene == scene; });
    if (pictured) return;
    current_ = scene;
    enteredAt_ = eng::director().time();
}

bool Tour::wantsFrame() const {
    return !current_.empty();
}

void Tour::frameDrawn(const eng::Renderer& renderer) {
    if (current_.empty()) return;
    // The small tolerance lets a frame count as due when rounding puts its time just under the
    // mark.
    const bool due = eng::director().time() + 1e-6 >= enteredAt_ + kTileSeconds;
    // Frames inside a transition are skipped once one is held. The first is taken even then, so a
    // scene left early still has a picture, and a due frame is taken regardless.
    if (!due && eng::director().isInTransition() && !last_.pixels.empty()) return;
    last_.scene = current_;
    last_.at = eng::director().time();
    last_.frame = eng::director().frame();
    last_.width = renderer.canvasWidth();
    last_.height = renderer.canvasHeight();
    const uint32_t* px = renderer.canvasPixels();
    // The canvas is read as rows without padding, width * height words in all.
    last_.pixels.assign(px, px + static_cast<size_t>(last_.width) * last_.height);
    if (due) {
        tiles_.push_back(std::move(last_));
        last_ = {};
        current_.clear();
    }
}

bool Tour::write(std::string& error) {
    if (!current_.empty() && !last_.pixels.empty()) tiles_.push_back(std::move(last_));
    current_.clear();
    last_ = {};
    std::error_code ec;
    fs::create_directories(dir_, ec);

    const int count = static_cast<int>(tiles_.size());
    // 14 tiles give 6 columns and (14 + 5) / 6 = 3 rows; no tiles still give a sheet of one empty
    // cell.
    const int columns = std::max(1, std::min(kColumns, count));
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int w = kGap + columns * (kTileW + kGap);
    const int h = kGap + rows * (kTileH + kLabelH + kGap);
    // This format has the same word layout as pixman's a8r8g8b8, so drawPicture can write straight
    // into the sheet; change both together.
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!sheet) {
        error = std::string("cannot make the contact sheet: ") + SDL_GetError();
        return false;
    }
    SDL_FillRect(sheet.get(), nullptr, kSheetColour);
    json_t* list = json_array();
    for (int i = 0; i < count; ++i) {
        const Tile& t = tiles_[i];
        // Tile 7 falls in column 1, row 1: x = 8 + 168 = 176 and y = 8 + 274 = 282.
        int x = kGap + (i % columns) * (kTileW + kGap);
        int y = kGap + (i / columns) * (kTileH + kLabelH + kGap);
        drawPicture(t, sheet.get(), x, y);
        drawLabel(labelOf(i, t), sheet.get(), x, y + kTileH);
        json_array_append_new(list, json_pack("{s:s,s:f,s:I,s:[i,i,i,i]}", "scene", t.scene.c_str(),
                                              "t", t.at, "frame", static_cast<json_int_t>(t.frame),
                                              "box", x, y, kTileW, kTileH));
    }
    const std::string sheetPath = (fs::path(dir_) / kSheetFile).string();
    const std::string listPath = (fs::path(dir_) / kListFile).string();
    bool ok = IMG_SavePNG(sheet.get(), sheetPath.c_str()) == 0;
    if (!ok) error = "cannot write " + sheetPath + ": " + IMG_GetError();
    // The list is written only after the sheet was saved, so error keeps the first failure.
    if (ok && json_dump_file(list, listPath.c_str(), JSON_INDENT(2) | JSON_PRESERVE_ORDER) != 0) {
        error = "cannot write " + listPath;
        ok = false;
    }
    json_decref(list);
    if (ok) eng::log("tour: %d scenes pictured in %s", count, sheetPath.c_str());
    return ok;
}

}  // namespace host
