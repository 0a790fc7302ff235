// The activity selection scene.
#include "menus/game_play_scene_selection.h"

#include <string>

#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/platform/log.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"
#include "shell/scene_registry.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneSelection";  // its row of the activity table

// Buttons "Button_1" .. "Button_<n>", one per activity of the table; each opens the
// activity whose row names it.
constexpr const char* kButtonPrefix = "Button_";

// Scene files, animations and node chains of the map.
constexpr const char* kRootFile = "selection.csb";
constexpr const char* kWater = "water";
constexpr const char* kAll = "all";
constexpr const char* kWaterObjectPrefix = "waterObject";
constexpr int kWaterObjects = 13;  // "waterObject0" .. "waterObject12"
constexpr const char* kSmokeFile = "smoke.csb";
constexpr const char* kSmokeAnimation = "smoker";
constexpr int kSmokeChains[][2] = {{51, 1612}, {51, 1731}, {50, 1902}, {54, 1749}};
constexpr const char* kFishFile = "fish.csb";
constexpr const char* kFishAnimation = "move";
constexpr int kFishGroupTag = 692;
constexpr int kFishSchools[] = {559, 1171, 1204};
constexpr const char* kFishPrefix = "fish_";
constexpr int kFishPerSchool = 10;  // "fish_1" .. "fish_10"

// Start times after set-up, seconds. Each start is the one before plus the step.
constexpr double kStartStep = 0.05;
constexpr double kFirstWaterObject = 0.04;  // then 0.09 .. 0.64; the fish count from 0.69

constexpr int kRootZ = 1;
constexpr int kMarkerZ = 5;
constexpr const char* kMarkerFile = "particles/selected1.plist";
constexpr const char* kTouchSound = "sounds/sel_0.mp3";
constexpr const char* kChoiceSound = "selection.mp3";
constexpr double kHandOver = 0.7;  // seconds from the choice to the activity

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneSelection);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneSelection::createScene() {
    return createSceneWith<GamePlaySceneSelection>();
}
std::shared_ptr<GamePlaySceneSelection> GamePlaySceneSelection::create() {
    return createLayer<GamePlaySceneSelection>();
}

const char* GamePlaySceneSelection::activityForButton(int n) {
    if (n < 1 || n > selectionButtonCount()) return nullptr;
    const SceneRow* row = sceneForSelectionButton(n);
    return row ? row->scene : nullptr;
}

bool GamePlaySceneSelection::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, sparkleTouchHandlers(*this),
        [this](eng::MenuItem* sender) { buttonHandler(sender); },
        [this] {
            // The map is the way on; its Next button exists but never shows.
            if (eng::MenuItem* next = frame_.buttons.next) {
                next->setVisible(false);
                next->setEnabled(false);
            }
            loadContent();
        });
    return true;
}

void GamePlaySceneSelection::loadContent() {
    const SceneStage stage = addSceneStage(this, kRootFile, kRootZ);
    // Plays "all" later; a second timeline of the file keeps the water moving.
    root_ = stage.root;
    fullTimeline_ = stage.timeline;
    loops_.push_back(runTimeline(root_, kRootFile, kWater));
    startAmbience();
    bindActivityButtons();
}

void GamePlaySceneSelection::startLoopLater(double delay, eng::Node* node, const char* file,
                                            const char* animation) {
    if (!node) return;
    if (delay <= 0) {
        loops_.push_back(runTimeline(node, file, animation));
        return;
    }
    // The animation's name is kept: `animation` may be a temporary.
    std::string name = animation;
    runAction(eng::sequence({eng::delay(delay), eng::call([this, node, file, name] {
                                 loops_.push_back(runTimeline(node, file, name.c_str()));
                             })}));
}

void GamePlaySceneSelection::startAmbience() {
    // Chimney smoke, one after the other.
    double at = 0;
    for (const auto& chain : kSmokeChains) {
        eng::Node* house = root_->getChildByTag(chain[0]);
        startLoopLater(at, house ? house->getChildByTag(chain[1]) : nullptr, kSmokeFile,
                       kSmokeAnimation);
        at += kStartStep;
    }

    // The floating objects, each its own timeline of the map on the root.
    at = kFirstWaterObject;
    for (int i = 0; i < kWaterObjects; ++i) {
        std::string name = kWaterObjectPrefix + std::to_string(i);
        startLoopLater(at, root_, kRootFile, name.c_str());
        at += kStartStep;
    }

    // The fish: the i-th fish of every school at once, schools in step.
    const double fishStart = at;
    double offset = kStartStep;
    eng::Node* fishGroup = root_->getChildByTag(kFishGroupTag);
    for (int i = 1; i <= kFishPerSchool; ++i) {
        const std::string name = kFishPrefix + std::to_string(i);
        for (int school : kFishSchools) {
            eng::Node* schoolNode = fishGroup ? fishGroup->getChildByTag(school) : nullptr;
            startLoopLater(fishStart + offset,
                           schoolNode ? schoolNode->getChildByName(name) : nullptr, kFishFile,
                           kFishAnimation);
        }
        offset += kStartStep;
    }

    // Everything else on the map, last.
    runAction(eng::sequence({eng::delay(fishStart + offset), eng::call([this] {
                                 if (fullTimeline_) fullTimeline_->play(kAll, true);
                             })}));
}

void GamePlaySceneSelection::bindActivityButtons() {
    for (int n = 1; n <= selectionButtonCount(); ++n) {
        eng::ButtonWidget* button = activityButton(n);
        if (!button) continue;  // not offered; the others work
        button->setCallback(
            [this, n](eng::ButtonWidget* b, eng::TouchPhase) { onActivityButton(n, b); });
    }
}

eng::ButtonWidget* GamePlaySceneSelection::activityButton(int n) const {
    if (!root_) return nullptr;
    return dynamic_cast<eng::ButtonWidget*>(
        root_->getChildByName(kButtonPrefix + std::to_string(n)));
}

void GamePlaySceneSelection::onActivityButton(int n, eng::ButtonWidget* button) {
    selectedActivity_ = n;
    playEffect(kTouchSound, false);
    eng::log("position x = %f, y = %f", button->positionX(), button->positionY());
    if (!selectionOpen_) return;

    // From here on nothing in the scene reacts: buttons, menu and exit dialog.
    eng::eventDispatcher().removeAllListeners();
    selectionOpen_ = false;

    auto marker = eng::ParticleSystem::create(kMarkerFile);
    eng::Vec2 at = button->position();
    if (button->parent()) at = convertToNodeSpace(button->parent()->convertToWorldSpace(at));
    marker->setPosition(at);
    selectedMarker_ = marker.get();
    addChild(marker, kMarkerZ);
    selectedMarker_->resetSystem();
    playEffect(kChoiceSound, false);

    runAction(eng::sequence({eng::delay(kHandOver), eng::call([this, n] {
                                 const char* activity = activityForButton(n);
                                 auto scene = activity ? createSceneByName(activity) : nullptr;
                                 // An activity this build lacks has been logged; the map
                                 // comes back fresh, so the player is not left stuck.
                                 runScene(scene ? scene : GamePlaySceneSelection::createScene());
                             })}));
}

void GamePlaySceneSelection::buttonHandler(eng::MenuItem* sender) {
    handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}
