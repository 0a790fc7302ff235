// The toolkit's scene-file helpers.
#include "shell/scene_kit.h"

#include "engine/core/node.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"

namespace {

// One moving part of the background: the child's name under the scene root, the file its timeline
// is loaded from, and the animation to loop.
struct Scenery {
    const char* child;
    const char* file;
    const char* animation;
};
constexpr Scenery kScenery[] = {
    {"tree", "main/tree.csb", "movement"},
    {"ship", "main/ship.csb", "movement"},
    {"sun", "sun.csb", "rotate"},
};

}  // namespace

std::shared_ptr<eng::Node> loadSceneRoot(const std::string& file) {
    auto root = eng::loadSceneFile(file);
    // A file that fails to load gives an empty node, so callers can add and search the root
    // without a null check.
    if (!root) root = eng::Node::create();
    root->setPosition(0, 0);
    root->setAnchorPoint({0, 0});
    return root;
}

SceneStage addSceneStage(eng::Node* layer, const std::string& file, int z, const char* animation,
                         bool loop) {
    auto root = loadSceneRoot(file);
    SceneStage stage;
    // The plain pointer is taken before the move empties root. From then on the layer owns the
    // node, and the stage only borrows it.
    stage.root = root.get();
    layer->addChild(std::move(root), z);
    stage.timeline = runTimeline(stage.root, file, animation, loop);
    return stage;
}

std::shared_ptr<eng::Timeline> runTimeline(eng::Node* node, const std::string& file,
                                           const char* animation, bool loop) {
    if (!node) return nullptr;
    auto timeline = eng::loadTimeline(file);
    if (!timeline) return nullptr;
    node->runAction(timeline->action());
    // With a null animation the timeline is attached to the node but nothing is started; the
    // caller can play one later through the returned timeline.
    if (animation) timeline->play(animation, loop);
    return timeline;
}

int animationFrames(const eng::Timeline* timeline, const std::string& animation) {
    if (!timeline) return 0;
    auto info = timeline->animationInfo(animation);
    // An animation from frame 10 to frame 70 counts 60; an unknown name counts 0.
    return info ? info->end - info->start : 0;
}

double timelineWait(const eng::Timeline* timeline, const std::string& animation, int divisor,
                    double tail) {
    return timelineWait(animationFrames(timeline, animation), divisor, tail);
}

// Each tag goes one level down: tags 3, 5 give the child tagged 5 of the child tagged 3. A missing
// link gives null, and an empty list gives the starting node itself.
eng::Node* followTagChain(eng::Node* from, std::span<const int> tags) {
    eng::Node* node = from;
    for (int tag : tags) {
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

void startScenery(eng::Node* root) {
    if (!root) return;
    for (const Scenery& s : kScenery) {
        // runTimeline ignores a null node, so a root need not have all of these children.
        runTimeline(root->getChildByName(s.child), s.file, s.animation, true);
    }
}
