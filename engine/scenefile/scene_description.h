// A scene file parsed once into plain values (format in assets/FORMATS.md, "Scene
// files"): the node tree to build fresh on every load, and the timeline data that
// every Timeline of the file shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/node.h"
#include "engine/scenefile/timeline_data.h"

namespace eng {

enum class SceneNodeType { Node, Sprite, Button, Particle, Text, Scene };

struct NodeDescription {
    SceneNodeType type = SceneNodeType::Node;
    std::string name;
    int tag = kNoTag;
    int actionTag = kNoTag;
    std::optional<Vec2> position;
    std::optional<Vec2> anchor;
    std::optional<Size> size;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<uint8_t> opacity;
    std::optional<bool> visible;
    int z = 0;
    std::optional<float> globalZ;
    std::optional<Color3> color;

    // sprite and button faces: an image path, or a sheet frame (after loading `sheet`).
    std::string image, frame, sheet;
    std::string pressedImage, pressedFrame;
    std::string disabledImage, disabledFrame;
    bool flipX = false, flipY = false;
    // button
    bool enabled = true;
    bool touchEnabled = true;
    // particle file, or the nested scene file
    std::string file;
    // text
    std::string text, font;
    float fontSize = 24;
    std::optional<Color4> textColor;
    std::string hAlign, vAlign;  // "left"/"center"/"right", "top"/"center"/"bottom"

    std::vector<NodeDescription> children;
};

struct SceneDescription {
    std::string source;  // the path it was loaded by, for log lines
    NodeDescription root;
    // Always present: a file without a timeline has an empty one.
    std::shared_ptr<const TimelineData> timeline;
};

// Reads and checks one file; null, with a log line naming the file and the place of
// the fault, when it is unreadable or malformed.
[[nodiscard]] std::shared_ptr<const SceneDescription> parseSceneFile(const std::string& fullPath,
                                                                     const std::string& source);

}  // namespace eng
