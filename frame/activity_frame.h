// The one frame set-up of a game scene, in the fixed order every scene relies on:
//   1. drop every texture from the cache
//   2. activities: the coins layer (z 12) with the row's level and basket
//   3. the one-finger touch listener
//   4. the row's buttons in one menu
//   5. activities: loadInterAd(layer, menu), which the exit dialog's set-up reads
//   6. big burst and touch sparkle (z 13); activities: the hint (the row's z)
//   7. the scene's own content (`content`)
//   8. the exit dialog (global z 10, local z 100), which also squeezes for the banner
//   9. the black band (z 20)
// The scene calls it from init() after loadAd::init() succeeded, with its own frame
// field, which is filled as the steps go: `content` may already use the buttons,
// coins and hint.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/scene_frame.h"

class Coins;
class CompletionPayment;
class Indication;
class exitMenu;
class loadAd;

struct ActivityFrame {
    const SceneRow* row = nullptr;
    Coins* coins = nullptr;  // null outside the activities
    FrameButtons buttons;
    Indication* hint = nullptr;  // owned by the layer (its hint field); null outside
    exitMenu* exitDialog = nullptr;
    bool completed = false;  // the completion sequence has run; it runs once a visit
    std::shared_ptr<CompletionPayment> payment;  // its award, once it has run
};

void setUpSceneFrame(ActivityFrame& frame, loadAd& layer, const std::string& scene,
                     SceneTouchHandlers touch, std::function<void(eng::MenuItem*)> onButton,
                     const std::function<void()>& content);

// The completion sequence with the row's panel and divisor, paying into the frame's
// coins and shaking its Next button; once a visit: a later call starts nothing and
// gives the first call's payment. Null outside the table's rows.
std::shared_ptr<CompletionPayment> runActivityCompletion(loadAd& layer, ActivityFrame& frame);
