// The node tree: every drawn or grouped thing is a node held by std::shared_ptr.
// A parent owns its children; a child knows its parent by plain pointer.
// Positions are in the parent's space; the position is where the anchor point
// (a fraction of the content size) sits. Rotation is in degrees, clockwise.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/action.h"
#include "engine/core/geometry.h"

namespace eng {

class ActionState;
class Renderer;

inline constexpr int kNoTag = -1;

class Node : public std::enable_shared_from_this<Node> {
  public:
    [[nodiscard]] static std::shared_ptr<Node> create();
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Tree.
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, int localZ);
    void addChild(std::shared_ptr<Node> child, int localZ, int tag);
    void addChild(std::shared_ptr<Node> child, int localZ, const std::string& name);
    // Removing with cleanup stops the child's actions, schedules and listeners.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    std::shared_ptr<Node> sharedChildByTag(int tag) const;
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    Node* parent() const { return parent_; }
    // Children in draw order (local z, then order of arrival).
    void sortChildren() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Timelines animate the nodes whose action tag their tracks name.
    int actionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }

    // Geometry.
    Vec2 position() const { return {static_cast<float>(px_), static_cast<float>(py_)}; }
    void setPosition(Vec2 p) { px_ = p.x, py_ = p.y; }
    void setPosition(float x, float y) { px_ = x, py_ = y; }
    float positionX() const { return static_cast<float>(px_); }
    float positionY() const { return static_cast<float>(py_); }
    void setPositionX(float x) { px_ = x; }
    void setPositionY(float y) { py_ = y; }
    // The position kept in double precision, so relative moves that cancel out
    // (a shake: +d, then -d, forever) come back exactly to where they began.
    double exactX() const { return px_; }
    double exactY() const { return py_; }
    void setExactPosition(double x, double y) { px_ = x, py_ = y; }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Size contentSize() const { return size_; }
    virtual void setContentSize(Size s) { size_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; meaningful when both axes agree.
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // Look.
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    Color3 color() const { return color_; }
    virtual void setColor(Color3 c) { color_ = c; }
    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }

    // Transforms.
    Affine nodeToParentTransform() const;
    Affine parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // Axis-aligned box of the content in the parent's space.
    Rect boundingBox() const;

    // Running state: a node runs while it is in the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    // Called after onEnter once the scene's entry is complete (at once for a
    // plain switch, at the end of a fade).
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();

    // Actions. A node's actions die with it.
    void runAction(const Action& action, int tag = kNoTag);
    void stopAllActions();
    void stopActionByTag(int tag);
    // Also stops actions of this tag started later in the same frame.
    size_t numberOfRunningActions() const;
    bool hasActionWithTag(int tag) const;

    // Schedules: fn(dt) every `interval` seconds (0 = every frame).
    void schedule(const std::string& key, double interval, std::function<void(double)> fn);
    void scheduleOnce(const std::string& key, double delay, std::function<void()> fn);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // Stops actions and schedules here and below, and removes their event listeners.
    virtual void cleanup();

    // Drawing hook: nodes that show something override it.
    virtual void draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const;
    // Whether drawing should pass this node's opacity and colour down to children.
    bool cascadesOpacity() const { return true; }

    // Called by the director once per frame for nodes with actions or schedules:
    // all actions of the scene first, then all schedules.
    void updateActions(double dt, uint64_t frame);
    void updateSchedules(double dt, uint64_t frame);
    bool hasActiveWork() const { return !actions_.empty() || !schedules_.empty(); }
    // The director dropped this node from its list of nodes with work.
    void activeListDropped();

  private:
    struct RunningAction {
        std::unique_ptr<ActionState> state;
        int tag;
        uint64_t startFrame;
        bool started = false;
        bool dead = false;
    };
    struct Schedule {
        std::string key;
        double interval;
        double elapsed = 0;
        bool once;
        std::function<void(double)> fn;
        uint64_t startFrame;
        bool dead = false;
    };

    void insertChild(std::shared_ptr<Node> child, int localZ);
    void markActive();
    void compactDead();

    std::vector<std::shared_ptr<Node>> children_;
    Node* parent_ = nullptr;
    mutable bool childrenSorted_ = true;
    uint64_t arrival_ = 0;

    int tag_ = kNoTag;
    int actionTag_ = kNoTag;
    std::string name_;

    double px_ = 0, py_ = 0;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3 color_;
    int localZ_ = 0;
    float globalZ_ = 0;
    bool running_ = false;

    std::vector<RunningAction> actions_;
    std::vector<Schedule> schedules_;
    bool inActiveList_ = false;
    bool updating_ = false;
};

using NodePtr = std::shared_ptr<Node>;

// Makes a node of type T and runs its init(args...); null when init fails.
template <typename T, typename... Args>
std::shared_ptr<T> makeNode(Args&&... args) {
    auto node = std::make_shared<T>();
    if (!node->init(std::forward<Args>(args)...)) return nullptr;
    return node;
}

}  // namespace eng
