// The overlays' scene files (the exit dialog, the main menu's panel and its exit
// dialog) are all placed the same way: centred at a point, drawn over the scene at a
// global z-order, their timeline stopped at frame 0 so everything starts out of view.
// And each overlay owns the back key through one fixed-priority listener.
#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/event/event_dispatcher.h"

namespace eng {
class Node;
class Timeline;
}  // namespace eng

struct DialogFile {
    eng::Node* root = nullptr;  // null when the file did not load
    std::shared_ptr<eng::Timeline> timeline;
    eng::Node* text = nullptr;  // the root's child "text", where the buttons are
};

// Loads `file` into `parent` (local z 0) centred at `centre`, at global z-order
// `globalZ`, its timeline stopped at frame 0. A file that does not load is logged as
// "<who>: <file> did not load; <consequence>" and adds nothing.
DialogFile addDialogFile(eng::Node* parent, const std::string& file, eng::Vec2 centre,
                         float globalZ, const char* who, const char* consequence);

// A key listener at fixed `priority` that hands every released key to
// `owner->onKeyReleased` while the owner lives.
template <typename T>
std::shared_ptr<eng::KeyListener> addBackKeyListener(T* owner, int priority) {
    auto listener = eng::KeyListener::create();
    std::weak_ptr<eng::Node> self = owner->weak_from_this();
    listener->onReleased = [self](eng::KeyCode key) {
        if (auto node = self.lock()) static_cast<T*>(node.get())->onKeyReleased(key);
    };
    eng::eventDispatcher().addListenerFixed(listener, priority);
    return listener;
}
