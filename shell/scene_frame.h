// The frame every game scene builds around its own content: the button menu
// (Home, Next, sound, camera) from the scene's row, the black band over the banner
// area, the one-finger touch listener, and the Home/Next handler with the row's
// targets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/menu.h"
#include "engine/event/event_dispatcher.h"
#include "shell/scene_registry.h"

class Animations;

struct FrameButtons {
    std::shared_ptr<eng::Menu> menu;
    eng::MenuItem* home = nullptr;
    eng::MenuItem* next = nullptr;
    eng::MenuItem* camera = nullptr;
    eng::MenuItem* sound = nullptr;
};

// Builds the menu of the row's items at (0, 0) and adds it to `layer` at the row's
// z-order. The items are named "frameHome", "frameNext", "frameCamera" and
// "frameSound", for scripts. Home, Next and Camera call `handler`; the camera starts hidden. The
// sound button comes from the layer's getSoundButton.
FrameButtons buildFrameButtons(Animations& layer, const SceneRow& row,
                               std::function<void(eng::MenuItem*)> handler);

// The black band above the design area, which the banner squeeze uncovers.
void addBlackBand(eng::Node* layer);
// The pictures buildFrameButtons (with the sound on or off) and addBlackBand take, for
// decoding ahead.
std::vector<std::string> framePictures(const SceneRow& row, bool soundOn);

struct SceneTouchHandlers {
    std::function<bool(const eng::Touch&)> began;
    std::function<void(const eng::Touch&)> moved;
    std::function<void(const eng::Touch&)> ended;
    std::function<void(const eng::Touch&)> cancelled;
};

// The four handlers of a layer that has onTouchBegan/Moved/Ended/Cancelled.
template <typename L>
SceneTouchHandlers touchHandlersOf(L* layer) {
    return {[layer](const eng::Touch& t) { return layer->onTouchBegan(t); },
            [layer](const eng::Touch& t) { layer->onTouchMoved(t); },
            [layer](const eng::Touch& t) { layer->onTouchEnded(t); },
            [layer](const eng::Touch& t) { layer->onTouchCancelled(t); }};
}

// Handlers for a scene whose touches only draw the sparkle trail: it starts under
// the finger (the touch is claimed), follows it, and stops when the finger lifts.
SceneTouchHandlers sparkleTouchHandlers(Animations& layer);

// One one-finger listener with swallowing, at the layer's scene-graph priority.
std::shared_ptr<eng::TouchListener> registerSceneTouch(eng::Node* layer,
                                                       SceneTouchHandlers handlers);

// The Home/Next handler. A Home or Next whose target this build lacks is logged and
// leaves the scene exactly as it was (actions and sounds included). Otherwise: stops
// the layer's actions and all effects, plays the button sound, removes every
// listener, disables the button, cleans up the layer and switches to the target.
// Returns true when it switched. Any other sender (the camera) only gets the effects
// stopped and the click, and false: the layer's actions go on.
bool handleHomeNext(Animations& layer, const SceneRow& row, const FrameButtons& buttons,
                    eng::MenuItem* sender);
