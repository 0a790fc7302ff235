// Shelf-packed pages of pictures, and pictures of their own.
#include "engine/render/gles/gles_atlas.h"

#include <algorithm>

#include "engine/render/texture.h"

namespace eng {
namespace {

// Gives each picture one place on the GPU and remembers it by texture id. place() looks the id up
// and on a miss calls upload(), which shrinks an oversized picture, then asks allocate() for room
// on a shared page or falls back to a texture of its own. Places of destroyed textures wait in
// gone_ until beginFrame(), which has to run before the frame's first place() because it may free
// or move what earlier frames used.
constexpr int kShelfStep = 8;  // shelf heights are rounded up to this many pixels

// Premultiplied pixels averaged over 2 x 2 blocks (the last odd row or column alone).
void halve(const uint32_t* src, int w, int h, std::vector<uint32_t>& dst, int& dw, int& dh) {
    // Rounded up, so a side never reaches 0: 5 x 3 becomes 3 x 2, its last column and row
    // averaging fewer pixels.
    dw = (w + 1) / 2;
    dh = (h + 1) / 2;
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = 2 * y; yy < std::min(2 * y + 2, h); ++yy) {
                for (int xx = 2 * x; xx < std::min(2 * x + 2, w); ++xx) {
                    uint32_t p = src[static_cast<size_t>(yy) * w + xx];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
                    ++n;
                }
            }
            uint32_t v = 0;
            // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3. The
            // largest, 1020, gives 255, so no channel spills into the next.
            for (int c = 0; c < 4; ++c) v |= ((sum[c] + n / 2) / n) << (8 * c);
            out[static_cast<size_t>(y) * dw + x] = v;
        }
    }
    dst.swap(out);
}

}  // namespace

GLuint makeTexture(int w, int h, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL ES 2 samples a texture whose sides are not powers of two only with edge clamping and
    // no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return t;
}

GlesAtlas::GlesAtlas(int maxTextureSide) : side_(std::min(kPageSide, maxTextureSide)) {}

GlesAtlas::~GlesAtlas() {
    // clear() deletes only the pictures' own textures and keeps the pages for reuse, so the pages
    // are deleted here after it.
    clear();
    for (Page& p : pages_) glDeleteTextures(1, &p.texture);
}

void GlesAtlas::clear() {
    for (auto& [id, e] : entries_) {
        if (e.page < 0) glDeleteTextures(1, &e.place.texture);
    }
    entries_.clear();
    for (Page& p : pages_) {
        p.shelves.clear();
        p.used = 0;
        p.alive = 0;
        p.area = 0;
    }
    gone_.clear();
    lastId_ = 0;
    // lastPlace_ points into entries_, so it must not outlive the entries just cleared.
    lastPlace_ = nullptr;
}

void GlesAtlas::abandon() {
    entries_.clear();
    // With no pages or entries left, the destructor finds nothing to delete and makes no GL call.
    pages_.clear();
    gone_.clear();
    lastId_ = 0;
    lastPlace_ = nullptr;
}

int GlesAtlas::takeUploads() {
    int n = uploads_;
    uploads_ = 0;
    return n;
}

void GlesAtlas::beginFrame() {
    lastId_ = 0;
    lastPlace_ = nullptr;
    for (uint64_t id : gone_) {
        auto it = entries_.find(id);
        // An id queued twice is already gone the second time.
        if (it == entries_.end()) continue;
        Entry& e = it->second;
        if (e.page < 0) {
            glDeleteTextures(1, &e.place.texture);
        } else {
            Page& p = pages_[static_cast<size_t>(e.page)];
            // Only the counts go down; the hole in the shelf is not filled again until the whole
            // page empties.
            --p.alive;
            p.area -= e.area;
        }
        entries_.erase(it);
    }
    gone_.clear();
    int64_t alive = 0;
    for (Page& p : pages_) {
        if (p.alive == 0) {
            p.shelves.clear();
            p.used = 0;
            p.area = 0;
        }
        alive += p.area;
    }
    const int64_t pageArea = static_cast<int64_t>(side_) * side_;
    // With 2048-pixel pages, four hold 16777216 pixels, so this starts over below 8388608 alive.
    // Pictures with textures of their own stay. It is done before the frame's quads exist, as they
    // carry page positions.
    if (static_cast<int>(pages_.size()) == kMostPages && alive * 2 < pageArea * kMostPages) {
        // Spent and mostly holes: start over; what the frame draws is uploaded again.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.page >= 0) {
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        for (Page& p : pages_) {
            p.shelves.clear();
            p.used = 0;
            p.alive = 0;
            p.area = 0;
        }
    }
}

bool GlesAtlas::allocate(int w, int h, int& page, int& x, int& y) {
    // 13 rows take 16, and 16 stay 16, so pictures of nearly equal height can share a shelf.
    const int rounded = (h + kShelfStep - 1) / kShelfStep * kShelfStep;
    // Existing pages are tried in order; running past the last one adds a page, until kMostPages
    // is reached.
    for (size_t i = 0;; ++i) {
        if (i == pages_.size()) {
            if (static_cast<int>(pages_.size()) >= kMostPages) return false;
            Page p;
            p.texture = makeTexture(side_, side_, nullptr);
            pages_.push_back(p);
        }
        Page& p = pages_[i];
        // The first shelf it fits without wasting more than a quarter of its height.
        for (Shelf& s : p.shelves) {
            // A shelf of 40 rows takes a picture of 30 (120 >= 120) but not one of 29 (116 < 120).
            if (s.height >= h && h * 4 >= s.height * 3 && s.x + w <= side_) {
                page = static_cast<int>(i);
                x = s.x;
                y = s.y;
                s.x += w;
                return true;
            }
        }
        if (p.used + rounded <= side_) {
            p.shelves.push_back({p.used, rounded, w});
            page = static_cast<int>(i);
            x = 0;
            y = p.used;
            p.used += rounded;
            return true;
        }
    }
}

bool GlesAtlas::upload(const Texture& texture, Entry& e) {
    int w = texture.width(), h = texture.height();
    const uint32_t* pixels = texture.pixels();
    if (w > side_ || h > side_) {
        // Larger than the GPU takes: halved until it fits, drawn a little softer.
        int sw = w, sh = h;
        const uint32_t* from = pixels;
        std::vector<uint32_t> work;
        // With a limit of 2048, 5000 x 3000 goes to 2500 x 1500, then 1250 x 750, and sx and sy
        // become 0.25. From the second pass on `from` reads shrunk_, which is why halve() writes
        // into `work` and the two are swapped afterwards.
        while (sw > side_ || sh > side_) {
            int nw = 0, nh = 0;
            halve(from, sw, sh, work, nw, nh);
            shrunk_.swap(work);
            from = shrunk_.data();
            sw = nw;
            sh = nh;
        }
        e.place.sx = static_cast<float>(sw) / static_cast<float>(w);
        e.place.sy = static_cast<float>(sh) / static_cast<float>(h);
        w = sw;
        h = sh;
        pixels = shrunk_.data();
    }
    int page = -1, x = 0, y = 0;
    // The size is tested after shrinking. When all pages are full, allocate() fails and even a
    // small picture gets its own texture.
    if (w <= kSharedSide && h <= kSharedSide && allocate(w, h, page, x, y)) {
        Page& p = pages_[static_cast<size_t>(page)];
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        e.page = page;
        e.place.texture = p.texture;
        e.place.textureW = e.place.textureH = side_;
        e.place.x0 = static_cast<float>(x);
        e.place.y0 = static_cast<float>(y);
        e.area = static_cast<int64_t>(w) * h;
        ++p.alive;
        p.area += e.area;
    } else {
        e.page = -1;
        e.place.texture = makeTexture(w, h, pixels);
        e.place.textureW = w;
        e.place.textureH = h;
    }
    shrunk_.clear();
    ++uploads_;
    // GL keeps an error until it is asked for, so this also picks up one left by earlier calls.
    return glGetError() == GL_NO_ERROR;
}

const AtlasPlace* GlesAtlas::place(const Texture& texture) {
    // Runs of quads from one picture skip the map lookup. The pointer stays good while other
    // entries are added, since unordered_map does not move its elements.
    if (texture.id() == lastId_) return lastPlace_;
    auto it = entries_.find(texture.id());
    if (it == entries_.end()) {
        if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
        Entry e;
        // Only the first failure is kept. The entry is stored even so, and the upload is not
        // repeated on each quad.
        if (!upload(texture, e) && failure_.empty()) {
            failure_ = "the upload of a " + std::to_string(texture.width()) + "x" +
                       std::to_string(texture.height()) + " picture";
        }
        it = entries_.emplace(texture.id(), e).first;
    }
    lastId_ = texture.id();
    lastPlace_ = it->second.place.texture ? &it->second.place : nullptr;
    return lastPlace_;
}

}  // namespace eng
