// The order in which a tree is drawn: by global z-order, then the tree's own
// order (children with negative local z, the node itself, then the rest). Touch
// dispatch walks the same order backwards, so the node drawn on top goes first.
#pragma once

#include <vector>

#include "engine/core/geometry.h"

namespace eng {

class Node;

struct DrawEntry {
    const Node* node;
    Affine world;  // node-to-world transform
    float alpha;   // 0..1, opacity multiplied down the tree
    Color3 tint;   // colour multiplied down the tree
};

// visibleOnly skips invisible nodes and their subtrees (drawing); otherwise
// every node is listed (listener priority).
std::vector<DrawEntry> collectDrawOrder(const Node& root, bool visibleOnly);
// The same into `out`, whose storage is kept from call to call (a frame's walk).
void collectDrawOrder(const Node& root, bool visibleOnly, std::vector<DrawEntry>& out);

}  // namespace eng
