// Scene-file loading: the parsed-file cache and building fresh node trees from it.
#include "engine/scenefile/scene_file.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/button_widget.h"
#include "engine/core/label.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/scenefile/nested_scene_node.h"
#include "engine/scenefile/scene_description.h"
#include "engine/scenefile/timeline.h"

namespace eng {
namespace {

// Deep enough for any real layout, shallow enough to stop a runaway chain.
constexpr size_t kMaxNesting = 16;

// One parsed file: its description (null for a malformed file, remembered so that it
// is reported once) and the pictures its tree names, nested files' included, each once
// in tree order. The list is collected once, when every nested file it reaches has
// been parsed; until then it is collected again at each use, as a nested file parsed
// since adds its own.
struct ParsedFile {
    std::shared_ptr<const SceneDescription> scene;
    std::vector<std::string> pictures;
    bool listedAll = false;
};

// Parsed files by resolved path.
std::map<std::string, ParsedFile>& cache() {
    static std::map<std::string, ParsedFile> files;
    return files;
}

// The parsed file of `path`, read now if it was not before (`fresh`); null when it is
// missing (logged once per path by the lookup) or malformed.
ParsedFile* describe(const std::string& path, bool* fresh = nullptr) {
    auto full = assetPaths().resolve(path);
    if (!full) return nullptr;
    auto& files = cache();
    auto it = files.find(*full);
    if (fresh) *fresh = it == files.end();
    if (it == files.end()) {
        it = files.emplace(*full, ParsedFile{parseSceneFile(*full, path), {}, false}).first;
    }
    return it->second.scene ? &it->second : nullptr;
}

void ensureSheet(const std::string& sheet) {
    if (!sheet.empty() && !spriteFrameCache().hasSheet(sheet)) spriteFrameCache().addSheet(sheet);
}

// A sprite from a frame name or an image path; null when the node names neither.
std::shared_ptr<Sprite> face(const std::string& image, const std::string& frame,
                             const std::string& sheet) {
    if (!frame.empty()) {
        ensureSheet(sheet);
        return Sprite::createWithSpriteFrameName(frame);
    }
    if (!image.empty()) return Sprite::create(image);
    return nullptr;
}

// The picture files a tree names (faces given by image path, not by sheet frame),
// and those of the nested files already parsed; a nested file not parsed yet names
// its own when it is built, and clears `all`.
void collectPictures(const NodeDescription& d, std::vector<std::string>& out, size_t depth,
                     bool& all) {
    auto named = [&](const std::string& image, const std::string& frame) {
        if (frame.empty() && !image.empty() &&
            std::find(out.begin(), out.end(), image) == out.end()) {
            out.push_back(image);
        }
    };
    if (d.type == SceneNodeType::Sprite || d.type == SceneNodeType::Button) {
        named(d.image, d.frame);
        if (d.type == SceneNodeType::Button) {
            named(d.pressedImage, d.pressedFrame);
            named(d.disabledImage, d.disabledFrame);
        }
    }
    if (d.type == SceneNodeType::Scene && depth < kMaxNesting) {
        auto full = assetPaths().find(d.file);
        auto it = full ? cache().find(*full) : cache().end();
        if (it == cache().end()) {
            all = false;
        } else if (it->second.scene) {
            collectPictures(it->second.scene->root, out, depth + 1, all);
        }
    }
    for (const auto& child : d.children) collectPictures(child, out, depth, all);
}

// The pictures of a parsed file, collected once where that can be done.
const std::vector<std::string>& picturesOf(ParsedFile& file) {
    if (!file.listedAll) {
        file.pictures.clear();
        bool all = true;
        collectPictures(file.scene->root, file.pictures, 1, all);
        file.listedAll = all;
    }
    return file.pictures;
}

TextHAlign hAlignOf(const std::string& s) {
    if (s == "center") return TextHAlign::Center;
    if (s == "right") return TextHAlign::Right;
    return TextHAlign::Left;
}

TextVAlign vAlignOf(const std::string& s) {
    if (s == "center") return TextVAlign::Center;
    if (s == "bottom") return TextVAlign::Bottom;
    return TextVAlign::Top;
}

class Builder {
  public:
    std::shared_ptr<Node> build(const NodeDescription& d) {
        std::shared_ptr<Node> node = make(d);
        apply(d, *node);
        for (const auto& child : d.children) node->addChild(build(child), child.z);
        return node;
    }

    // Files being built, outermost first: a file that embeds itself is cut off.
    std::vector<std::string> files;
    // The lists of pictures this load queued on the decode pool (the parsed files' own,
    // which stay put while it builds).
    std::vector<const std::vector<std::string>*> pictures;

  private:
    std::shared_ptr<Node> make(const NodeDescription& d) {
        switch (d.type) {
            case SceneNodeType::Node:
                return Node::create();
            case SceneNodeType::Sprite: {
                auto sprite = face(d.image, d.frame, d.sheet);
                if (!sprite) sprite = Sprite::create();
                sprite->setFlippedX(d.flipX);
                sprite->setFlippedY(d.flipY);
                return sprite;
            }
            case SceneNodeType::Button: {
                auto button = ButtonWidget::create();
                if (auto f = face(d.image, d.frame, d.sheet)) button->setNormalFace(f);
                if (auto f = face(d.pressedImage, d.pressedFrame, d.sheet))
                    button->setPressedFace(f);
                if (auto f = face(d.disabledImage, d.disabledFrame, d.sheet)) {
                    button->setDisabledFace(f);
                }
                button->setEnabled(d.enabled);
                button->setTouchEnabled(d.touchEnabled);
                return button;
            }
            case SceneNodeType::Particle:
                return ParticleSystem::create(d.file);
            case SceneNodeType::Text: {
                auto label = Label::create(d.text, d.font, d.fontSize);
                if (d.textColor) label->setTextColor(*d.textColor);
                label->setHorizontalAlignment(hAlignOf(d.hAlign));
                label->setVerticalAlignment(vAlignOf(d.vAlign));
                return label;
            }
            case SceneNodeType::Scene:
                return nested(d);
        }
        return Node::create();
    }

    std::shared_ptr<Node> nested(const NodeDescription& d) {
        auto node = NestedSceneNode::create(d.file);
        if (files.size() >= kMaxNesting) {
            log("scene file \"%s\": scene files nested more than %zu deep at \"%s\"; left empty",
                files.front().c_str(), kMaxNesting, d.file.c_str());
            return node;
        }
        bool fresh = false;
        ParsedFile* parsed = describe(d.file, &fresh);
        if (!parsed) return node;  // already logged; an empty node stands in
        const SceneDescription* inner = parsed->scene.get();
        for (const auto& f : files) {
            if (f == d.file) {
                log("scene file \"%s\": embeds itself through \"%s\"; left empty",
                    files.front().c_str(), d.file.c_str());
                return node;
            }
        }
        files.push_back(d.file);
        if (fresh) {
            // Read only now, so the outer file's list could not name its pictures.
            const auto& named = picturesOf(*parsed);
            textureCache().prefetch(named);
            pictures.push_back(&named);
        }
        // The embedding node takes the nested root's size and children; the nested
        // root's own place, look and tags are the embedding node's.
        if (inner->root.size) node->setContentSize(*inner->root.size);
        for (const auto& child : inner->root.children) node->addChild(build(child), child.z);
        files.pop_back();
        return node;
    }

    static void apply(const NodeDescription& d, Node& node) {
        node.setName(d.name);
        node.setTag(d.tag);
        node.setActionTag(d.actionTag);
        bool centred = d.type != SceneNodeType::Node && d.type != SceneNodeType::Scene;
        node.setAnchorPoint(d.anchor.value_or(centred ? Vec2{0.5f, 0.5f} : Vec2{0, 0}));
        if (d.position) node.setPosition(*d.position);
        if (d.size) {
            if (auto* label = dynamic_cast<Label*>(&node)) {
                label->setDimensions(*d.size);
            } else {
                node.setContentSize(*d.size);
            }
        }
        if (d.scale) node.setScale(d.scale->x, d.scale->y);
        if (d.rotation) node.setRotation(*d.rotation);
        if (d.opacity) node.setOpacity(*d.opacity);
        if (d.visible) node.setVisible(*d.visible);
        if (d.globalZ) node.setGlobalZOrder(*d.globalZ);
        if (d.color) node.setColor(*d.color);
        node.setLocalZOrder(d.z);
    }
};

}  // namespace

std::shared_ptr<Node> loadSceneFile(const std::string& path) {
    ParsedFile* parsed = describe(path);
    if (!parsed) return nullptr;
    Builder builder;
    builder.pictures.push_back(&picturesOf(*parsed));
    textureCache().prefetch(*builder.pictures.front());
    builder.files.push_back(path);
    // The description outlives the build: the parsed-file cache only grows meanwhile.
    auto root = builder.build(parsed->scene->root);
    // Every picture named was taken by its node; this only tidies the unexpected (and
    // leaves what others queued, such as the frame set-up's pictures).
    for (const auto* list : builder.pictures) textureCache().dropPrefetched(*list);
    return root;
}

std::shared_ptr<Timeline> loadTimeline(const std::string& path) {
    ParsedFile* parsed = describe(path);
    if (!parsed) return nullptr;
    return Timeline::create(parsed->scene->timeline);
}

const std::vector<std::string>& sceneFilePictures(const std::string& path) {
    static const std::vector<std::string> none;
    auto full = assetPaths().find(path);  // silent: the load reports a missing file
    if (!full) return none;
    auto it = cache().find(*full);
    if (it == cache().end() || !it->second.scene) return none;
    return picturesOf(it->second);
}

void clearSceneFileCache() {
    cache().clear();
}

}  // namespace eng
