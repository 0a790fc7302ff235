// The frame set-up shared by every game scene.
#include "frame/activity_frame.h"

#include <map>
#include <vector>

#include "components/coins.h"
#include "components/completion_sequence.h"
#include "components/indication.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "promotion/exit_dialog.h"
#include "promotion/exit_menu.h"
#include "shell/load_ad.h"

namespace {

constexpr int kCoinsZ = 12;
constexpr int kEffectsZ = 13;
constexpr float kExitDialogGlobalZ = 10.0f;
constexpr int kExitDialogZ = 100;

// The pictures each scene's last set-up loaded (those its scene files name, and those
// the game's code asks for: the particles', the overlay's), by scene: the next set-up
// starts them decoding before it builds anything.
std::map<std::string, std::vector<std::string>>& setUpPictures() {
    static std::map<std::string, std::vector<std::string>> pictures;
    return pictures;
}

}  // namespace

void setUpSceneFrame(ActivityFrame& frame, loadAd& layer, const std::string& scene,
                     SceneTouchHandlers touch, std::function<void(eng::MenuItem*)> onButton,
                     const std::function<void()>& content) {
    frame = ActivityFrame{};
    frame.row = sceneRow(scene);
    if (!frame.row) frame.row = &kNoSceneRow;
    const SceneRow& row = *frame.row;
    const bool activity = row.level > 0;

    eng::textureCache().removeAll();
    // What the pieces below will take, decoding on the pool while the set-up goes on: one
    // batch, so that the pool starts on the largest at once.
    std::vector<std::string> pictures = framePictures(row, layer.soundButtonIsOn());
    auto add = [&pictures](const std::vector<std::string>& list) {
        pictures.insert(pictures.end(), list.begin(), list.end());
    };
    if (activity) {
        add(Coins::pictures());
        add(loadAd::interstitialPictures());
        pictures.push_back(Indication::kHandImage);
        pictures.push_back(Indication::kCircleImage);
    }
    add(setUpPictures()[scene]);
    add(ExitDialog::plainPictures());
    eng::textureCache().prefetch(pictures);
    eng::textureCache().takeLoadsNoted();  // those of before this set-up

    if (activity) {
        if (auto coins = Coins::createCoins()) {
            frame.coins = coins.get();
            frame.coins->setLevel(row.level);
            if (row.basket) frame.coins->setBucketPosition(*row.basket);
            layer.addChild(std::move(coins), kCoinsZ);
        }
    }

    registerSceneTouch(&layer, std::move(touch));

    if (!row.items.empty()) frame.buttons = buildFrameButtons(layer, row, std::move(onButton));

    // Before the exit dialog's set-up, which reads the loading state this starts.
    if (activity) layer.loadInterAd(&layer, frame.buttons.menu.get());

    layer.addBursts(kEffectsZ);
    if (activity) frame.hint = layer.adoptHint(std::make_unique<Indication>(&layer, row.hintZ));

    if (content) content();

    // The back key's dialog; it also applies the scene's first banner squeeze.
    if (auto dialog = exitMenu::createExitMenu(frame.buttons.menu.get(), &layer)) {
        dialog->setGlobalZOrder(kExitDialogGlobalZ);
        frame.exitDialog = dialog.get();
        layer.addChild(std::move(dialog), kExitDialogZ);
    }

    addBlackBand(&layer);
    setUpPictures()[scene] = eng::textureCache().takeLoadsNoted();
}

std::shared_ptr<CompletionPayment> runActivityCompletion(loadAd& layer, ActivityFrame& frame) {
    if (!frame.row) return nullptr;
    if (frame.completed) return frame.payment;
    frame.completed = true;
    frame.payment = runCompletionSequence(layer, frame.coins, frame.buttons.next, frame.row->panel,
                                          frame.row->divisor);
    return frame.payment;
}
