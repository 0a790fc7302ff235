// Sprite frames and the sheet loader (JSON: an image and named rectangles).
#include "engine/render/sprite_frame.h"

#include <jansson.h>

#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace eng {

// Takes the rectangle unchecked. Keeping it inside the texture is the caller's part, as addSheet
// does before it calls this.
std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture> texture, Rect rect,
                                                 std::string name) {
    return std::make_shared<SpriteFrame>(std::move(texture), rect, std::move(name));
}

namespace {

// One field of a frame rectangle; false with the field named in `why` when it is missing,
// not a number, or (for w and h) not positive.
bool field(json_t* obj, const char* key, bool positive, double& out, std::string& why) {
    // A missing key gives null, which json_is_number refuses, so one test covers both cases.
    json_t* v = json_object_get(obj, key);
    if (!json_is_number(v)) {
        why = std::string("\"") + key + "\" is missing or not a number";
        return false;
    }
    out = json_number_value(v);
    if (positive ? !(out > 0) : !(out >= 0)) {
        why = std::string("\"") + key + "\" must be " + (positive ? "above 0" : "0 or more");
        return false;
    }
    return true;
}

}  // namespace

// A failure before the loop leaves the cached frames as they were. After that each bad frame is
// skipped alone, and the sheet still counts as loaded. A sheet already loaded is read again.
bool SpriteFrameCache::addSheet(const std::string& sheetPath) {
    auto full = assetPaths().resolve(sheetPath);
    if (!full) return false;
    json_error_t err;
    json_t* root = json_load_file(full->c_str(), 0, &err);
    if (!root || !json_is_object(root)) {
        log("sheet: %s: not a JSON object (line %d: %s)", full->c_str(), err.line, err.text);
        if (root) json_decref(root);
        return false;
    }
    // Both are borrowed from root, so root is released only after their last use, on each way out.
    json_t* image = json_object_get(root, "image");
    json_t* frames = json_object_get(root, "frames");
    if (!json_is_string(image) || !json_is_object(frames)) {
        log("sheet: %s: needs a string \"image\" and an object \"frames\"", full->c_str());
        json_decref(root);
        return false;
    }
    auto texture = textureCache().load(json_string_value(image));
    if (!texture) {
        log("sheet: %s: its image %s is missing", full->c_str(), json_string_value(image));
        json_decref(root);
        return false;
    }
    const char* name;
    json_t* f;
    json_object_foreach(frames, name, f) {
        // These start unset. The || chain below stops at the first failure, so they are read only
        // once all four are filled, and `why` names the first bad field.
        double x, y, w, h;
        std::string why = "is not an object {x, y, w, h}";
        if (!json_is_object(f) || !field(f, "x", false, x, why) || !field(f, "y", false, y, why) ||
            !field(f, "w", true, w, why) || !field(f, "h", true, h, why)) {
            log("sheet: %s: frame \"%s\": %s; skipped", full->c_str(), name, why.c_str());
            continue;
        }
        // Inside the picture (at most 8192 a side), so every value fits a float.
        if (x + w > texture->width() || y + h > texture->height()) {
            // Touching the edge is allowed: in an image 100 wide, x 90 with w 10 passes, while w
            // 11 ends here.
            log("sheet: %s: frame \"%s\" reaches outside the %dx%d image; skipped", full->c_str(),
                name, texture->width(), texture->height());
            continue;
        }
        Rect rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                  static_cast<float>(h));
        frames_[name] = SpriteFrame::create(texture, rect, name);
        // Lets find report the name again, should removeAll drop the frame later.
        reportedMissing_.erase(name);
    }
    json_decref(root);
    // Keyed by the path as given, not the resolved one, so hasSheet must be asked with the same
    // spelling.
    sheets_[sheetPath] = true;
    return true;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::find(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    // The lookup inserts false for a new name, so the first miss logs and later ones stay silent.
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        log("sheet: no loaded sheet has the frame \"%s\"", name.c_str());
    }
    return nullptr;
}

void SpriteFrameCache::add(std::shared_ptr<SpriteFrame> frame) {
    // The pointer is moved from only in the assignment itself, after name() has given the key.
    if (frame) frames_[frame->name()] = std::move(frame);
}

// Frames held elsewhere live on. The names already reported missing are kept, so those stay
// silent.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    sheets_.clear();
}

SpriteFrameCache& spriteFrameCache() {
    static SpriteFrameCache cache;
    return cache;
}

}  // namespace eng
