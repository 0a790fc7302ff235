// Placing an overlay's scene file.
#include "promotion/dialog_file.h"

#include "engine/core/node.h"
#include "engine/platform/log.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"

// The root joins the parent before the timeline is loaded, so a file lacking a timeline still
// gives a visible root; callers check `root` for failure and `timeline` before playing.
DialogFile addDialogFile(eng::Node* parent, const std::string& file, eng::Vec2 centre,
                         float globalZ, const char* who, const char* consequence) {
    DialogFile dialog;
    auto root = eng::loadSceneFile(file);
    if (!root) {
        eng::log("%s: %s did not load; %s", who, file.c_str(), consequence);
        return dialog;
    }
    root->setPosition(centre);
    root->setAnchorPoint({0.5f, 0.5f});
    root->setGlobalZOrder(globalZ);
    // Read before the move below, which can leave `root` empty; the parent then keeps the node
    // alive.
    dialog.root = root.get();
    parent->addChild(std::move(root), 0);
    dialog.timeline = eng::loadTimeline(file);
    if (dialog.timeline) {
        dialog.root->runAction(dialog.timeline->action());
        dialog.timeline->gotoFrameAndPause(0);
    }
    dialog.text = dialog.root->getChildByName("text");
    return dialog;
}
