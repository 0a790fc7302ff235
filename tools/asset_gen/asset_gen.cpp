// asset_gen: writes the placeholder pictures (PNG) and sounds (WAV) that the asset
// manifests list, so the repository holds no binary art. Surfaces only: no window,
// no video driver. A file newer than both its manifest and this program is left alone.
//
// In this file, in order:
//   (top)              the entry types and the usage text
//   small helpers      colours, safe paths, numbered texts, hues
//   drawing            shapes, labels and cells of a picture; PNG and WAV writing
//   manifest reading   the manifests' entries, file times, arguments, and main
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <jansson.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns JSON manifests into PNG pictures drawn on in-memory SDL surfaces and WAV files computed
// from sine waves. main fills Options, then one Generator walks the manifests in order: the read
// functions turn an entry into an ImageEntry or SoundEntry, and produce picks the folder, refuses
// a path already claimed, skips fresh targets and otherwise calls writeImage or writeSound. Errors
// travel as a false return with a text in err, and Generator::fail counts and prints them, so a
// bad entry does not stop the others. The open font ties the order down: TTF_Init before the
// Generator's work, TTF_Quit after its destruction.
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Also keeps the pixel arithmetic inside int: 8192 rows of 8192 pixels at 4 bytes each come to
// 268,435,456 bytes.
constexpr int kMaxSide = 8192;             // pixels; anything larger is a typo in a manifest
constexpr float kOutlineWidth = 2.0f;      // pixels, inside the shape's edge
constexpr float kOutlineDarken = 0.55f;    // outline colour = fill colour times this
constexpr float kLabelWidthShare = 0.86f;  // of the image width the label may use
constexpr float kLabelHeightShare = 0.5f;  // of the image height the label's line may use
// Floor of drawLabel's search. A label too wide even at this size is still drawn, and the blit
// clips what sticks out.
constexpr int kMinLabelPt = 6;
constexpr int kSampleRate = 22050;         // Hz, mono, 16-bit: SDL_mixer converts on load
constexpr double kEdgeFadeSeconds = 0.01;  // fade in and out so effects do not click
// Bounds the WAV size as well: 120 s * 22050 frames * 2 bytes is 5,292,000 bytes, far below what
// the 32-bit size fields hold.
constexpr double kMaxSoundSeconds = 120.0;
constexpr int kMaxCount = 1000;  // images one "count" entry may stand for

const char* kUsage =
    "usage: asset_gen --out DIR [--dest NAME=DIR]... [--font FILE] [--force] [--quiet]\n"
    "                 MANIFEST.json...\n"
    "\n"
    "Writes the placeholder images (PNG) and sounds (WAV data, whatever the file's\n"
    "extension) that the manifests list.\n"
    "\n"
    "  --out DIR         folder for entries without an \"out\" name (the asset root)\n"
    "  --dest NAME=DIR   folder for entries whose \"out\" is NAME (e.g. promo=DIR)\n"
    "  --font FILE       TrueType font for labels (default "
    "/usr/share/fonts/truetype/"
    "dejavu/DejaVuSans-Bold.ttf)\n"
    "  --force           rewrite every file, even those that are up to date\n"
    "  --quiet           print only errors and the summary\n"
    "  --help            this text\n"
    "\n"
    "A file is rewritten only when it is older than its manifest or than asset_gen.\n"
    "Manifest format: assets/FORMATS.md, section \"Asset manifests\". An image entry may\n"
    "also hold \"tiles\": {\"columns\": C, \"rows\": R, \"cells\": [...]}: a grid of\n"
    "cells over the background, in reading order, each with its own \"color\", \"shape\",\n"
    "\"label\", \"labelColor\", \"outline\" and \"soft\"; C and R divide the size evenly.\n"
    "An image entry with \"count\": N stands for N images n = 0..N-1: \"{n}\" in its path\n"
    "and label becomes n, and the colour's hue turns by \"hueStep\" degrees per n\n"
    "(default 360 / N), so the set looks different item by item.\n"
    "Exit status: 0 all written or up to date, 1 an entry or manifest failed, 2 bad usage.\n";

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

enum class Shape { Rect, RoundRect, Circle, Ellipse };

// Describes a whole image and also one tile of it. In a tile, path and out stay empty, the size
// comes from the parent's grid, and cells stays empty because readTiles reads only the look of a
// cell.
struct ImageEntry {
    std::string path;
    std::string out;
    int width = 0, height = 0;
    Rgba color;
    Shape shape = Shape::Rect;
    std::string label;
    // Without a value drawLabel picks near-black or white by the brightness of the fill colour.
    std::optional<Rgba> labelColor;
    // A wish only: fillShape leaves the outline out for soft shapes and for very small ones.
    bool outline = true;
    bool soft = false;
    int border = 0;  // pixels: only this band inside the shape's edge is drawn; 0 = filled
    // "tiles": a grid of cells drawn over the background, in reading order (left to
    // right, then top to bottom); each cell is a small image of its own.
    int columns = 0, rows = 0;
    // A vector of the type still being defined is allowed since C++17, as long as the type is
    // complete before the vector's members are used.
    std::vector<ImageEntry> cells;
};

// After readSound succeeds, tones holds at least one frequency; writeSound divides by their number
// and relies on that.
struct SoundEntry {
    std::string path;
    std::string out;
    std::vector<double> tones;  // Hz; several make a chord
    double seconds = 0.2;
    double volume = 0.5;  // peak amplitude 0..1
    bool loop = false;    // whole cycles, no fades: plays seamlessly when looped
};

struct Options {
    std::string outDir;
    std::map<std::string, std::string> dests;
    std::string font = kDefaultFont;
    bool force = false;
    bool quiet = false;
    std::vector<std::string> manifests;
};

// written and upToDate count files, so an image entry with "count" adds one per image. failed also
// counts manifests that could not be loaded and entries that could not be read.
struct Counts {
    int written = 0, upToDate = 0, failed = 0;
};

// ---- small helpers ---------------------------------------------------------

bool parseHexColor(const std::string& s, Rgba& out) {
    // Seven characters hold three components and nine hold four; with seven, the alpha preset of
    // 255 below stays.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Takes two digits per round: "#3366cc" gives "33", "66" and "cc", so 51, 102 and 204, which
    // become 0.2, 0.4 and 0.8.
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        char* end = nullptr;
        std::string part = s.substr(1 + 2 * i, 2);
        v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
        // strtoul stops at the first character that is no hex digit, so a part such as "4g" leaves
        // end before its terminator and is refused.
        if (!end || *end) return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

// "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with 0..255 components.
bool parseColor(json_t* j, Rgba& out, std::string& err) {
    if (json_is_string(j)) {
        if (parseHexColor(json_string_value(j), out)) return true;
        err = std::string("colour \"") + json_string_value(j) + "\" is not #rrggbb or #rrggbbaa";
        return false;
    }
    if (json_is_array(j) && (json_array_size(j) == 3 || json_array_size(j) == 4)) {
        // The fourth value is the alpha of a three-component list: opaque.
        float c[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < json_array_size(j); ++i) {
            json_t* n = json_array_get(j, i);
            if (!json_is_number(n) || json_number_value(n) < 0 || json_number_value(n) > 255) {
                err = "colour components must be numbers 0..255";
                return false;
            }
            c[i] = static_cast<float>(json_number_value(n));
        }
        out = {c[0] / 255, c[1] / 255, c[2] / 255, c[3] / 255};
        return true;
    }
    err = "colour must be \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]";
    return false;
}

// Manifest paths stay inside their output folder: relative, no "..".
bool safeRelativePath(const std::string& p) {
    if (p.empty()) return false;
    fs::path path(p);
    if (path.is_absolute() || path.has_root_name()) return false;
    // Compares whole path components, so "a/../b.png" is refused while "a..b.png" passes.
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    // A path ending in a slash names a folder, not a file to write.
    return path.has_filename();
}

// A value of another type counts as missing: "label": 5 gives the fallback. For "path" the
// fallback is empty, which safeRelativePath then refuses.
std::string optString(json_t* obj, const char* key, const std::string& fallback) {
    json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? json_string_value(v) : fallback;
}

// Every "{n}" in `text` replaced by n in decimal.
std::string withNumber(std::string text, int n) {
    const std::string key = "{n}", value = std::to_string(n);
    // The search resumes behind the digits just inserted. With n = 12, "card{n}_{n}.png" becomes
    // "card12_12.png".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        text.replace(at, key.size(), value);
        at += value.size();
    }
    return text;
}

// The colour with its hue turned by `degrees` (saturation, value and alpha kept).
Rgba turnHue(Rgba c, float degrees) {
    // Goes to hue and chroma and back. (0.8, 0.4, 0.2) has chroma 0.6 and hue 20; turned by 120 it
    // has hue 140, so sector 2 with x = 0.2, giving g = 0.6 and b = 0.2. Adding the minimum 0.2
    // back yields (0.2, 0.8, 0.4).
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float chroma = mx - mn;
    if (chroma <= 0) return c;  // a grey has no hue to turn
    float h;
    if (mx == c.r) {
        // Runs from -1 to 1 when red is largest: negative where blue exceeds green, which the wrap
        // below turns into hues under 360.
        h = std::fmod((c.g - c.b) / chroma, 6.0f);
    } else if (mx == c.g) {
        h = (c.b - c.r) / chroma + 2.0f;
    } else {
        h = (c.r - c.g) / chroma + 4.0f;
    }
    h = std::fmod(h * 60.0f + degrees, 360.0f);
    // fmod keeps the sign of its first argument, so a negative hue or a negative turn needs this
    // step to land on a valid sector.
    if (h < 0) h += 360.0f;
    float x = chroma * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h / 60.0f)) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        // Sector 5, and also a tiny negative hue that rounds to exactly 360 when wrapped: x is
        // then 0 and the result is plain red, as for hue 0.
        default:
            r = chroma, b = x;
            break;
    }
    return {r + mn, g + mn, b + mn, c.a};
}

// ---- drawing ---------------------------------------------------------------

// Signed distance (pixels) from a point to the shape's edge, negative inside.
// The shape fills the image; px, py are relative to the image's centre.
float shapeDistance(Shape shape, float px, float py, float halfW, float halfH) {
    switch (shape) {
        case Shape::Circle: {
            // The smaller half side is the radius, so in an oblong image the circle sits centred
            // with transparent space beside it.
            float r = std::min(halfW, halfH);
            return std::hypot(px, py) - r;
        }
        case Shape::Ellipse: {
            // Gradient-scaled implicit function: exact on the edge, close enough near it.
            float k0 = std::hypot(px / halfW, py / halfH);
            float k1 = std::hypot(px / (halfW * halfW), py / (halfH * halfH));
            // k1 is zero at the centre, where the division below would be 0 / 0; the depth there
            // is the smaller half axis.
            if (k1 <= 0) return -std::min(halfW, halfH);
            // With half axes 20 and 10, the point (18, 0) has k0 = 0.9 and k1 = 0.045, so the
            // result is 0.9 * -0.1 / 0.045 = -2: two pixels inside.
            return k0 * (k0 - 1.0f) / k1;
        }
        case Shape::Rect:
        case Shape::RoundRect: {
            // The box is shrunk by the radius and the radius is taken off the distance at the end,
            // which rounds the corners. With halves 50 and 20 the radius is 7; at the corner (50,
            // 20) both q values are 7, so the distance is 9.9 - 7 = 2.9, outside the shape.
            float radius = shape == Shape::RoundRect ? std::min(halfW, halfH) * 0.35f : 0.0f;
            float qx = std::fabs(px) - (halfW - radius);
            float qy = std::fabs(py) - (halfH - radius);
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            // Counts only when the point lies within the shrunk box on both axes; otherwise it is
            // 0 and outside carries the distance.
            float inside = std::min(std::max(qx, qy), 0.0f);
            return outside + inside - radius;
        }
    }
    return 0;
}

// Sets every pixel of the e.width by e.height area rather than blending into it, so the surface
// needs no clearing first. The surface must have at least that size and the RGBA32 format, since
// the bytes are stored directly.
void fillShape(SDL_Surface* s, const ImageEntry& e) {
    const float halfW = e.width * 0.5f, halfH = e.height * 0.5f;
    // The depth of the centre for each of the shapes, so the soft fade reaches full opacity
    // exactly there.
    const float depthScale = std::min(halfW, halfH);
    const Rgba dark = {e.color.r * kOutlineDarken, e.color.g * kOutlineDarken,
                       e.color.b * kOutlineDarken, e.color.a};
    // Both sides must exceed 8 pixels, or the two edge bands would leave hardly any fill colour
    // between them.
    const bool outline =
        e.outline && !e.soft && e.width > 4 * kOutlineWidth && e.height > 4 * kOutlineWidth;
    for (int y = 0; y < e.height; ++y) {
        // Rows are found through pitch, in bytes, because SDL may pad a row beyond width * 4.
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < e.width; ++x) {
            // Adding 0.5 samples the middle of the pixel. In an image 4 wide, x = 0 and x = 3 give
            // -1.5 and 1.5, so both sides come out alike.
            float d = shapeDistance(e.shape, x + 0.5f - halfW, y + 0.5f - halfH, halfW, halfH);
            // Smooths the edge over one pixel: full at d = -0.5, half at d = 0, nothing from d =
            // 0.5 on.
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            Rgba c = e.color;
            if (outline) {
                // Blends towards the dark colour over one pixel at the inner side of the outline:
                // 0 at d = -2.5, 0.5 at d = -2 and 1 from d = -1.5 outwards.
                float t = std::clamp(d + kOutlineWidth + 0.5f, 0.0f, 1.0f);
                c.r += (dark.r - c.r) * t;
                c.g += (dark.g - c.g) * t;
                c.b += (dark.b - c.b) * t;
            }
            float alpha = c.a * coverage;
            // With a border of 3, a pixel at d = -1 keeps its alpha, one at d = -3 keeps half, and
            // one at d = -3.5 or deeper becomes transparent.
            if (e.border > 0) {
                // Deeper inside than the band: transparent (a picture frame, a ring).
                alpha *= std::clamp(d + static_cast<float>(e.border) + 0.5f, 0.0f, 1.0f);
            }
            if (e.soft) {
                // Opaque at the centre, fading smoothly to nothing at the edge.
                float depth = std::clamp(-d / depthScale, 0.0f, 1.0f);
                // The smoothstep curve, flat at both ends so that neither the centre nor the edge
                // shows a visible ring: depth 0.25 gives about 0.16 and depth 0.5 gives 0.5.
                alpha *= depth * depth * (3.0f - 2.0f * depth);
            }
            uint8_t* p = row + x * 4;  // RGBA32: bytes R, G, B, A in memory
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            // The edge is carried by alpha alone. The colour bytes stay unscaled, as straight
            // alpha demands; scaling them too would leave dark fringes when the picture is
            // blended.
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
        }
    }
}

// Holds the one font that all labels share. Its point size is whatever the last label set, so a
// user must set the size before measuring or rendering. A failed opening is remembered and not
// tried again.
class LabelFont {
  public:
    explicit LabelFont(std::string path) : path_(std::move(path)) {}
    ~LabelFont() {
        if (font_) TTF_CloseFont(font_);
    }
    // A copy would close the same TTF_Font a second time.
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    // Opened on first use, so manifests without labels need no font.
    TTF_Font* get(std::string& err) {
        if (!font_ && !failed_) {
            // The 24 is only a starting size; drawLabel sets its own before using the font.
            font_ = TTF_OpenFont(path_.c_str(), 24);
            if (!font_) {
                failed_ = true;
                error_ = "cannot open label font " + path_ + ": " + TTF_GetError() +
                         " (install fonts-dejavu-core or pass --font)";
            }
        }
        // Set on every failing call, not just the first, so each labelled entry reports why it
        // failed.
        if (!font_) err = error_;
        return font_;
    }

  private:
    std::string path_;
    TTF_Font* font_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

// The label, centred, at the largest point size that fits.
bool drawLabel(SDL_Surface* s, const ImageEntry& e, LabelFont& fonts, std::string& err) {
    // Returns before asking for the font, which keeps a missing font harmless to pictures without
    // text.
    if (e.label.empty()) return true;
    TTF_Font* font = fonts.get(err);
    if (!font) return false;
    // At least 1, because the share of a tiny image truncates to 0.
    const int maxW = std::max(1, static_cast<int>(e.width * kLabelWidthShare));
    const int maxH = std::max(1, static_cast<int>(e.height * kLabelHeightShare));
    // The search runs downwards from the allowed height: an image of 200 by 100 allows 172 by 50
    // pixels, so it starts at 50 points.
    int pt = std::clamp(maxH, kMinLabelPt, 96);
    int w = 0, h = 0;
    for (; pt >= kMinLabelPt; --pt) {
        if (TTF_SetFontSize(font, pt) != 0) break;
        if (TTF_SizeUTF8(font, e.label.c_str(), &w, &h) != 0) break;
        // A font's line height is usually greater than its point size, so half as much again is
        // accepted: with maxH = 50, up to 75 pixels.
        if (w <= maxW && TTF_FontHeight(font) <= maxH + maxH / 2) break;
    }
    // When no size fitted, the loop leaves pt one below the minimum; this brings it back, and the
    // font is set to match before rendering.
    pt = std::max(pt, kMinLabelPt);
    TTF_SetFontSize(font, pt);

    Rgba lc;
    if (e.labelColor) {
        lc = *e.labelColor;
    } else {
        // Weighs the channels by how bright they look. Yellow (1, 1, 0) gives 0.886 and gets dark
        // text; pure blue gives 0.114 and gets white.
        float luma = 0.299f * e.color.r + 0.587f * e.color.g + 0.114f * e.color.b;
        lc = luma > 0.6f ? Rgba{0.1f, 0.1f, 0.1f, 1} : Rgba{1, 1, 1, 1};
    }
    SDL_Color color = {static_cast<Uint8>(lc.r * 255), static_cast<Uint8>(lc.g * 255),
                       static_cast<Uint8>(lc.b * 255), static_cast<Uint8>(lc.a * 255)};
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, e.label.c_str(), color);
    if (!text) {
        err = std::string("cannot render label: ") + TTF_GetError();
        return false;
    }
    // Blending lets the fill show through the transparent parts around the glyphs instead of being
    // overwritten by them.
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
    // The offsets go negative for a label larger than the image, which cuts it evenly on both
    // sides.
    SDL_Rect dst = {(e.width - text->w) / 2, (e.height - text->h) / 2, text->w, text->h};
    int rc = SDL_BlitSurface(text, nullptr, s, &dst);
    // Freed before the result is looked at, so the error path releases it too.
    SDL_FreeSurface(text);
    if (rc != 0) {
        err = std::string("cannot draw label: ") + SDL_GetError();
        return false;
    }
    return true;
}

// The cells of a tiled image, each drawn as an image of the cell's size and laid over
// the background at its place in the grid.
bool drawCells(SDL_Surface* s, const ImageEntry& e, LabelFont& fonts, std::string& err) {
    // There may be fewer cells than places in the grid; the places left over show the background.
    for (size_t i = 0; i < e.cells.size(); ++i) {
        const ImageEntry& cell = e.cells[i];
        // Each cell gets a surface of its own because fillShape overwrites pixels: drawn directly,
        // its transparent corners would punch holes in the background.
        SDL_Surface* c =
            SDL_CreateRGBSurfaceWithFormat(0, cell.width, cell.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!c) {
            err = std::string("cannot create surface: ") + SDL_GetError();
            return false;
        }
        fillShape(c, cell);
        bool ok = drawLabel(c, cell, fonts, err);
        // With 4 columns, cell 5 lands in column 1 of row 1, both counted from 0. readTiles has
        // made sure that columns is at least 1.
        int col = static_cast<int>(i) % e.columns, row = static_cast<int>(i) / e.columns;
        SDL_Rect dst = {col * cell.width, row * cell.height, cell.width, cell.height};
        SDL_SetSurfaceBlendMode(c, SDL_BLENDMODE_BLEND);
        if (ok && SDL_BlitSurface(c, nullptr, s, &dst) != 0) {
            err = std::string("cannot draw tile: ") + SDL_GetError();
            ok = false;
        }
        SDL_FreeSurface(c);
        if (!ok) return false;
    }
    return true;
}

// Writes through a temporary file and a rename, so an interrupted run never leaves
// a half-written file that looks up to date.
std::string tempPathFor(const fs::path& target) {
    // Stays in the target's folder, so the rename does not cross file systems, and holds the
    // process id, so two runs do not share a temporary file. For process 42, "ui/a.png" gives
    // "ui/.a.png.tmp42".
    return (target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                    std::to_string(static_cast<long>(getpid()))))
        .string();
}

// Last step of both writers. The rename replaces an existing target in one step, so a reader sees
// either the old file or the complete new one. The temporary file must be fully written and closed
// before this call.
bool commit(const std::string& tmp, const fs::path& target, std::string& err) {
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        err = "cannot move into place: " + ec.message();
        return false;
    }
    return true;
}

// The target changes only once drawing and saving have both succeeded; until then an earlier
// version of the picture stays as it was.
bool writeImage(const ImageEntry& e, const fs::path& target, LabelFont& fonts, std::string& err) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, e.width, e.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        err = std::string("cannot create surface: ") + SDL_GetError();
        return false;
    }
    fillShape(s, e);
    // Tiles take the place of the label: in an image with cells, its own label is not drawn.
    bool ok = e.cells.empty() ? drawLabel(s, e, fonts, err) : drawCells(s, e, fonts, err);
    std::string tmp = tempPathFor(target);
    if (ok && IMG_SavePNG(s, tmp.c_str()) != 0) {
        err = std::string("cannot write PNG: ") + IMG_GetError();
        ok = false;
        std::error_code ec;
        // Removes what a failed save may have left, since commit will not run to move or delete
        // it.
        fs::remove(tmp, ec);
    }
    SDL_FreeSurface(s);
    return ok && commit(tmp, target, err);
}

// Shifts the value instead of copying its memory, so the lowest byte comes first on any machine.
// 22050 is 0x5622 and is stored in 4 bytes as 22 56 00 00.
void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool writeSound(const SoundEntry& e, const fs::path& target, std::string& err) {
    // 0.2 s gives 4410 frames. The minimum of 1 keeps a sound that rounds to no frames from
    // becoming an empty file.
    const int frames = std::max(1, static_cast<int>(std::lround(e.seconds * kSampleRate)));
    std::vector<double> tones = e.tones;
    // For 0.33 s, 440 Hz would make 145.2 cycles; rounding to 145 plays 439.39 Hz instead. The
    // minimum of one cycle matters for low tones: 1 Hz in 0.2 s would round to none and becomes 5
    // Hz.
    if (e.loop) {
        // Whole cycles in the file, so the loop point joins without a click.
        for (double& f : tones) f = std::max(1.0, std::round(f * e.seconds)) / e.seconds;
    }
    // Normally 220 frames. Shorter sounds fade over half their length, so the two ramps do not
    // overlap; a single frame gives 0, which also skips the division by fade below.
    const int fade =
        e.loop ? 0 : std::min(frames / 2, static_cast<int>(kEdgeFadeSeconds * kSampleRate));
    std::string data;
    data.reserve(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        for (double f : tones) v += std::sin(2.0 * M_PI * f * t);
        // The average, not the sum, so a chord stays within -1..1 just as one tone does.
        v /= static_cast<double>(tones.size());
        double env = 1.0;
        // The smaller ramp wins, so the first and last frames are both silent; with a fade of 220,
        // frame 110 is at half strength.
        if (fade > 0)
            env = std::min(
                {1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
        // The wave, the envelope and the volume each stay within 1 in size, so the product fits a
        // 16-bit sample.
        auto sample = static_cast<int16_t>(std::lround(v * env * e.volume * 32767.0));
        putLe(data, static_cast<uint16_t>(sample), 2);
    }
    std::string wav = "RIFF";
    // Counts the bytes behind this field: 4 for "WAVE", 24 for the fmt chunk with its header, 8
    // for the data chunk's header, and the samples.
    putLe(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    putLe(wav, 16, 4);               // fmt chunk size
    putLe(wav, 1, 2);                // PCM
    putLe(wav, 1, 2);                // mono
    putLe(wav, kSampleRate, 4);      // frames per second
    putLe(wav, kSampleRate * 2, 4);  // bytes per second
    putLe(wav, 2, 2);                // bytes per frame
    putLe(wav, 16, 2);               // bits per sample
    wav += "data";
    putLe(wav, static_cast<uint32_t>(data.size()), 4);
    wav += data;

    std::string tmp = tempPathFor(target);
    {
        // The enclosing block closes the stream before commit renames the file.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(wav.data(), static_cast<std::streamsize>(wav.size()));
        // Output is buffered, so an error such as a full disk may show only when it is flushed;
        // the check must come after this.
        f.flush();
        if (!f) {
            err = "cannot write " + tmp;
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    return commit(tmp, target, err);
}

// ---- manifest reading ------------------------------------------------------

bool readSize(json_t* j, ImageEntry& e, std::string& err) {
    if (!json_is_array(j) || json_array_size(j) != 2 || !json_is_integer(json_array_get(j, 0)) ||
        !json_is_integer(json_array_get(j, 1))) {
        err = "\"size\" must be [width, height] in whole pixels";
        return false;
    }
    e.width = static_cast<int>(json_integer_value(json_array_get(j, 0)));
    e.height = static_cast<int>(json_integer_value(json_array_get(j, 1)));
    if (e.width < 1 || e.height < 1 || e.width > kMaxSide || e.height > kMaxSide) {
        err = "\"size\" must be 1.." + std::to_string(kMaxSide) + " pixels each way";
        return false;
    }
    return true;
}

// Declared ahead because readImage, defined first, calls both.
bool readLook(json_t* j, ImageEntry& e, std::string& err);
bool readTiles(json_t* j, ImageEntry& e, std::string& err);

// What every entry starts with: an object with a safe relative "path" and an
// optional "out" destination.
bool readEntryHead(json_t* j, const char* kind, const std::string& defaultOut, std::string& path,
                   std::string& out, std::string& err) {
    // kind carries its article ("an image", "a sound"), as it opens the message.
    if (!json_is_object(j)) {
        err = std::string(kind) + " entry must be an object";
        return false;
    }
    path = optString(j, "path", "");
    // An entry's own "out" wins over the manifest's default; if both are missing the name is
    // empty, which means the --out folder.
    out = optString(j, "out", defaultOut);
    if (!safeRelativePath(path)) {
        err = "\"path\" must be a relative file path without \"..\"";
        return false;
    }
    return true;
}

bool readImage(json_t* j, const std::string& defaultOut, ImageEntry& e, std::string& err) {
    if (!readEntryHead(j, "an image", defaultOut, e.path, e.out, err)) return false;
    // The size must be read before the tiles, because readTiles divides it by the grid.
    if (!readSize(json_object_get(j, "size"), e, err)) return false;
    if (!readLook(j, e, err)) return false;
    if (json_t* tiles = json_object_get(j, "tiles")) return readTiles(tiles, e, err);
    return true;
}

// Colour, shape, label and edges of an image or of one tile.
bool readLook(json_t* j, ImageEntry& e, std::string& err) {
    // The one part of a look that has no default, so every tile needs its own colour as well.
    json_t* color = json_object_get(j, "color");
    if (!color) {
        err = "\"color\" is missing";
        return false;
    }
    if (!parseColor(color, e.color, err)) return false;
    static const std::map<std::string, Shape> shapes = {{"rect", Shape::Rect},
                                                        {"roundrect", Shape::RoundRect},
                                                        {"circle", Shape::Circle},
                                                        {"ellipse", Shape::Ellipse}};
    std::string shape = optString(j, "shape", "rect");
    auto it = shapes.find(shape);
    if (it == shapes.end()) {
        err = "unknown \"shape\" \"" + shape + "\" (rect, roundrect, circle, ellipse)";
        return false;
    }
    e.shape = it->second;
    e.label = optString(j, "label", "");
    if (json_t* lc = json_object_get(j, "labelColor")) {
        Rgba c;
        if (!parseColor(lc, c, err)) return false;
        e.labelColor = c;
    }
    // Only a JSON true switches this on; any other value present, even 1, switches it off. Without
    // the key the outline stays on.
    if (json_t* o = json_object_get(j, "outline")) e.outline = json_is_true(o);
    if (json_t* s = json_object_get(j, "soft")) e.soft = json_is_true(s);
    if (json_t* b = json_object_get(j, "border")) {
        if (!json_is_integer(b) || json_integer_value(b) < 0 || json_integer_value(b) > kMaxSide) {
            err = "\"border\" must be a whole number of pixels, 0 or more";
            return false;
        }
        e.border = static_cast<int>(json_integer_value(b));
    }
    return true;
}

// "tiles": {"columns": C, "rows": R, "cells": [{look}, ...]}; the image divides evenly.
bool readTiles(json_t* j, ImageEntry& e, std::string& err) {
    json_t* cols = json_object_get(j, "columns");
    json_t* rows = json_object_get(j, "rows");
    json_t* cells = json_object_get(j, "cells");
    // json_object_get returns null for a missing key or when j is no object, and the type tests
    // are false for null, so this one condition covers those cases.
    if (!json_is_object(j) || !json_is_integer(cols) || !json_is_integer(rows) ||
        !json_is_array(cells)) {
        err = "\"tiles\" must be {\"columns\": C, \"rows\": R, \"cells\": [...]}";
        return false;
    }
    e.columns = static_cast<int>(json_integer_value(cols));
    e.rows = static_cast<int>(json_integer_value(rows));
    // 512 by 256 pixels with 4 columns and 2 rows gives cells of 128 by 128; 5 columns are
    // refused, as 2 pixels would be left over.
    if (e.columns < 1 || e.rows < 1 || e.width % e.columns != 0 || e.height % e.rows != 0) {
        err = "\"tiles\": columns and rows must be at least 1 and divide the size evenly";
        return false;
    }
    if (json_array_size(cells) > static_cast<size_t>(e.columns * e.rows)) {
        err = "\"tiles\": more cells than columns times rows";
        return false;
    }
    size_t i;
    json_t* item;
    json_array_foreach(cells, i, item) {
        if (!json_is_object(item)) {
            err = "\"tiles\": cell " + std::to_string(i) + " must be an object";
            return false;
        }
        // A new entry for each cell, so nothing carries over from the cell before or from the
        // background's look.
        ImageEntry cell;
        cell.width = e.width / e.columns;
        cell.height = e.height / e.rows;
        if (!readLook(item, cell, err)) {
            err = "\"tiles\": cell " + std::to_string(i) + ": " + err;
            return false;
        }
        e.cells.push_back(std::move(cell));
    }
    return true;
}

// "count": N (1..kMaxCount) and "hueStep" (degrees, default 360 / N) of a numbered set.
bool readCount(json_t* j, int& count, float& hueStep, std::string& err) {
    json_t* c = json_object_get(j, "count");
    // Without "count" the caller's values stay as they are, and a "hueStep" on its own has no
    // effect.
    if (!c) return true;
    if (!json_is_integer(c) || json_integer_value(c) < 1 || json_integer_value(c) > kMaxCount) {
        err = "\"count\" must be a whole number 1.." + std::to_string(kMaxCount);
        return false;
    }
    count = static_cast<int>(json_integer_value(c));
    // Spreads the set around the colour circle without coming back to the first hue: 12 images
    // stand 30 degrees apart.
    hueStep = 360.0f / static_cast<float>(count);
    if (json_t* h = json_object_get(j, "hueStep")) {
        if (!json_is_number(h)) {
            err = "\"hueStep\" must be a number of degrees";
            return false;
        }
        // Takes any number: 0 gives the whole set one colour, and a negative step turns the other
        // way.
        hueStep = static_cast<float>(json_number_value(h));
    }
    return true;
}

bool readSound(json_t* j, const std::string& defaultOut, SoundEntry& e, std::string& err) {
    if (!readEntryHead(j, "a sound", defaultOut, e.path, e.out, err)) return false;
    // Refused rather than ignored, so that nobody waits for a numbered set of sounds that is never
    // written.
    if (json_object_get(j, "count")) {
        err = "\"count\" is for images only";
        return false;
    }
    json_t* tone = json_object_get(j, "tone");
    if (json_is_number(tone)) {
        e.tones.push_back(json_number_value(tone));
    } else if (json_is_array(tone)) {
        size_t i;
        json_t* t;
        json_array_foreach(tone, i, t) {
            if (json_is_number(t)) e.tones.push_back(json_number_value(t));
        }
    }
    // The loop above skips items that are not numbers, and the length comparison catches that:
    // [440, "x"] leaves one tone for two items.
    if (e.tones.empty() || (json_is_array(tone) && e.tones.size() != json_array_size(tone))) {
        err = "\"tone\" must be a frequency in Hz or a list of them";
        return false;
    }
    for (double f : e.tones) {
        // The upper limit is half the sample rate, here 11025 Hz; sampling a sine above that would
        // yield a different, lower tone.
        if (!(f > 0 && f < kSampleRate / 2.0)) {
            err = "\"tone\" frequencies must lie between 0 and " + std::to_string(kSampleRate / 2) +
                  " Hz";
            return false;
        }
    }
    // Something that is not a number reads as 0, which the range check on seconds then refuses.
    if (json_t* s = json_object_get(j, "seconds")) e.seconds = json_number_value(s);
    if (json_t* v = json_object_get(j, "volume")) e.volume = json_number_value(v);
    if (json_t* l = json_object_get(j, "loop")) e.loop = json_is_true(l);
    if (!(e.seconds > 0 && e.seconds <= kMaxSoundSeconds)) {
        err = "\"seconds\" must lie in (0, " + std::to_string(static_cast<int>(kMaxSoundSeconds)) +
              "]";
        return false;
    }
    if (!(e.volume >= 0 && e.volume <= 1)) {
        err = "\"volume\" must lie in 0..1";
        return false;
    }
    return true;
}

// /proc/self/exe links to the running program, so rebuilding asset_gen makes every older output
// stale, as a change of drawing code should. If the link cannot be read, the empty path makes the
// second call fail and set ec.
fs::file_time_type selfTime() {
    std::error_code ec;
    auto t = fs::last_write_time(fs::read_symlink("/proc/self/exe", ec), ec);
    return ec ? fs::file_time_type::max() : t;  // unknown: treat everything as stale
}

// One object serves the whole run: the claimed paths and the counts span all manifests, while
// stamp_ belongs to the manifest being read.
class Generator {
  public:
    explicit Generator(const Options& opt) : opt_(opt), fonts_(opt.font), self_(selfTime()) {}

    void runManifest(const std::string& manifestPath) {
        json_error_t jerr;
        json_t* root = json_load_file(manifestPath.c_str(), 0, &jerr);
        if (!root) {
            // A file that cannot be opened has no line to report, so the message then stands
            // alone.
            fail(manifestPath, jerr.line > 0
                                   ? "line " + std::to_string(jerr.line) + ": " + jerr.text
                                   : std::string(jerr.text));
            return;
        }
        // Releases the tree on every way out. The items in the loops below are borrowed from it
        // and must not be used after hold is gone.
        std::unique_ptr<json_t, void (*)(json_t*)> hold(root, json_decref);
        if (!json_is_object(root)) {
            fail(manifestPath, "the top level must be an object");
            return;
        }
        std::error_code ec;
        auto manifestTime = fs::last_write_time(manifestPath, ec);
        // The later of the two times, so an output counts as fresh only if it is newer than both.
        stamp_ = std::max(manifestTime, self_);
        const std::string defaultOut = optString(root, "out", "");

        size_t i;
        json_t* item;
        // A manifest without "images" gives a null array, over which the loop runs zero times; the
        // same holds for "sounds".
        json_array_foreach(json_object_get(root, "images"), i, item) {
            ImageEntry e;
            std::string err;
            std::string where = manifestPath + ": images[" + std::to_string(i) + "]";
            int count = 1;
            float hueStep = 0;
            // An entry that cannot be read counts as one failure, however many images it stands
            // for.
            if (!readImage(item, defaultOut, e, err) || !readCount(item, count, hueStep, err)) {
                fail(where, err);
                continue;
            }
            for (int n = 0; n < count; ++n) {
                // Each round starts from the untouched entry, so the "{n}" is still there to
                // replace and the hue turns do not add up.
                ImageEntry one = e;
                // Tests the key, not the number: "count": 1 still turns "{n}" into 0, while an
                // entry without the key keeps "{n}" as it is.
                if (json_object_get(item, "count")) {
                    one.path = withNumber(e.path, n);
                    one.label = withNumber(e.label, n);
                    // Turns only the entry's own colour; the cells of a tiled image keep theirs.
                    one.color = turnHue(e.color, hueStep * static_cast<float>(n));
                }
                // If "count" is 3 but the path lacks "{n}", image 0 claims the file and the other
                // two fail in produce as duplicates.
                produce(where, one.out, one.path, [&](const fs::path& target, std::string& werr) {
                    return writeImage(one, target, fonts_, werr);
                });
            }
        }
        json_array_foreach(json_object_get(root, "sounds"), i, item) {
            SoundEntry e;
            std::string err;
            std::string where = manifestPath + ": sounds[" + std::to_string(i) + "]";
            if (!readSound(item, defaultOut, e, err)) {
                fail(where, err);
                continue;
            }
            produce(where, e.out, e.path, [&](const fs::path& target, std::string& werr) {
                return writeSound(e, target, werr);
            });
        }
    }

    const Counts& counts() const { return counts_; }

  private:
    // The steps shared by pictures and sounds; write is called only when the target has to be
    // made, and gets a target whose folder exists.
    template <typename Write>
    void produce(const std::string& where, const std::string& out, const std::string& path,
                 Write write) {
        std::string dir;
        if (out.empty()) {
            dir = opt_.outDir;
        } else if (auto it = opt_.dests.find(out); it != opt_.dests.end()) {
            dir = it->second;
        } else {
            fail(where, "\"out\" is \"" + out + "\" but no --dest " + out + "=DIR was given");
            return;
        }
        fs::path target = fs::path(dir) / path;
        // Brings different spellings of one file, such as "a/./b.png" and "a/b.png", to the same
        // key. The weak form is needed because the file or its folders may not exist yet.
        std::string key = fs::weakly_canonical(target).string();
        // Comes before the freshness test, so a duplicate is reported even when the file is up to
        // date. Otherwise the second entry would silently overwrite the first or be skipped.
        if (auto [it, fresh] = claimed_.emplace(key, where); !fresh) {
            fail(where, "\"" + path + "\" is also listed at " + it->second);
            return;
        }
        std::error_code ec;
        if (!opt_.force) {
            auto t = fs::last_write_time(target, ec);
            // A missing target sets ec and is written. An equal time counts as stale, because the
            // order of two changes within one clock tick is unknown.
            if (!ec && t > stamp_) {
                ++counts_.upToDate;
                return;
            }
        }
        // Folders that already exist are no error, and the call resets the ec left by a missing
        // target.
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            fail(where,
                 "cannot create folder " + target.parent_path().string() + ": " + ec.message());
            return;
        }
        std::string err;
        if (!write(target, err)) {
            fail(where, target.string() + ": " + err);
            return;
        }
        ++counts_.written;
        if (!opt_.quiet) std::printf("asset_gen: wrote %s\n", target.string().c_str());
    }

    // Prints even with --quiet, and a single call is enough to make the exit status 1.
    void fail(const std::string& where, const std::string& what) {
        ++counts_.failed;
        std::fprintf(stderr, "asset_gen: %s: %s\n", where.c_str(), what.c_str());
    }

    // Only a reference: the Options must outlive the Generator, as they do in main.
    const Options& opt_;
    LabelFont fonts_;
    fs::file_time_type self_;
    // Set by runManifest before its first call of produce, and replaced for each manifest.
    fs::file_time_type stamp_{};
    std::map<std::string, std::string> claimed_;  // output file -> entry that wrote it
    Counts counts_;
};

// Returns 0 to run, or an exit status.
int parseArgs(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on as it takes the value, so the main loop does not read that value as an
        // option. The next argument is taken as it is, even if it starts with a dash.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "asset_gen: %s needs a value\n%s", name, kUsage);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            // Negative means stop without an error; main turns it into exit status 0.
            return -1;
        } else if (a == "--out") {
            const char* v = value("--out");
            if (!v) return 2;
            opt.outDir = v;
        } else if (a == "--dest") {
            const char* v = value("--dest");
            if (!v) return 2;
            std::string s = v;
            auto eq = s.find('=');
            // Splits at the first '=', so the folder may contain more of them: "promo=a=b" sends
            // promo to "a=b". An empty name or folder is refused.
            if (eq == std::string::npos || eq == 0 || eq + 1 == s.size()) {
                std::fprintf(stderr, "asset_gen: --dest wants NAME=DIR, got \"%s\"\n", v);
                return 2;
            }
            // Repeating a NAME replaces its earlier folder.
            opt.dests[s.substr(0, eq)] = s.substr(eq + 1);
        } else if (a == "--font") {
            const char* v = value("--font");
            if (!v) return 2;
            opt.font = v;
        } else if (a == "--force") {
            opt.force = true;
        } else if (a == "--quiet") {
            opt.quiet = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "asset_gen: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            opt.manifests.push_back(a);
        }
    }
    if (opt.outDir.empty()) {
        std::fprintf(stderr, "asset_gen: --out DIR is required\n%s", kUsage);
        return 2;
    }
    if (opt.manifests.empty()) {
        std::fprintf(stderr, "asset_gen: no manifest given\n%s", kUsage);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (int rc = parseArgs(argc, argv, opt); rc != 0) return rc < 0 ? 0 : rc;
    // The only library started explicitly; filling, blitting and saving surfaces need no SDL video
    // subsystem.
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "asset_gen: cannot start SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    Counts counts;
    {
        // Lives in a block of its own so that its destructor closes the font before TTF_Quit;
        // closing it afterwards would be an error.
        Generator gen(opt);
        for (const auto& m : opt.manifests) gen.runManifest(m);
        // Copied out, since counts() returns a reference into the Generator, which ends with the
        // block.
        counts = gen.counts();
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    // The summary is printed even with --quiet.
    std::printf("asset_gen: %d written, %d up to date, %d failed\n", counts.written,
                counts.upToDate, counts.failed);
    return counts.failed ? 1 : 0;
}
