// Frame values per scene, the frame's buttons, black band and Home/Next handler.
#include "shell/scene_frame.h"

#include <map>

#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "shell/load_ad.h"
#include "shell/scene_factory.h"

namespace {

using B = FrameButton;

// Menu items in menu order with their positions (points), menu z-order, and the
// scenes Home and Next lead to.
const std::vector<SceneFrameValues>& frameTable() {
    static const std::vector<SceneFrameValues> table = {
        {"GamePlaySceneStory",
         {{B::Home, {80, 100}}, {B::Next, {560, 100}}, {B::Sound, {160, 100}}},
         3,
         "MainMenu",
         "GamePlaySceneSelection"},
        {"GamePlaySceneSelection",
         {{B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}},
         4,
         "MainMenu",
         "GamePlayScenePacking"},
        {"GamePlayScenePacking",
         {{B::Home, {80, 900}}, {B::Next, {560, 900}}, {B::Sound, {160, 900}}},
         3,
         "GamePlaySceneSelection",
         "GamePlaySceneAirport"},
        {"GamePlaySceneAirport",
         {{B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}},
         3,
         "GamePlaySceneSelection",
         "GamePlaySceneCleaning"},
        {"GamePlaySceneCleaning",
         {{B::Home, {80, 880}},
          {B::Next, {560, 880}},
          {B::Sound, {160, 880}},
          {B::Camera, {240, 880}}},
         12,
         "GamePlaySceneSelection",
         "GamePlaySceneFacespa"},
        {"GamePlaySceneFacespa",
         {{B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}},
         3,
         "GamePlaySceneSelection",
         "GamePlaySceneHairspa"},
        {"GamePlaySceneHairspa",
         {{B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}},
         3,
         "GamePlaySceneSelection",
         "GamePlaySceneMakeup"},
        {"GamePlaySceneMakeup",
         {{B::Home, {80, 880}},
          {B::Next, {560, 880}},
          {B::Camera, {240, 880}},
          {B::Sound, {160, 880}}},
         12,
         "GamePlaySceneSelection",
         "GamePlaySceneDressupGirl"},
        {"GamePlaySceneDressupGirl",
         {{B::Home, {80, 880}},
          {B::Next, {560, 880}},
          {B::Camera, {240, 880}},
          {B::Sound, {160, 880}}},
         12,
         "GamePlaySceneSelection",
         "GamePlaySceneBoySpa"},
        {"GamePlaySceneBoySpa",
         {{B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}},
         3,
         "GamePlaySceneSelection",
         "GamePlaySceneDressupBoy"},
        {"GamePlaySceneDressupBoy",
         {{B::Home, {80, 880}},
          {B::Next, {560, 880}},
          {B::Camera, {240, 880}},
          {B::Sound, {160, 880}}},
         12,
         "GamePlaySceneSelection",
         "GamePlaySceneEating"},
        {"GamePlaySceneEating",
         {{B::Home, {80, 880}},
          {B::Next, {560, 880}},
          {B::Camera, {240, 880}},
          {B::Sound, {160, 880}}},
         3,
         "GamePlaySceneSelection",
         "MainMenu"},
    };
    return table;
}

constexpr const char* kHomeImage = "btn-home.png";
constexpr const char* kNextImage = "btn-next.png";
constexpr const char* kCameraImage = "btn-camera.png";
constexpr const char* kBandImage = "black.png";
constexpr eng::Vec2 kBandScale{9.8f, 10.0f};
constexpr eng::Vec2 kBandPosition{0, 960};
constexpr int kBandZ = 20;

std::shared_ptr<eng::MenuItem> imageItem(const char* image,
                                         const std::function<void(eng::MenuItem*)>& handler) {
    return eng::MenuItem::create(eng::Sprite::create(image), eng::Sprite::create(image), handler);
}

}  // namespace

const SceneFrameValues* frameValues(const std::string& scene) {
    for (const auto& v : frameTable()) {
        if (scene == v.scene) return &v;
    }
    return nullptr;
}

FrameButtons buildFrameButtons(Animations& layer, const SceneFrameValues& values,
                               std::function<void(eng::MenuItem*)> handler) {
    FrameButtons out;
    out.menu = eng::Menu::create();
    out.menu->setPosition(0, 0);
    for (const auto& entry : values.items) {
        std::shared_ptr<eng::MenuItem> item;
        switch (entry.button) {
            case B::Home:
                item = imageItem(kHomeImage, handler);
                out.home = item.get();
                break;
            case B::Next:
                item = imageItem(kNextImage, handler);
                out.next = item.get();
                break;
            case B::Camera:
                item = imageItem(kCameraImage, handler);
                item->setVisible(false);
                out.camera = item.get();
                break;
            case B::Sound:
                item = layer.getSoundButton(entry.position);
                out.sound = item.get();
                layer.setSoundButton(out.sound);
                break;
        }
        item->setPosition(entry.position);
        out.menu->addItem(item);
    }
    layer.addChild(out.menu, values.menuZ);
    return out;
}

void addBlackBand(eng::Node* layer) {
    auto band = eng::Sprite::create(kBandImage);
    band->setAnchorPoint({0, 0});
    band->setScale(kBandScale.x, kBandScale.y);
    band->setPosition(kBandPosition);
    layer->addChild(band, kBandZ);
}

std::shared_ptr<eng::TouchListener> registerSceneTouch(eng::Node* layer,
                                                       SceneTouchHandlers handlers) {
    auto listener = eng::TouchListener::create();
    listener->swallowTouches = true;
    listener->onBegan = std::move(handlers.began);
    listener->onMoved = std::move(handlers.moved);
    listener->onEnded = std::move(handlers.ended);
    listener->onCancelled = std::move(handlers.cancelled);
    eng::eventDispatcher().addListener(listener, layer);
    return listener;
}

bool handleHomeNext(Animations& layer, const SceneFrameValues& values, const FrameButtons& buttons,
                    eng::MenuItem* sender) {
    layer.stopAllActions();
    Music::stopAllEffect();
    Music::playEffect("selection.mp3", false);
    const char* target = nullptr;
    if (sender && sender == buttons.home) {
        target = values.homeTarget;
    } else if (sender && sender == buttons.next) {
        target = values.nextTarget;
    } else {
        return false;
    }
    // A target this build lacks leaves the scene as it is, still usable, rather
    // than dead with every listener gone.
    if (!target || !isSceneInBuild(target)) {
        eng::log("scene %s is not in this build", target ? target : "(none)");
        return false;
    }
    eng::eventDispatcher().removeAllListeners();
    sender->setEnabled(false);
    layer.cleanup();
    layer.runScene(createSceneByName(target));
    return true;
}
