// Pupils that follow the finger: each is found through a chain of child tags into a
// character, keeps its resting place as loaded, and is moved by the toolkit's iMover
// on every touch, whether the activity's touch gate is open or not.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "engine/core/geometry.h"

class Animations;
namespace eng {
class Node;
}

class EyeFollowers {
  public:
    // Adds the eye at the end of `chain` under `from`, moving at most `reach` points.
    // A missing eye is logged and skipped. Returns whether it was found.
    bool add(eng::Node* from, std::span<const int> chain, float reach = 5);
    bool add(eng::Node* from, std::initializer_list<int> chain, float reach = 5) {
        return add(from, std::span<const int>(chain.begin(), chain.size()), reach);
    }
    bool add(eng::Node* eye, float reach = 5);

    // iMover(reach, eye, rest, touch) on every eye.
    void follow(Animations& layer, eng::Vec2 touch);
    // A finger comes down at p: every eye follows it and the layer's sparkle starts there.
    void fingerDown(Animations& layer, eng::Vec2 p);
    // Every eye back at its resting place at once.
    void rest();

    int size() const { return static_cast<int>(eyes_.size()); }
    eng::Node* eye(int i) const { return eyes_.at(i).node; }
    eng::Vec2 restOf(int i) const { return eyes_.at(i).rest; }

  private:
    struct Eye {
        eng::Node* node;
        eng::Vec2 rest;
        float reach;
    };
    std::vector<Eye> eyes_;
};
