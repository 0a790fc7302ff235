// Node tree, transforms, running state, actions and schedules of one node.
#include "engine/core/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/action/action_state.h"
#include "engine/core/stable_math.h"
#include "engine/director/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"

namespace eng {
namespace {
// Keeps the parent and child links of the node tree, computes transforms, and runs the actions and
// schedules attached to each node. Adding a child to a running node enters it at once, and
// removing a running child makes it exit first. New work registers the node with the director,
// whose per-frame updates then step it. Both update passes share one flag: while it is set,
// stopped entries are only marked dead, and they are erased when the pass ends. The counter below
// numbers insertions across all nodes, which settles the order of siblings with equal local z.
uint64_t g_arrivalCounter = 0;
}

std::shared_ptr<Node> Node::create() {
    return std::make_shared<Node>();
}

Node::Node() = default;

Node::~Node() {
    // Children can outlive this node if someone else holds them, so their plain parent pointers
    // are cleared before they dangle.
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
    eventDispatcher().removeListenersForNode(this);
}

// ---- tree ----

void Node::addChild(std::shared_ptr<Node> child) {
    int z = child ? child->localZ_ : 0;
    insertChild(std::move(child), z);
}

void Node::addChild(std::shared_ptr<Node> child, int localZ) {
    insertChild(std::move(child), localZ);
}

void Node::addChild(std::shared_ptr<Node> child, int localZ, int tag) {
    if (child) child->tag_ = tag;
    insertChild(std::move(child), localZ);
}

void Node::addChild(std::shared_ptr<Node> child, int localZ, const std::string& name) {
    if (child) child->name_ = name;
    insertChild(std::move(child), localZ);
}

void Node::insertChild(std::shared_ptr<Node> child, int localZ) {
    if (!child) return;
    assert(child->parent_ == nullptr && "addChild of a node that already has a parent");
    assert(child.get() != this && "a node cannot be its own child");
    // Repeats the asserts as a real check, since builds with NDEBUG drop them; the child is then
    // left where it was.
    if (child->parent_ || child.get() == this) {
        log("addChild of a node that already has a parent (or of a node to itself): ignored");
        return;
    }
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = ++g_arrivalCounter;
    children_.push_back(child);
    childrenSorted_ = false;
    // The child is already linked and in the list here, so its handlers can use parent() and even
    // remove it again.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // Only marks the parent's list as unsorted; the sort waits for the next sortChildren, so many
    // changes cost one sort.
    if (parent_) parent_->childrenSorted_ = false;
}

void Node::sortChildren() const {
    if (childrenSorted_) return;
    auto& kids = const_cast<std::vector<std::shared_ptr<Node>>&>(children_);
    std::stable_sort(kids.begin(), kids.end(), [](const auto& a, const auto& b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

void Node::removeChild(Node* child, bool cleanupChild) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Keep the child alive until it has been told it left.
    std::shared_ptr<Node> keep = *it;
    children_.erase(it);
    // The child has left the list but still has its parent pointer while onExit and cleanup run.
    if (keep->running_) keep->onExit();
    // Without cleanup, the child's actions and schedules stay in place but stand still, because
    // updates skip a node that is not running. Entering a scene again resumes them.
    if (cleanupChild) keep->cleanup();
    keep->parent_ = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanupChild);
}

void Node::removeAllChildren(bool cleanupChildren) {
    // The list is taken out first, so handlers that look at this node's children or change them do
    // not disturb the loop.
    auto kids = std::move(children_);
    children_.clear();
    for (auto& child : kids) {
        if (child->running_) child->onExit();
        if (cleanupChildren) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only; with duplicate tags, the first in the list's current order
    // wins.
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

std::shared_ptr<Node> Node::sharedChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
    }
    return nullptr;
}

// ---- transforms ----

Affine Node::nodeToParentTransform() const {
    // Translate the anchor to the origin, scale, rotate clockwise, then move to
    // the position.
    float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
    float cs = static_cast<float>(stableCos(rad)), sn = static_cast<float>(stableSin(rad));
    if (rotation_ == 0) cs = 1, sn = 0;
    float ax = anchor_.x * size_.width, ay = anchor_.y * size_.height;
    Affine m;
    m.a = cs * scaleX_;
    m.b = sn * scaleX_;
    m.c = -sn * scaleY_;
    m.d = cs * scaleY_;
    // Chosen so that the anchor lands on the position. With size 100 by 50, anchor (0.5, 0.5),
    // scale 2 and position (200, 100), the translation is (100, 50), and the local point (50, 25)
    // maps to (200, 100).
    m.tx = static_cast<float>(px_) - (m.a * ax + m.c * ay);
    m.ty = static_cast<float>(py_) - (m.b * ax + m.d * ay);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, size_.width, size_.height});
}

// ---- running state ----

void Node::onEnter() {
    // Set before the children are told, so a child added by one of their handlers is entered by
    // insertChild straight away.
    running_ = true;
    sortChildren();
    // Children may be added or removed by their own notifications.
    auto kids = children_;
    for (auto& child : kids) {
        // Skips children that were removed meanwhile, and those already entered by being removed
        // and added again.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
    // Registers work that was added before the node was shared, or that was kept while it was out
    // of the scene.
    if (hasActiveWork()) markActive();
}

void Node::onEnterTransitionDidFinish() {
    auto kids = children_;
    for (auto& child : kids) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    auto kids = children_;
    for (auto& child : kids) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    // Cleared last, so this node still counts as running while its children exit.
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    eventDispatcher().removeListenersForNode(this);
    for (auto& child : children_) child->cleanup();
}

void Node::draw(Renderer&, const Affine&, float, Color3) const {}

// ---- actions ----

void Node::markActive() {
    // Keeps the node from being registered twice; activeListDropped resets the flag.
    if (inActiveList_) return;
    auto self = weak_from_this();
    if (self.expired()) {
        // Not owned by a shared_ptr yet (still in its constructor): the work waits
        // until the node enters a scene, which registers it again.
        log("node \"%s\": actions or schedules added before it was shared; they start when it "
            "enters a scene",
            name_.c_str());
        return;
    }
    inActiveList_ = true;
    director().addActiveNode(self);
}

void Node::runAction(const Action& action, int tag) {
    if (!action) return;
    // Stamped with the current frame, so the first step comes in a later one.
    actions_.push_back({action.def()->make(), tag, director().frame(), false, false});
    markActive();
}

void Node::stopAllActions() {
    for (auto& a : actions_) a.dead = true;
    // Erasing during an update would shift the entries under its index loop, so the running pass
    // does the erasing at its end.
    if (!updating_) compactDead();
}

void Node::stopActionByTag(int tag) {
    for (auto& a : actions_) {
        if (a.tag == tag && !a.dead) {
            a.dead = true;
            // Stops one action only; others with the same tag go on.
            break;
        }
    }
    if (!updating_) compactDead();
}

size_t Node::numberOfRunningActions() const {
    return static_cast<size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](const auto& a) { return !a.dead; }));
}

bool Node::hasActionWithTag(int tag) const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [tag](const auto& a) { return !a.dead && a.tag == tag; });
}

void Node::compactDead() {
    std::erase_if(actions_, [](const RunningAction& a) { return a.dead; });
    std::erase_if(schedules_, [](const Schedule& s) { return s.dead; });
}

void Node::updateActions(double dt, uint64_t frame) {
    if (!running_ || actions_.empty()) return;
    updating_ = true;
    // Index loop: steps may append actions (which wait for the next frame).
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].dead || actions_[i].startFrame >= frame) continue;
        // The state is held by unique_ptr, so this pointer stays good if a step appends an action
        // and the vector reallocates. References to the entry itself would not, hence the repeated
        // indexing.
        ActionState* state = actions_[i].state.get();
        if (!actions_[i].started) {
            actions_[i].started = true;
            state->start(*this);
        }
        double left = state->step(*this, dt);
        // A result of zero or more means the action has finished; a negative one keeps it for the
        // next frame.
        if (left >= 0) actions_[i].dead = true;
    }
    updating_ = false;
    compactDead();
}

// ---- schedules ----

void Node::schedule(const std::string& key, double interval, std::function<void(double)> fn) {
    for (auto& s : schedules_) {
        if (s.key == key && !s.dead) {
            // Scheduling a live key again swaps the interval and callback but keeps the time
            // already elapsed.
            s.interval = interval;
            s.fn = std::move(fn);
            return;
        }
    }
    schedules_.push_back({key, interval, 0, false, std::move(fn), director().frame()});
    markActive();
}

void Node::scheduleOnce(const std::string& key, double delaySeconds, std::function<void()> fn) {
    // Replaces any entry with this key, so the delay counts from zero.
    unschedule(key);
    schedules_.push_back(
        {key, delaySeconds, 0, true, [f = std::move(fn)](double) { f(); }, director().frame()});
    markActive();
}

void Node::unschedule(const std::string& key) {
    for (auto& s : schedules_) {
        if (s.key == key) s.dead = true;
    }
    if (!updating_) compactDead();
}

void Node::unscheduleAll() {
    for (auto& s : schedules_) s.dead = true;
    if (!updating_) compactDead();
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(schedules_.begin(), schedules_.end(),
                       [&key](const auto& s) { return !s.dead && s.key == key; });
}

void Node::updateSchedules(double dt, uint64_t frame) {
    if (!running_ || schedules_.empty()) return;
    updating_ = true;
    for (size_t i = 0; i < schedules_.size(); ++i) {
        if (schedules_[i].dead || schedules_[i].startFrame >= frame) continue;
        Schedule& s = schedules_[i];
        s.elapsed += dt;
        // The small tolerance keeps rounding in the summed dt from pushing a due call to the next
        // frame.
        if (s.elapsed + kTimeEpsilon < s.interval) continue;
        double elapsed = s.elapsed;
        if (s.once) {
            // Marked before the call, so the callback can schedule the same key again as a new
            // entry.
            s.dead = true;
        } else {
            // Runs at most once per frame and carries the rest over: with interval 0.5 and 1.2
            // elapsed, it runs once, keeps 0.7 and is due again next frame.
            s.elapsed = s.interval > 0 ? s.elapsed - s.interval : 0;
        }
        // Copy: the callback may reschedule and reallocate the list.
        auto fn = s.fn;
        fn(elapsed);
    }
    updating_ = false;
    compactDead();
}

void Node::activeListDropped() {
    inActiveList_ = false;
}

}  // namespace eng
