// Tool steps over the toolkit: every move here is one of Animations' own, so the
// activities' tools glide, bob and leave the screen exactly as the toolkit does.
#include "components/tool_steps.h"

#include "engine/core/node.h"
#include "engine/platform/log.h"
#include "shell/animations.h"

namespace {

// The toolkit's screen edges, for the parking done without an action: a node parked
// there ends fully outside the 640 x 960 design area.
constexpr float kEdgeMargin = 50;  // points beyond the left and bottom edges
constexpr float kRightEdge = 690;  // design width plus the margin

}  // namespace

void ToolSteps::bind(Animations& layer, eng::Node* root, int count, const std::string& prefix) {
    layer_ = &layer;
    tools_.clear();
    step_ = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        eng::Node* node = root ? root->getChildByName(name) : nullptr;
        if (!node) {
            eng::log("tool steps: no %s in the scene file", name.c_str());
            auto standIn = eng::Node::create();
            node = standIn.get();
            if (root) {
                root->addChild(std::move(standIn));
            } else {
                layer.addChild(std::move(standIn));
            }
        }
        tools_.push_back({node, node->position(), ToolState::Resting});
    }
}

int ToolSteps::add(eng::Node* node) {
    if (!node) {
        eng::log("tool steps: no node to add");
        return -1;
    }
    tools_.push_back({node, node->position(), ToolState::Resting});
    return count() - 1;
}

bool ToolSteps::hits(int i, eng::Vec2 p) const {
    return node(i)->boundingBox().contains(p);
}

void ToolSteps::bob(int i, float t) {
    if (layer_) layer_->shakeNode(node(i), 0, kBobHeight, t);
}

void ToolSteps::glideHome(int i, bool stopFirst) {
    if (layer_) layer_->resetPosition(node(i), home(i), stopFirst);
}

// A zero-time move is a park: the node is outside at once, not on the next update,
// so a glide started in the same frame (an entry's fly-in) starts from outside.
void ToolSteps::slideOffLeft(int i, float t) {
    eng::Node* n = node(i);
    if (t <= 0) {
        n->setPosition({-kEdgeMargin - n->contentSize().width, home(i).y});
    } else if (layer_) {
        layer_->setPositionScreenLeft(n, home(i), t);
    }
}

void ToolSteps::slideOffRight(int i, float t) {
    eng::Node* n = node(i);
    if (t <= 0) {
        n->setPosition({n->contentSize().width + kRightEdge, home(i).y});
    } else if (layer_) {
        layer_->setPositionScreenRight(n, home(i), t);
    }
}

void ToolSteps::slideOffBottom(int i, float t) {
    eng::Node* n = node(i);
    if (t <= 0) {
        n->setPosition({home(i).x, -kEdgeMargin - n->contentSize().height});
    } else if (layer_) {
        layer_->setPositionScreenButtom(n, home(i), t);
    }
}

void ToolSteps::pick(int i, int z) {
    if (layer_) layer_->onBtnTouchDrag(node(i), true);
    node(i)->setLocalZOrder(z);
    setState(i, ToolState::Held);
}

void ToolSteps::release(int i, ToolRelease what) {
    if (layer_) layer_->onBtnTouchEnded(node(i), home(i), what);
    setState(i, ToolState::Resting);
}
