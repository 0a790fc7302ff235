// Timeline helpers of the menu scenes.
#include "menus/run_timeline.h"

#include "engine/core/node.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"

// The timeline's action runs on the node before any animation is played; without an animation
// name, the caller must call play() on the returned timeline itself.
std::shared_ptr<eng::Timeline> runTimeline(eng::Node* node, const char* file,
                                           const char* animation) {
    if (!node) return nullptr;
    auto timeline = eng::loadTimeline(file);
    if (!timeline) return nullptr;
    node->runAction(timeline->action());
    if (animation) timeline->play(animation, true);
    return timeline;
}
