// Sprite frames (a named rectangle of a texture) and the frame cache that loads
// our JSON sheet files (format in assets/FORMATS.md, "Sheets").
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/geometry.h"

namespace eng {

class Texture;

class SpriteFrame {
  public:
    // rect: in texture points, origin at the top left.
    [[nodiscard]] static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture> texture,
                                                             Rect rect, std::string name = {});
    SpriteFrame(std::shared_ptr<Texture> texture, Rect rect, std::string name)
        : texture_(std::move(texture)), rect_(rect), name_(std::move(name)) {}

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    const std::string& name() const { return name_; }

  private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    std::string name_;
};

class SpriteFrameCache {
  public:
    // Loads a sheet through the asset lookup: its image through the texture cache and
    // every frame under its name (a later sheet's frame replaces one of the same
    // name). False, logged, for a missing or malformed sheet or a missing image.
    bool addSheet(const std::string& sheetPath);
    // Null (logged once per name) when no loaded sheet has the frame.
    [[nodiscard]] std::shared_ptr<SpriteFrame> find(const std::string& name);
    void add(std::shared_ptr<SpriteFrame> frame);
    bool hasSheet(const std::string& sheetPath) const { return sheets_.count(sheetPath) != 0; }
    size_t size() const { return frames_.size(); }
    void removeAll();

  private:
    std::map<std::string, std::shared_ptr<SpriteFrame>> frames_;
    std::map<std::string, bool> sheets_;
    std::map<std::string, bool> reportedMissing_;
};

// The process's frame cache. Main thread only.
SpriteFrameCache& spriteFrameCache();

}  // namespace eng
