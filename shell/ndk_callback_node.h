// NDKCallbackNode: one registered bridge handler (group, message name, member-function
// selector, target node). The target is held weakly, so a handler whose scene has been
// released stays in the list, harmless, until its group is next cleared.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/node.h"

// The handler of a bridge message: a member function of a node, called with the target
// itself and the message's converted parameters (an NDKValue*, null when there were none).
using NDKSelector = void (eng::Node::*)(eng::Node* node, void* data);

// Turns a handler of a class derived from eng::Node into an NDKSelector:
//   ndkSelector(&loadBanner::returnFromBanner)
template <typename T>
NDKSelector ndkSelector(void (T::*handler)(eng::Node*, void*)) {
    static_assert(std::is_base_of_v<eng::Node, T>, "bridge targets are nodes");
    return static_cast<NDKSelector>(handler);
}

class NDKCallbackNode {
  public:
    // The target must already be held by a std::shared_ptr (made with create()); a node
    // that is not yet shared counts as released and its messages are dropped.
    NDKCallbackNode(std::string groupName, std::string name, NDKSelector selector,
                    eng::Node* target);

    NDKSelector getSelector() const { return selector_; }
    const std::string& getName() const { return name_; }
    const std::string& getGroup() const { return group_; }
    // The target, or null once it has been released.
    [[nodiscard]] eng::Node* getTarget() const { return target_.lock().get(); }
    std::shared_ptr<eng::Node> lockTarget() const { return target_.lock(); }

  private:
    NDKSelector selector_;
    std::string name_;
    std::string group_;
    std::weak_ptr<eng::Node> target_;
};
