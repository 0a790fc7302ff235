// The frame every game scene builds around its own content: the button menu
// (Home, Next, sound, camera) from a table of values per scene, the black band
// over the banner area, the one-finger touch listener, and the Home/Next handler
// with its table of target scenes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/menu.h"
#include "engine/event/event_dispatcher.h"

class Animations;

enum class FrameButton { Home, Next, Sound, Camera };

struct FrameItem {
    FrameButton button;
    eng::Vec2 position;  // points, in the menu's space
};

struct SceneFrameValues {
    const char* scene;
    std::vector<FrameItem> items;  // in menu order
    int menuZ;
    const char* homeTarget;  // scene class name, or null
    const char* nextTarget;
};

// The values of one scene class ("GamePlayScenePacking"); null for scenes
// that build their own menu.
const SceneFrameValues* frameValues(const std::string& scene);

struct FrameButtons {
    std::shared_ptr<eng::Menu> menu;
    eng::MenuItem* home = nullptr;
    eng::MenuItem* next = nullptr;
    eng::MenuItem* camera = nullptr;
    eng::MenuItem* sound = nullptr;
};

// Builds the menu of the table's items at (0, 0) and adds it to `layer` at the
// table's z-order. Home, Next and Camera call `handler`; the camera starts
// hidden. The sound button comes from the layer's getSoundButton.
FrameButtons buildFrameButtons(Animations& layer, const SceneFrameValues& values,
                               std::function<void(eng::MenuItem*)> handler);

// The black band above the design area, which the banner squeeze uncovers.
void addBlackBand(eng::Node* layer);

struct SceneTouchHandlers {
    std::function<bool(const eng::Touch&)> began;
    std::function<void(const eng::Touch&)> moved;
    std::function<void(const eng::Touch&)> ended;
    std::function<void(const eng::Touch&)> cancelled;
};

// One one-finger listener with swallowing, at the layer's scene-graph priority.
std::shared_ptr<eng::TouchListener> registerSceneTouch(eng::Node* layer,
                                                       SceneTouchHandlers handlers);

// The Home/Next handler: stops the layer's actions and all effects, plays the
// button sound; for Home or Next removes every listener, disables the button,
// cleans up the layer and switches to the table's target. A target the build
// lacks is logged and the scene stays usable. Returns true when it switched.
bool handleHomeNext(Animations& layer, const SceneFrameValues& values, const FrameButtons& buttons,
                    eng::MenuItem* sender);
