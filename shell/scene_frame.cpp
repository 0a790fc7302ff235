// The frame's buttons, black band and Home/Next handler.
#include "shell/scene_frame.h"

#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "shell/load_ad.h"

namespace {

using B = FrameButton;

constexpr const char* kHomeImage = "btn-home.png";
constexpr const char* kNextImage = "btn-next.png";
constexpr const char* kCameraImage = "btn-camera.png";
constexpr const char* kBandImage = "black.png";
constexpr eng::Vec2 kBandScale{9.8f, 10.0f};
constexpr eng::Vec2 kBandPosition{0, 960};
// Above the default menu (3) and hint (9) z-orders of SceneRow, so the band lies over both.
constexpr int kBandZ = 20;

std::shared_ptr<eng::MenuItem> imageItem(const char* image,
                                         const std::function<void(eng::MenuItem*)>& handler) {
    return eng::MenuItem::create(eng::Sprite::create(image), eng::Sprite::create(image), handler);
}

// Names a script can target ("frameCamera"), unlike a place the banner squeeze moves.
const char* buttonName(FrameButton button) {
    switch (button) {
        case B::Home:
            return "frameHome";
        case B::Next:
            return "frameNext";
        case B::Camera:
            return "frameCamera";
        case B::Sound:
            return "frameSound";
    }
    // Reached only by a value outside the enumerators; the switch itself names all four.
    return "";
}

}  // namespace

// The raw item pointers in the result own nothing: they stay valid through the menu that holds the
// items. A button the row doesn't list stays null. Listing one twice adds two items but keeps only
// the later pointer, so handleHomeNext would take the earlier item for some other sender.
FrameButtons buildFrameButtons(Animations& layer, const SceneRow& row,
                               std::function<void(eng::MenuItem*)> handler) {
    FrameButtons out;
    out.menu = eng::Menu::create();
    // With the menu at the origin, the row's positions serve as layer coordinates too.
    out.menu->setPosition(0, 0);
    for (const auto& entry : row.items) {
        std::shared_ptr<eng::MenuItem> item;
        // Each case has to set `item`, because the lines after the switch dereference it without a
        // test.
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
        item->setName(buttonName(entry.button));
        out.menu->addItem(item);
    }
    layer.addChild(out.menu, row.menuZ);
    return out;
}

// Has to match the picture choices of buildFrameButtons, or a picture is missing from the list. A
// row with Home and Sound gives, with the sound off, btn-home.png, Music::kSoundOffImage and
// black.png; a row without items still gives the band.
std::vector<std::string> framePictures(const SceneRow& row, bool soundOn) {
    std::vector<std::string> out;
    for (const auto& entry : row.items) {
        switch (entry.button) {
            case B::Home:
                out.push_back(kHomeImage);
                break;
            case B::Next:
                out.push_back(kNextImage);
                break;
            case B::Camera:
                out.push_back(kCameraImage);
                break;
            case B::Sound:
                out.push_back(soundOn ? Music::kSoundOnImage : Music::kSoundOffImage);
                break;
        }
    }
    out.push_back(kBandImage);
    return out;
}

void addBlackBand(eng::Node* layer) {
    auto band = eng::Sprite::create(kBandImage);
    // Anchored at its lower left corner, the picture grows right and up from (0, 960) when scaled,
    // not down into the design area.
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

SceneTouchHandlers sparkleTouchHandlers(Animations& layer) {
    // The handlers capture this bare pointer by value, so they must not run once the layer is
    // destroyed.
    Animations* l = &layer;
    return {[l](const eng::Touch& t) {
                l->startSparkleAt(l->convertToNodeSpace(t.location));
                return true;
            },
            [l](const eng::Touch& t) { l->moveSparkleTo(l->convertToNodeSpace(t.location)); },
            [l](const eng::Touch&) { l->stopSparkle(); },
            [l](const eng::Touch&) { l->stopSparkle(); }};
}

bool handleHomeNext(Animations& layer, const SceneRow& row, const FrameButtons& buttons,
                    eng::MenuItem* sender) {
    const char* target = nullptr;
    // A button the row lacks is null in `buttons`, so without the test of `sender` a null sender
    // would match it.
    if (sender && sender == buttons.home) {
        target = row.homeTarget;
    } else if (sender && sender == buttons.next) {
        target = nextTargetOf(row);
    }
    const bool homeOrNext = sender && (sender == buttons.home || sender == buttons.next);
    // A target this build lacks is found out before anything stops: the scene goes on
    // exactly as it was (a child who finished the activity still gets the panel and the
    // coins that are on their way).
    if (homeOrNext && (!target || !isSceneInBuild(target))) {
        eng::log("scene %s is not in this build", target ? target : "(none)");
        return false;
    }
    // Only a switch away stops what the layer runs: the camera leaves the player in the
    // activity, whose arrivals, voice lines and pending steps run on the layer.
    if (homeOrNext) layer.stopAllActions();
    // The effects stop before the click starts; in the other order the click would be cut off too.
    Music::stopAllEffect();
    Music::playEffect("selection.mp3", false);
    if (!homeOrNext) return false;
    // From here on no listener gets a touch, and the disabled button can't be tapped again to
    // start a second switch.
    eng::eventDispatcher().removeAllListeners();
    sender->setEnabled(false);
    layer.cleanup();
    // isSceneInBuild has already found a factory for this target, so the lookup can't fail here.
    layer.runScene(createSceneByName(target));
    return true;
}
