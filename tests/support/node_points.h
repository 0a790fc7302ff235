// Where a test touches a node: the centre of its content, in design points. One
// definition for every fixture, so all tests aim alike.
#pragma once

#include "engine/core/node.h"

namespace test {

inline eng::Vec2 centreOf(const eng::Node* node) {
    eng::Size s = node->contentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

}  // namespace test
