// Pupils that follow the finger. They move on every touch, also while the
// activity's touch gate is closed: the character keeps watching during animations.
#include "components/eye_followers.h"

#include "engine/core/node.h"
#include "engine/platform/log.h"
#include "shell/animations.h"
#include "shell/scene_kit.h"

bool EyeFollowers::add(eng::Node* from, std::span<const int> chain, float reach) {
    eng::Node* eye = followTagChain(from, chain);
    if (!eye) {
        std::string path;
        for (int tag : chain) path += " " + std::to_string(tag);
        eng::log("eyes: no eye at tags%s", path.c_str());
        return false;
    }
    return add(eye, reach);
}

bool EyeFollowers::add(eng::Node* eye, float reach) {
    if (!eye) {
        eng::log("eyes: no eye");
        return false;
    }
    eyes_.push_back({eye, eye->position(), reach});
    return true;
}

void EyeFollowers::follow(Animations& layer, eng::Vec2 touch) {
    for (const Eye& e : eyes_) layer.iMover(e.reach, e.node, e.rest, touch);
}

void EyeFollowers::rest() {
    for (const Eye& e : eyes_) e.node->setPosition(e.rest);
}

void EyeFollowers::fingerDown(Animations& layer, eng::Vec2 p) {
    follow(layer, p);
    layer.startSparkleAt(p);
}
