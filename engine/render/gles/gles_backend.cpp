// The OpenGL ES 2 backend: each frame's calls become one vertex array, cut into
// batches only where the texture changes (pictures share atlas pages, fills share
// any texture), drawn into a canvas-size framebuffer; the window and read-backs get
// that canvas stretched by the GPU. A frame whose vertices and pictures are the same
// as the last one's is not drawn again. Any GL failure is reported, never hidden:
// the renderer then draws in software.
#include <GLES2/gl2.h>
#include <SDL.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/render/draw_backend.h"
#include "engine/render/gles/gles_atlas.h"
#include "engine/render/gles/gles_context.h"
#include "engine/render/gles/gles_program.h"
#include "engine/render/texture.h"

// Pictures are uploaded as their native 32-bit words read as bytes: B, G, R, A.
static_assert(std::endian::native == std::endian::little,
              "the GLES backend reads ARGB words as BGRA bytes");

namespace eng {
namespace {

// As the software path: below this opacity nothing is drawn; transform entries this
// close to 0 or 1 count as exact.
constexpr float kInvisibleAlpha = 0.5f / 255.0f;
constexpr float kExact = 1e-4f;
// Quads per draw call at most (16-bit indices).
constexpr int kQuadsPerDraw = 16384;

// One corner of a quad, 44 bytes, sent to the GPU as it lies in memory. Colours are already
// multiplied by alpha. The pad bytes fill the last four-byte group and are zeroed with the rest,
// so the default comparison that frame reuse depends on sees equal corners as equal.
struct Vertex {
    float x, y;                // canvas pixels, y down
    float u, v;                // texels of the bound texture
    float bx0, by0, bx1, by1;  // the picture's texel box
    uint16_t r, g, b, a;       // colour factors, 0..65535
    uint8_t soft, solid, pad0, pad1;
    bool operator==(const Vertex&) const = default;
};

// A run of consecutive quads drawn by one call. `first` counts quads from the start of vertices_,
// and the texture's size turns texels into texture coordinates.
struct Batch {
    GLuint texture;  // 0 until a picture's quad joins (fills draw with any)
    int textureW, textureH;
    int first, count;  // quads
    bool operator==(const Batch&) const = default;
};

bool near(float v, float target) {
    return std::fabs(v - target) < kExact;
}

// 0.5 becomes 32768. Without the clamp a factor above 1 would wrap round to a small one.
uint16_t unit16(float v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
}

// A frame goes through beginFrame(), one add() per call and endFrame(), which draws into the
// canvas texture; read() and present() then only stretch that texture, as often as asked. add()
// issues no drawing, it gathers vertices, batches and picture ids, and these three lists together
// are what endFrame() compares with the last frame's.
class GlesBackend final : public DrawBackend {
  public:
    explicit GlesBackend(std::unique_ptr<GlesContext> context) : context_(std::move(context)) {}
    ~GlesBackend() override;
    bool init(std::string& why);

    void beginFrame(int canvasW, int canvasH) override;
    void add(const DrawCommand& c) override;
    Result endFrame() override;
    void setFrameReuse(bool on) override {
        reuse_ = on;
        // The next frame is drawn in full whichever way the switch goes.
        lastValid_ = false;
    }
    bool read(int w, int h, std::vector<uint32_t>& out) override;
    bool present(std::vector<uint32_t>* shown) override;
    void dropCaches() override {
        if (!current()) return;
        atlas_->clear();
        // Places are handed out afresh after the clear, so the last frame's vertices no longer
        // describe anything on the GPU.
        lastValid_ = false;
    }
    DrawStats stats() const override { return stats_; }
    const std::string& failure() const override { return why_; }

  private:
    // Called when a texture is destroyed, at a moment when the context may not be current;
    // forget() only queues the id and makes no GL call.
    static void textureGone(void* self, uint64_t id) {
        static_cast<GlesBackend*>(self)->atlas_->forget(id);
    }
    bool current();
    bool failed(const char* what);
    void quad(const Vertex (&corners)[4], const AtlasPlace* place, uint64_t id);
    void fill(const Vertex (&corners)[4]);
    void addRect(float x0, float y0, float x1, float y1, Color4 color);
    bool ensureTarget(GLuint& texture, GLuint& fbo, int& tw, int& th, int w, int h);
    void blit(int w, int h, bool toWindow);

    // Declared first and so destroyed last: the atlas below needs the context for its deletions.
    std::unique_ptr<GlesContext> context_;
    std::unique_ptr<GlesAtlas> atlas_;
    QuadProgram quads_;
    BlitProgram blits_;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0;  // bytes
    GLuint canvasTexture_ = 0, canvasFbo_ = 0;
    int canvasW_ = 0, canvasH_ = 0;              // this frame's
    int canvasTargetW_ = 0, canvasTargetH_ = 0;  // the framebuffer's
    GLuint readTexture_ = 0, readFbo_ = 0;
    int readW_ = 0, readH_ = 0;

    std::vector<Vertex> vertices_, lastVertices_;
    std::vector<Batch> batches_, lastBatches_;
    // Compared as well as the vertices, because a freed atlas place can go to another picture,
    // whose quads would then have the very same corners.
    std::vector<uint64_t> ids_, lastIds_;  // the picture of each quad (0 for fills)
    bool reuse_ = true;
    // True while the last* lists describe what the canvas texture holds.
    bool lastValid_ = false;
    bool watching_ = false;
    DrawStats stats_;
    std::string why_;
};

GlesBackend::~GlesBackend() {
    // First of all, so no texture destroyed from here on calls into an atlas that is going away.
    if (watching_) unwatchTexturesGone(this);
    std::string ignored;
    if (!context_->makeCurrent(ignored)) {
        if (atlas_) atlas_->abandon();  // its textures went with the context
        return;
    }
    // Done while the context is known to be current. The names below may still be 0 after a failed
    // init(), which the GL delete calls ignore.
    atlas_.reset();
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteFramebuffers(1, &canvasFbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteTextures(1, &canvasTexture_);
    glDeleteTextures(1, &readTexture_);
    if (quads_.id) glDeleteProgram(quads_.id);
    if (blits_.id) glDeleteProgram(blits_.id);
}

// Makes GL calls without makeCurrent(), so it counts on the context being current when it is
// handed over. On false the caller drops the object, and the destructor frees what had been made.
bool GlesBackend::init(std::string& why) {
    if (!buildQuadProgram(quads_, why) || !buildBlitProgram(blits_, why)) return false;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide < 64) {
        why = "GL_MAX_TEXTURE_SIZE is " + std::to_string(maxSide);
        return false;
    }
    atlas_ = std::make_unique<GlesAtlas>(maxSide);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    std::vector<uint16_t> indices(static_cast<size_t>(kQuadsPerDraw) * 6);
    // Two triangles per quad: quad 1 gives 4, 5, 6 and 4, 6, 7. The last corner of quad 16383 is
    // 65535, the highest 16-bit index, so kQuadsPerDraw cannot grow without wider indices.
    for (int q = 0; q < kQuadsPerDraw; ++q) {
        const auto v = static_cast<uint16_t>(q * 4);
        const uint16_t six[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                 v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
        std::copy(six, six + 6, indices.begin() + static_cast<ptrdiff_t>(q) * 6);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                 indices.data(), GL_STATIC_DRAW);
    vertices_.reserve(4096);
    lastVertices_.reserve(4096);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "setting up failed (GL error 0x%04x)", e);
        why = text;
        return false;
    }
    // Last, because the callback uses atlas_ and a failed init() must leave nothing registered;
    // watching_ tells the destructor which it was.
    watchTexturesGone(this, &GlesBackend::textureGone);
    watching_ = true;
    return true;
}

bool GlesBackend::current() {
    return context_->makeCurrent(why_);
}

// GL holds an error until it is read, so one check covers all the calls since the last one, and
// `what` names that whole stretch rather than a single call.
bool GlesBackend::failed(const char* what) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return false;
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (GL error 0x%04x)", what, e);
    why_ = text;
    return true;
}

void GlesBackend::beginFrame(int canvasW, int canvasH) {
    vertices_.clear();
    batches_.clear();
    ids_.clear();
    // The same vertices on a canvas of another size make another picture, so the old frame cannot
    // stand in.
    if (canvasW != canvasW_ || canvasH != canvasH_) lastValid_ = false;
    canvasW_ = canvasW;
    canvasH_ = canvasH;
    // Uploads happen as calls arrive, so the context is current from here on.
    if (current()) atlas_->beginFrame();
}

// Adds a quad to the last batch or opens a new one, keeping draw order. A fill, a picture, another
// fill and a second picture from the same page make one batch; a picture on another texture starts
// the next.
void GlesBackend::quad(const Vertex (&corners)[4], const AtlasPlace* place, uint64_t id) {
    // ids_ has one entry per quad, so its size is this quad's index.
    const int n = static_cast<int>(ids_.size());
    Batch* last = batches_.empty() ? nullptr : &batches_.back();
    const bool joins = last && last->count < kQuadsPerDraw &&
                       (!place || last->texture == 0 || last->texture == place->texture);
    if (!joins) {
        batches_.push_back({place ? place->texture : 0u, place ? place->textureW : 1,
                            place ? place->textureH : 1, n, 0});
        last = &batches_.back();
    } else if (place && last->texture == 0) {
        // Until now the batch held only fills, so it can take on this picture's texture without
        // changing them.
        last->texture = place->texture;
        last->textureW = place->textureW;
        last->textureH = place->textureH;
    }
    ++last->count;
    vertices_.insert(vertices_.end(), corners, corners + 4);
    ids_.push_back(id);
}

void GlesBackend::fill(const Vertex (&corners)[4]) {
    quad(corners, nullptr, 0);
}

void GlesBackend::addRect(float x0, float y0, float x1, float y1, Color4 color) {
    // Whole pixels, as the software fill rounds them.
    x0 = std::round(x0);
    y0 = std::round(y0);
    x1 = std::round(x1);
    y1 = std::round(y1);
    // Rounding comes first, so a sliver from 10.2 to 10.4 closes up to nothing, while 10.4 to 20.6
    // covers pixels 10 to 20.
    if (x1 <= x0 || y1 <= y0) return;
    const float a = color.a / 255.0f;
    Vertex v{};
    // Multiplied by alpha here because the blending expects it: red 255 at alpha 128 gives 32896,
    // the same as v.a.
    v.r = unit16(color.r / 255.0f * a);
    v.g = unit16(color.g / 255.0f * a);
    v.b = unit16(color.b / 255.0f * a);
    v.a = unit16(a);
    v.solid = 255;
    Vertex c[4] = {v, v, v, v};
    c[0].x = x0, c[0].y = y0;
    c[1].x = x1, c[1].y = y0;
    c[2].x = x1, c[2].y = y1;
    c[3].x = x0, c[3].y = y1;
    fill(c);
}

void GlesBackend::add(const DrawCommand& cmd) {
    // Scene y goes up and canvas y goes down: on a canvas 600 high, y = 100 lands at 500. This is
    // also why a rectangle's maxY gives its upper edge in the addRect() calls.
    const Affine flip{1, 0, 0, -1, 0, static_cast<float>(canvasH_)};
    switch (cmd.kind) {
        case DrawCommand::Kind::FillRect: {
            if (cmd.color.a == 0) return;
            const Rect& d = cmd.local;
            addRect(d.minX(), canvasH_ - d.maxY(), d.maxX(), canvasH_ - d.minY(), cmd.color);
            return;
        }
        case DrawCommand::Kind::FillQuad: {
            if (cmd.color.a == 0) return;
            const Affine m = flip * cmd.world;
            // Neither turned nor skewed, so it takes the whole-pixel route of FillRect. A quarter
            // turn has b and c far from 0 and goes on below with unrounded corners.
            if (near(m.b, 0) && near(m.c, 0)) {
                Rect d = cmd.world.applyToRect(cmd.local);
                addRect(d.minX(), canvasH_ - d.maxY(), d.maxX(), canvasH_ - d.minY(), cmd.color);
                return;
            }
            const Rect& l = cmd.local;
            const Vec2 p[4] = {m.apply({l.minX(), l.minY()}), m.apply({l.maxX(), l.minY()}),
                               m.apply({l.maxX(), l.maxY()}), m.apply({l.minX(), l.maxY()})};
            const float a = cmd.color.a / 255.0f;
            Vertex v{};
            v.r = unit16(cmd.color.r / 255.0f * a);
            v.g = unit16(cmd.color.g / 255.0f * a);
            v.b = unit16(cmd.color.b / 255.0f * a);
            v.a = unit16(a);
            v.solid = 255;
            Vertex c[4] = {v, v, v, v};
            for (int i = 0; i < 4; ++i) {
                c[i].x = p[i].x;
                c[i].y = p[i].y;
            }
            fill(c);
            return;
        }
        case DrawCommand::Kind::Quad:
            break;
    }
    if (!cmd.texture || cmd.alpha < kInvisibleAlpha) return;
    const Texture& texture = *cmd.texture;
    const Rect& source = cmd.source;
    const Rect& local = cmd.local;
    if (local.size.width == 0 || local.size.height == 0) return;
    // Also keeps the scale further down from dividing by zero.
    if (source.size.width == 0 || source.size.height == 0) return;

    // The texels the quad may read, whole and inside the texture (as in software).
    const float sx0 = std::min(source.minX(), source.maxX());
    const float sx1 = std::max(source.minX(), source.maxX());
    const float sy0 = std::min(source.minY(), source.maxY());
    const float sy1 = std::max(source.minY(), source.maxY());
    // The slack absorbs float noise: a left edge of 9.99995 still starts at texel 10 rather than
    // 9, and a right edge of 20.00005 still ends at 20 rather than 21.
    const int ix0 = std::clamp(static_cast<int>(std::floor(sx0 + kExact)), 0, texture.width());
    const int iy0 = std::clamp(static_cast<int>(std::floor(sy0 + kExact)), 0, texture.height());
    const int ix1 = std::clamp(static_cast<int>(std::ceil(sx1 - kExact)), 0, texture.width());
    const int iy1 = std::clamp(static_cast<int>(std::ceil(sy1 - kExact)), 0, texture.height());
    if (ix1 <= ix0 || iy1 <= iy0) return;

    // Texel of the sub-picture -> node point (y flips) -> world -> canvas pixel.
    const float kx = local.size.width / source.size.width;
    const float ky = -local.size.height / source.size.height;
    // Takes texel (0, 0) of the clamped box to its point in the node. With 50 source texels from
    // 10 on over 100 points from 0 on, kx is 2 and the x shift is 0 - 20 + 20 = 0; ky is -2 and
    // the y shift is 0 + 100 + 20 - 20 = 100, the node's upper edge.
    const Affine texToLocal{kx,
                            0,
                            0,
                            ky,
                            local.minX() - source.minX() * kx + kx * ix0,
                            local.minY() + local.size.height - source.minY() * ky + ky * iy0};
    // Read from right to left: texel to node, node to scene, scene to canvas.
    const Affine toCanvas = flip * cmd.world * texToLocal;
    const bool upright = near(toCanvas.b, 0) && near(toCanvas.c, 0);

    // Asked for only after the checks above, so a picture they reject is not uploaded.
    const AtlasPlace* place = atlas_->place(texture);
    if (!place) return;

    const float a = std::min(cmd.alpha, 1.0f);
    Vertex v{};
    v.r = unit16(cmd.tint.r / 255.0f * a);
    v.g = unit16(cmd.tint.g / 255.0f * a);
    v.b = unit16(cmd.tint.b / 255.0f * a);
    v.a = unit16(a);
    // From the picture's texels to those of the bound texture: texels 10 to 60 of a picture placed
    // at x0 = 300 become 310 to 360. For one shrunk by 0.25 into its own texture, texel 40 becomes
    // 10.
    v.bx0 = place->x0 + static_cast<float>(ix0) * place->sx;
    v.by0 = place->y0 + static_cast<float>(iy0) * place->sy;
    v.bx1 = place->x0 + static_cast<float>(ix1) * place->sx;
    v.by1 = place->y0 + static_cast<float>(iy1) * place->sy;
    Vertex c[4] = {v, v, v, v};
    auto texel = [&](Vertex& out, float tx, float ty) {  // sub-picture texel
        out.u = place->x0 + (static_cast<float>(ix0) + tx) * place->sx;
        out.v = place->y0 + (static_cast<float>(iy0) + ty) * place->sy;
    };
    const float subW = static_cast<float>(ix1 - ix0), subH = static_cast<float>(iy1 - iy0);
    if (upright) {
        // Whole pixels whose centres the quad covers, the picture fitted to them; the
        // clamped box keeps the border sharp.
        const Rect box = (flip * cmd.world).applyToRect(local);
        const float x0 = std::round(box.minX()), y0 = std::round(box.minY());
        const float x1 = std::round(box.maxX()), y1 = std::round(box.maxY());
        if (x1 <= x0 || y1 <= y0) return;
        // An unmirrored picture has a > 0 and, as ky and the flip are both negative, d > 0. When a
        // node is mirrored the corners keep their places on the canvas and the texels change sides
        // instead.
        const float left = toCanvas.a > 0 ? 0 : subW, right = subW - left;
        const float top = toCanvas.d > 0 ? 0 : subH, bottom = subH - top;
        c[0].x = x0, c[0].y = y0, texel(c[0], left, top);
        c[1].x = x1, c[1].y = y0, texel(c[1], right, top);
        c[2].x = x1, c[2].y = y1, texel(c[2], right, bottom);
        c[3].x = x0, c[3].y = y1, texel(c[3], left, bottom);
    } else {
        // Turned: one texel more on every side, fading to nothing past the picture.
        const float t[4][2] = {{-1, -1}, {subW + 1, -1}, {subW + 1, subH + 1}, {-1, subH + 1}};
        // For a 50 x 20 box the corners are texels (-1, -1) to (51, 21). Position and texel grow
        // together, so the picture itself keeps its size and place.
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = toCanvas.apply({t[i][0], t[i][1]});
            c[i].x = p.x;
            c[i].y = p.y;
            texel(c[i], t[i][0], t[i][1]);
            c[i].soft = 255;
        }
    }
    quad(c, place, texture.id());
}

// Checks for upload failures, compares with the last frame, and only then draws. The canvas
// texture changes only past the comparison, so after Reused read() and present() still find the
// right frame in it.
DrawBackend::Result GlesBackend::endFrame() {
    if (!current()) return Result::Failed;
    // The atlas does not clear this text, so once an upload has failed every later frame fails as
    // well.
    if (!atlas_->failure().empty()) {
        why_ = atlas_->failure() + " failed";
        return Result::Failed;
    }
    // Taken before the comparison, since the uploads happened during add() whether or not the
    // frame is then drawn.
    stats_.textureUploads = atlas_->takeUploads();
    if (reuse_ && lastValid_ && vertices_ == lastVertices_ && ids_ == lastIds_ &&
        batches_ == lastBatches_) {
        stats_.drawCalls = 0;
        return Result::Reused;
    }
    // Cleared before the canvas is touched: if a step below fails, a half-drawn canvas is not
    // taken for the last frame next time.
    lastValid_ = false;
    if (!ensureTarget(canvasTexture_, canvasFbo_, canvasTargetW_, canvasTargetH_, canvasW_,
                      canvasH_)) {
        return Result::Failed;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, canvasFbo_);
    glViewport(0, 0, canvasW_, canvasH_);
    // A scissor box would confine the clear as well as the quads.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    stats_.drawCalls = 0;
    if (!batches_.empty()) {
        // Premultiplied colour over what is there.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(quads_.id);
        glUniform2f(quads_.canvas, static_cast<float>(canvasW_), static_cast<float>(canvasH_));
        glUniform1i(quads_.sampler, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        const size_t bytes = vertices_.size() * sizeof(Vertex);
        if (bytes > vertexCapacity_) {
            // At least doubles, so slowly growing frames do not reallocate each time: from 100000
            // bytes, a need of 120000 gives 200000. It does not shrink again.
            vertexCapacity_ = std::max(bytes, vertexCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        const GLint attributes[] = {quads_.position, quads_.texel, quads_.box, quads_.color,
                                    quads_.mode};
        for (GLint at : attributes) glEnableVertexAttribArray(static_cast<GLuint>(at));
        // OpenGL ES 2 cannot add a base to the indices, so each batch points the attributes at its
        // own first vertex instead: first = 3 starts at byte 3 * 4 * 44 = 528.
        for (const Batch& b : batches_) {
            // The batch's vertices start at index 0 of the shared index list.
            const auto* base =
                reinterpret_cast<const char*>(static_cast<uintptr_t>(b.first) * 4 * sizeof(Vertex));
            const auto stride = static_cast<GLsizei>(sizeof(Vertex));
            glVertexAttribPointer(quads_.position, 2, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(Vertex, x));
            glVertexAttribPointer(quads_.texel, 2, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(Vertex, u));
            glVertexAttribPointer(quads_.box, 4, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(Vertex, bx0));
            // GL_TRUE scales the integers to 0..1, so 65535 arrives as 1.0, and in the mode
            // attribute 255 does. Mode reads two bytes, `soft` and the `solid` right after it.
            glVertexAttribPointer(quads_.color, 4, GL_UNSIGNED_SHORT, GL_TRUE, stride,
                                  base + offsetof(Vertex, r));
            glVertexAttribPointer(quads_.mode, 2, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  base + offsetof(Vertex, soft));
            glBindTexture(GL_TEXTURE_2D, b.texture);
            // A batch of fills alone has texture 0 and a size of 1 x 1, which keeps this division
            // defined.
            glUniform2f(quads_.texelSize, 1.0f / static_cast<float>(b.textureW),
                        1.0f / static_cast<float>(b.textureH));
            glDrawElements(GL_TRIANGLES, b.count * 6, GL_UNSIGNED_SHORT, nullptr);
            ++stats_.drawCalls;
        }
        // blit() sets up other attributes, and an array left enabled would be read by its draw
        // call too.
        for (GLint at : attributes) glDisableVertexAttribArray(static_cast<GLuint>(at));
        glDisable(GL_BLEND);
    }
    if (failed("drawing the frame")) return Result::Failed;
    // Swapped rather than copied; beginFrame() clears the older lists but keeps their memory for
    // the next frame.
    std::swap(vertices_, lastVertices_);
    std::swap(batches_, lastBatches_);
    std::swap(ids_, lastIds_);
    lastValid_ = reuse_;
    return Result::Drawn;
}

// Makes the texture and framebuffer fit w x h and does nothing when they already do. On a new size
// only the texture is replaced; the framebuffer is kept and the new texture attached to it.
bool GlesBackend::ensureTarget(GLuint& texture, GLuint& fbo, int& tw, int& th, int w, int h) {
    if (texture && tw == w && th == h) return true;
    if (texture) glDeleteTextures(1, &texture);
    texture = makeTexture(w, h, nullptr);
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[128];
        std::snprintf(text, sizeof text, "a %dx%d framebuffer is incomplete (status 0x%04x)", w, h,
                      status);
        why_ = text;
        // With the size forgotten, the next call for a real size builds the target anew instead of
        // accepting this one.
        tw = th = 0;
        return false;
    }
    if (failed("making a framebuffer")) return false;
    tw = w;
    th = h;
    return true;
}

// The canvas stretched over the bound framebuffer's w x h: as the window wants it
// (bottom row first, colours as they are) or as read-backs want it (top row first,
// ARGB words).
void GlesBackend::blit(int w, int h, bool toWindow) {
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glUseProgram(blits_.id);
    glUniform1i(blits_.sampler, 0);
    glUniform1f(blits_.swizzle, toWindow ? 0.0f : 1.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, canvasTexture_);
    // The canvas's first row is its top: the window shows it at the top (y = +1).
    const GLenum filter = w == canvasW_ && h == canvasH_ && !toWindow ? GL_NEAREST : GL_LINEAR;
    // The filter belongs to the canvas texture and stays as the last blit left it, so it is set on
    // every call. At equal size, nearest copies the texels exactly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // v = 0 is the canvas's top row. The window gets it at y = +1, the upper edge; a read-back
    // gets it at y = -1, because glReadPixels starts from the bottom and then delivers the top row
    // first.
    const float top = toWindow ? 0.0f : 1.0f, bottom = 1.0f - top;
    const float corners[] = {-1, -1, 0, bottom, 1, -1, 1, bottom, -1, 1, 0, top, 1, 1, 1, top};
    // With no buffer bound the pointers below are plain memory addresses, not buffer offsets.
    // `corners` has to live until glDrawArrays has read it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(static_cast<GLuint>(blits_.position));
    glEnableVertexAttribArray(static_cast<GLuint>(blits_.uv));
    glVertexAttribPointer(blits_.position, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), corners);
    glVertexAttribPointer(blits_.uv, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), corners + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(static_cast<GLuint>(blits_.position));
    glDisableVertexAttribArray(static_cast<GLuint>(blits_.uv));
}

// Gives the last frame that endFrame() drew, and may be called repeatedly at different sizes; the
// read target is remade only when the size changes.
bool GlesBackend::read(int w, int h, std::vector<uint32_t>& out) {
    if (!current()) return false;
    if (w < 1 || h < 1) {
        why_ = "a read of no pixels";
        return false;
    }
    if (!canvasTexture_) {
        out.assign(static_cast<size_t>(w) * h, 0xff000000u);  // nothing drawn yet: black
        return true;
    }
    if (!ensureTarget(readTexture_, readFbo_, readW_, readH_, w, h)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
    blit(w, h, false);
    out.resize(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The blit has already put the channels in the order that makes the bytes ARGB words, so no
    // pass over the pixels is needed.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return !failed("reading the frame back");
}

bool GlesBackend::present(std::vector<uint32_t>* shown) {
    if (!current()) return false;
    int w = 0, h = 0;
    context_->drawableSize(w, h);
    // Counts as success: a window of no size, or no frame yet, is no reason to give up the
    // backend. `shown` is left as it was.
    if (w < 1 || h < 1 || !canvasTexture_) return true;  // nothing to show on yet
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    blit(w, h, true);
    // Must come before swap(), after which the back buffer's content is undefined.
    if (shown) {
        // The back buffer as the window will show it: bottom row first, RGBA bytes.
        shown->resize(static_cast<size_t>(w) * h);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown->data());
        // Rows trade places from the outside in: of 5 rows, 0 and 4 swap, then 1 and 3, and row 2
        // stays.
        for (int y = 0; y < h / 2; ++y) {
            std::swap_ranges(shown->begin() + static_cast<ptrdiff_t>(y) * w,
                             shown->begin() + static_cast<ptrdiff_t>(y + 1) * w,
                             shown->end() - static_cast<ptrdiff_t>(y + 1) * w);
        }
        for (uint32_t& p : *shown) {
            // Red and blue trade places and alpha is forced opaque: bytes 11 22 33 read as the
            // word 0xff332211 become 0xff112233.
            p = 0xff000000u | (p & 0x0000ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
        }
    }
    // Checked before the swap, so a frame that failed to draw does not reach the window.
    if (failed("showing the frame")) return false;
    context_->swap();
    return true;
}

}  // namespace

std::unique_ptr<DrawBackend> makeGlesBackend(SDL_Window* window, std::string& why) {
    auto context =
        window ? GlesContext::createForWindow(window, why) : GlesContext::createOffscreen(why);
    if (!context) return nullptr;
    auto backend = std::make_unique<GlesBackend>(std::move(context));
    // Dropping the backend here runs its destructor, which frees the GL objects made so far and
    // then the context; `why` already holds the reason.
    if (!backend->init(why)) return nullptr;
    return backend;
}

}  // namespace eng
