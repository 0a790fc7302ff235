// Touch and key dispatch.
#include "engine/event/event_dispatcher.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/draw_order.h"
#include "engine/core/scene.h"
#include "engine/director/director.h"

namespace eng {

// Keeps the registered touch and key listeners and delivers input to them in priority order. Each
// dispatch walks a list built afresh by ordered(), so handlers may add or remove listeners
// meanwhile; the removed_ flag, tested through reaches(), stops delivery to those taken out on the
// way. A touch is tracked in touches_ from began until ended or cancelled, and each touch listener
// remembers the ids it claimed, which decides who gets the later phases. Listeners can also be
// saved and put back around a full removal.
EventDispatcher& eventDispatcher() {
    static EventDispatcher d;
    return d;
}

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

namespace {
// The dynamic type picks the list, and the static casts in the dispatch methods rely on it:
// whatever is not a TouchListener lands in keyListeners_ and is treated as a KeyListener.
bool isTouch(const Listener& l) {
    return dynamic_cast<const TouchListener*>(&l) != nullptr;
}
}  // namespace

// The node is held as a raw pointer that reaches() dereferences, so its listeners must be removed
// before it is destroyed. The order number comes from one counter shared by both lists, which lets
// saveListeners() rebuild the overall order of adding.
void EventDispatcher::addListener(const std::shared_ptr<Listener>& listener, Node* node) {
    if (!listener || !node) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->order_ = ++nextOrder_;
    listener->removed_ = false;
    (isTouch(*listener) ? touchListeners_ : keyListeners_).push_back(listener);
}

void EventDispatcher::addListenerFixed(const std::shared_ptr<Listener>& listener, int priority) {
    if (!listener) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = ++nextOrder_;
    listener->removed_ = false;
    (isTouch(*listener) ? touchListeners_ : keyListeners_).push_back(listener);
}

void EventDispatcher::removeListener(const std::shared_ptr<Listener>& listener) {
    if (!listener) return;
    // A dispatch in progress holds its own copy of the list, so erasing alone would not stop it;
    // the flag does.
    listener->removed_ = true;
    std::erase(touchListeners_, listener);
    std::erase(keyListeners_, listener);
}

void EventDispatcher::removeListenersForNode(Node* node) {
    auto drop = [node](const std::shared_ptr<Listener>& l) {
        if (l->node_ != node) return false;
        l->removed_ = true;
        return true;
    };
    std::erase_if(touchListeners_, drop);
    std::erase_if(keyListeners_, drop);
}

void EventDispatcher::removeAllListeners() {
    for (auto& l : touchListeners_) l->removed_ = true;
    for (auto& l : keyListeners_) l->removed_ = true;
    touchListeners_.clear();
    keyListeners_.clear();
    // Forgetting the touches makes later moves and ends of fingers still down fall away in
    // dispatchTouch() until they begin again.
    touches_.clear();
}

SavedListeners EventDispatcher::saveListeners() const {
    std::vector<std::shared_ptr<Listener>> all = touchListeners_;
    all.insert(all.end(), keyListeners_.begin(), keyListeners_.end());
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a->order_ < b->order_; });
    SavedListeners saved;
    for (const auto& l : all) {
        SavedListeners::Entry e{l, {}, l->node_ == nullptr, l->fixedPriority_};
        // Saved as a weak pointer, so the snapshot neither keeps the node alive nor dangles if it
        // dies before the restore.
        if (l->node_) e.node = l->node_->weak_from_this();
        saved.entries.push_back(std::move(e));
    }
    return saved;
}

void EventDispatcher::restoreListeners(const SavedListeners& saved) {
    auto registered = [this](const Listener* l) {
        auto same = [l](const std::shared_ptr<Listener>& r) { return r.get() == l; };
        return std::any_of(touchListeners_.begin(), touchListeners_.end(), same) ||
               std::any_of(keyListeners_.begin(), keyListeners_.end(), same);
    };
    for (const auto& e : saved.entries) {
        // Skipping registered listeners keeps a repeated restore from delivering each event twice
        // to the same one.
        if (!e.listener || registered(e.listener.get())) continue;
        // The touches it had claimed were dropped with it.
        if (auto* t = dynamic_cast<TouchListener*>(e.listener.get())) t->claimed_.clear();
        if (e.fixed) {
            addListenerFixed(e.listener, e.fixedPriority);
        } else if (auto node = e.node.lock()) {
            addListener(e.listener, node.get());
        }
    }
}

size_t EventDispatcher::listenerCount() const {
    return touchListeners_.size() + keyListeners_.size();
}

bool EventDispatcher::reaches(const Listener& l) const {
    if (l.removed_ || !l.enabled) return false;
    return l.node_ == nullptr || l.node_->isRunning();
}

// Builds three groups and joins them. For example, priorities -5 and -1 come first, then node
// listeners with draw ranks 7 and 3, then priorities 0 and 2. Equal priorities keep the order of
// adding. Listeners that cannot be reached now are left out.
std::vector<std::shared_ptr<Listener>> EventDispatcher::ordered(bool touch) const {
    const auto& all = touch ? touchListeners_ : keyListeners_;
    std::vector<std::shared_ptr<Listener>> below, graph, above;
    for (const auto& l : all) {
        if (!reaches(*l)) continue;
        if (l->node_) {
            graph.push_back(l);
        } else {
            (l->fixedPriority_ < 0 ? below : above).push_back(l);
        }
    }
    auto byPriority = [](const auto& a, const auto& b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::sort(below.begin(), below.end(), byPriority);
    std::sort(above.begin(), above.end(), byPriority);
    if (!graph.empty()) {
        // Rank 0: not drawn; else one past the node's last place in the draw order. Only
        // the listeners' nodes are looked up, in a sorted table: the tree has far more.
        std::vector<std::pair<const Node*, size_t>> rank;
        rank.reserve(graph.size());
        for (const auto& l : graph) rank.emplace_back(l->node_, 0);
        auto before = [](const auto& a, const auto& b) {
            return std::less<const Node*>{}(a.first, b.first);
        };
        std::sort(rank.begin(), rank.end(), before);
        // Every rank is still 0 here, so entries of the same node are equal and collapse into one,
        // which place() can then find by binary search.
        rank.erase(std::unique(rank.begin(), rank.end()), rank.end());
        auto place = [&](const Node* n) {
            auto it = std::lower_bound(rank.begin(), rank.end(),
                                       std::pair<const Node*, size_t>{n, 0}, before);
            return it != rank.end() && it->first == n ? it : rank.end();
        };
        if (Scene* scene = director().runningScene()) {
            auto order = collectDrawOrder(*scene, false);
            for (size_t i = 0; i < order.size(); ++i) {
                // A node that occurs more than once in the draw order overwrites its earlier rank,
                // so the last place counts. The added 1 keeps the first drawn node apart from rank
                // 0.
                if (auto it = place(order[i].node); it != rank.end()) it->second = i + 1;
            }
        }
        auto rankOf = [&](const Node* n) {
            auto it = place(n);
            return it == rank.end() ? size_t{0} : it->second;
        };
        std::stable_sort(graph.begin(), graph.end(), [&](const auto& a, const auto& b) {
            size_t ra = rankOf(a->node_), rb = rankOf(b->node_);
            if (ra != rb) return ra > rb;  // drawn later = on top = first
            return a->order_ < b->order_;
        });
    }
    below.insert(below.end(), graph.begin(), graph.end());
    below.insert(below.end(), above.begin(), above.end());
    return below;
}

// True from began until ended or cancelled, whether or not a listener claimed the touch.
bool EventDispatcher::touchActive(int id) const {
    return std::any_of(touches_.begin(), touches_.end(),
                       [id](const Touch& t) { return t.id == id; });
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    // Touches are ignored while scenes cross-fade.
    if (director().isInTransition()) return;
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
    Touch touch;
    if (phase == TouchPhase::Began) {
        // An id that begins again replaces its old entry, so touches_ holds each id at most once.
        if (it != touches_.end()) touches_.erase(it);
        touch = {id, location, location, location};
        touches_.push_back(touch);
    } else {
        // Without a tracked began, as after removeAllListeners(), the event is dropped.
        if (it == touches_.end()) return;
        it->previousLocation = it->location;
        it->location = location;
        // Handlers get this copy, because the entry may be erased just below and a handler may
        // itself change touches_.
        touch = *it;
        if (phase != TouchPhase::Moved) touches_.erase(it);
    }

    for (const auto& base : ordered(true)) {
        auto* l = static_cast<TouchListener*>(base.get());
        if (!reaches(*l)) continue;  // removed by an earlier handler of this event
        if (phase == TouchPhase::Began) {
            bool claimed = l->onBegan ? l->onBegan(touch) : false;
            // The handler may have removed its own listener; its claim is then not recorded, and
            // the touch goes on to lower listeners.
            if (claimed && !l->removed_) {
                l->claimed_.insert(id);
                if (l->swallowTouches) break;
            }
            continue;
        }
        if (!l->claimed_.count(id)) continue;
        // The claim is dropped before the handler runs, so the listener no longer holds this id if
        // the handler starts further input.
        if (phase != TouchPhase::Moved) l->claimed_.erase(id);
        const auto& handler = phase == TouchPhase::Moved   ? l->onMoved
                              : phase == TouchPhase::Ended ? l->onEnded
                                                           : l->onCancelled;
        if (handler) handler(touch);
        // Reached only by a listener that claimed the touch. Several listeners that do not swallow
        // can share one touch, and each gets its later phases.
        if (l->swallowTouches) break;
    }
}

// Keys have no claiming: every reachable listener gets the event, and a handler can keep it from a
// later one only by removing or disabling that listener. Unlike touches, keys are delivered during
// a fade too.
void EventDispatcher::dispatchKey(KeyCode code, bool released) {
    for (const auto& base : ordered(false)) {
        auto* l = static_cast<KeyListener*>(base.get());
        if (!reaches(*l)) continue;
        const auto& handler = released ? l->onReleased : l->onPressed;
        if (handler) handler(code);
    }
}

}  // namespace eng
