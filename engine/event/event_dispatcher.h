// Touch and key listeners.
//
// One-by-one touch listeners: began returns true to claim the touch, which then
// receives moved, ended and cancelled. With swallowing on, a claimed touch goes to
// no lower listener; a began that returns false lets the touch go on.
// Order: fixed priorities below 0 first (lowest first), then scene-graph
// listeners from the node drawn on top down (global z, then the tree's draw
// order), then fixed priorities from 0 up. Listeners of nodes outside the
// running scene get nothing.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;          // design points
    Vec2 previousLocation;  // design points, at the last event of this touch
    Vec2 startLocation;     // design points, where it began
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended", "cancelled": the names traces and scripts use.
const char* touchPhaseName(TouchPhase phase);

enum class KeyCode { Unknown, Back, Backspace, Escape, Enter, Space, Left, Right, Up, Down };

class Listener {
  public:
    virtual ~Listener() = default;
    bool enabled = true;

  private:
    friend class EventDispatcher;
    Node* node_ = nullptr;  // scene-graph priority when set
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
    bool removed_ = false;
};

class TouchListener : public Listener {
  public:
    [[nodiscard]] static std::shared_ptr<TouchListener> create() {
        return std::make_shared<TouchListener>();
    }
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallowTouches = false;

  private:
    friend class EventDispatcher;
    std::set<int> claimed_;
};

class KeyListener : public Listener {
  public:
    [[nodiscard]] static std::shared_ptr<KeyListener> create() {
        return std::make_shared<KeyListener>();
    }
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
};

// Listeners taken out by removeAllListeners that a caller may have to give back.
struct SavedListeners {
    struct Entry {
        std::shared_ptr<Listener> listener;
        std::weak_ptr<Node> node;  // scene-graph priority: the node it belongs to
        bool fixed = false;        // fixed priority instead
        int fixedPriority = 0;
    };
    std::vector<Entry> entries;  // in the order they were added
};

class EventDispatcher {
  public:
    // Scene-graph priority: ordered by where `node` is drawn.
    void addListener(const std::shared_ptr<Listener>& listener, Node* node);
    // Fixed priority: negative before every scene-graph listener, others after.
    void addListenerFixed(const std::shared_ptr<Listener>& listener, int priority);
    void removeListener(const std::shared_ptr<Listener>& listener);
    void removeListenersForNode(Node* node);
    // Afterwards nothing reacts, menus included, until listeners are added again.
    void removeAllListeners();
    // Every listener now registered, to hand to restoreListeners after a
    // removeAllListeners that turned out to be premature (a capture that failed).
    SavedListeners saveListeners() const;
    // Adds back the saved listeners in their old order, at their old priorities; one
    // whose node has gone or that is registered again already is skipped.
    void restoreListeners(const SavedListeners& saved);
    size_t listenerCount() const;

    // Touch input in design points.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    void dispatchKey(KeyCode code, bool released);
    // Touches still claimed by some listener.
    bool touchActive(int id) const;

  private:
    std::vector<std::shared_ptr<Listener>> ordered(bool touch) const;
    bool reaches(const Listener& l) const;

    std::vector<std::shared_ptr<Listener>> touchListeners_;
    std::vector<std::shared_ptr<Listener>> keyListeners_;
    std::vector<Touch> touches_;
    uint64_t nextOrder_ = 0;
};

EventDispatcher& eventDispatcher();

}  // namespace eng
