// Pictures on the GPU: each uploaded once, as the renderer's premultiplied ARGB
// words, into a shared page (an atlas) when it is small enough, else into a texture
// of its own; dropped when the texture is destroyed (the texture cache letting it
// go). Sharing pages is what lets a frame of a few dozen pictures draw in a handful
// of calls: quads of different pictures on one page need no texture switch between
// them, so draw order never splits a batch.
//
// Pages are filled in shelves and never repacked while in use: a page whose
// pictures are all gone is emptied; when the page budget is spent and less than half
// of it is alive, everything is dropped at the next frame and uploaded again as it is
// drawn (pictures keep their pixels in memory).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture;

// A new w x h RGBA texture, filtered bilinearly, clamped at its edges; `pixels` may be
// null (undefined content).
GLuint makeTexture(int w, int h, const void* pixels);

// Where a picture's texel (x, y) lies: texture texel (x0 + x * sx, y0 + y * sy).
struct AtlasPlace {
    GLuint texture = 0;
    int textureW = 0, textureH = 0;
    float x0 = 0, y0 = 0;
    float sx = 1, sy = 1;  // below 1 for a picture larger than the GPU takes, shrunk to fit
};

class GlesAtlas {
  public:
    // `maxTextureSide` is the GPU's limit; pages are at most kPageSide.
    explicit GlesAtlas(int maxTextureSide);
    ~GlesAtlas();  // needs the context current
    GlesAtlas(const GlesAtlas&) = delete;
    GlesAtlas& operator=(const GlesAtlas&) = delete;

    static constexpr int kPageSide = 2048;  // pixels
    static constexpr int kMostPages = 4;
    // Pictures up to this many pixels a side share pages; larger ones get their own.
    static constexpr int kSharedSide = 1024;

    // The picture's place, uploaded first when it has none; null when it cannot be
    // uploaded (failure() then says which upload failed).
    const AtlasPlace* place(const Texture& texture);
    const std::string& failure() const { return failure_; }
    // A texture was destroyed: its place is freed at the next frame's start (quads
    // of the frame under way may still use it).
    void forget(uint64_t id) {
        if (entries_.count(id)) gone_.push_back(id);
    }
    // Frees what was forgotten; drops everything when the pages are spent and mostly dead.
    void beginFrame();
    void clear();
    // The context went away with every texture: forgets them without a GL call.
    void abandon();
    // Pictures uploaded since the last call.
    int takeUploads();

  private:
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        GLuint texture = 0;
        std::vector<Shelf> shelves;
        int used = 0;      // rows taken by shelves from the top
        int alive = 0;     // pictures on it
        int64_t area = 0;  // their pixels
    };
    struct Entry {
        AtlasPlace place;
        int page = -1;  // -1: a texture of its own
        int64_t area = 0;
    };
    bool allocate(int w, int h, int& page, int& x, int& y);
    bool upload(const Texture& texture, Entry& e);

    int side_;
    std::vector<Page> pages_;
    std::unordered_map<uint64_t, Entry> entries_;
    std::vector<uint64_t> gone_;
    std::vector<uint32_t> shrunk_;  // a picture halved to fit, while uploaded
    uint64_t lastId_ = 0;
    const AtlasPlace* lastPlace_ = nullptr;
    int uploads_ = 0;
    std::string failure_;
};

}  // namespace eng
