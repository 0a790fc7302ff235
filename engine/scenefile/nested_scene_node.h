// A node of a scene file that embeds another scene file: the nested file's tree
// is built under it. It marks the border between two files for timelines: a
// timeline of the outer file animates this node but nothing below it, and a
// timeline of the nested file run on it animates what is below, not the node
// itself (its action tag belongs to the outer file).
#pragma once

#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class NestedSceneNode : public Node {
  public:
    [[nodiscard]] static std::shared_ptr<NestedSceneNode> create(std::string file) {
        auto node = std::make_shared<NestedSceneNode>();
        node->file_ = std::move(file);
        return node;
    }
    // The nested file's path as the scene file wrote it.
    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

}  // namespace eng
