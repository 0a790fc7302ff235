// NDKCallbackNode: the record of one registered bridge handler.
#include "shell/ndk_callback_node.h"

#include <utility>

NDKCallbackNode::NDKCallbackNode(std::string groupName, std::string name, NDKSelector selector,
                                 eng::Node* target)
    : selector_(selector),
      name_(std::move(name)),
      group_(std::move(groupName)),
      target_(target ? target->weak_from_this() : std::weak_ptr<eng::Node>()) {}
