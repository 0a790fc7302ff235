// Draw-order traversal.
#include "engine/core/draw_order.h"

#include <algorithm>

#include "engine/core/node.h"

namespace eng {
namespace {

// Flattens a node tree into draw entries, carrying transform, opacity and tint down from parent to
// child. The collecting call empties the list, starts the recursive walk from identity, full alpha
// and white, then reorders by global z if some node has a non-zero one. Entries hold plain node
// pointers, so the list must not be used after its nodes are gone.
Color3 multiply(Color3 a, Color3 b) {
    return {static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
            static_cast<uint8_t>(a.b * b.b / 255)};
}

void visit(const Node& node, const Affine& parentWorld, float parentAlpha, Color3 parentTint,
           bool visibleOnly, std::vector<DrawEntry>& out) {
    if (visibleOnly && !node.isVisible()) return;
    Affine world = parentWorld * node.nodeToParentTransform();
    float alpha = parentAlpha * static_cast<float>(node.opacity()) / 255.0f;
    Color3 tint = multiply(parentTint, node.color());
    // The first loop below stops at the first child whose local z is not negative, so the children
    // must be in order before it runs.
    node.sortChildren();
    const auto& kids = node.children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) {
        visit(*kids[i], world, alpha, tint, visibleOnly, out);
    }
    out.push_back({&node, world, alpha, tint});
    for (; i < kids.size(); ++i) visit(*kids[i], world, alpha, tint, visibleOnly, out);
}

}  // namespace

std::vector<DrawEntry> collectDrawOrder(const Node& root, bool visibleOnly) {
    std::vector<DrawEntry> out;
    collectDrawOrder(root, visibleOnly, out);
    return out;
}

void collectDrawOrder(const Node& root, bool visibleOnly, std::vector<DrawEntry>& out) {
    out.clear();
    visit(root, Affine{}, 1.0f, Color3{}, visibleOnly, out);
    bool anyGlobal = std::any_of(out.begin(), out.end(),
                                 [](const DrawEntry& e) { return e.node->globalZOrder() != 0; });
    if (anyGlobal) {
        // Stable, so nodes with equal global z keep the order the walk gave them.
        std::stable_sort(out.begin(), out.end(), [](const DrawEntry& a, const DrawEntry& b) {
            return a.node->globalZOrder() < b.node->globalZOrder();
        });
    }
}

}  // namespace eng
