// The boy dress-up activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch
// gate; the first row that applies decides):
//
//   event  | where / state                        | what happens                          | claimed
//   -------+--------------------------------------+---------------------------------------+--------
//   began  | anywhere                             | the eyes look toward p, sparkle there |
//   began  | gate closed                          | nothing more                          | yes
//   began  | category button btn0..btn3           | the grid opens on that category,      | no
//          | (in "grid_left")                     | page kept                             |
//   began  | grid arrow (own flag)                | page turns in the ring of four        | no
//   began  | visible thumbnail of the category    | pick: burst, chime, camera shown,     | yes
//          |                                      | piece put on, grid closes; voice line,|
//          |                                      | category sound, the boy's parts hide, |
//          |                                      | show and reorder; fourth category     |
//          |                                      | worn: completion (once)               |
//   began  | anything else                        | nothing                               | yes
//   moved  | any                                  | sparkle and eyes follow               |
//   ended  | any                                  | eyes back at rest, sparkle stops      |
//   cancel | any                                  | as ended                              |
#include "activities/game_play_scene_dressup_boy.h"

#include <span>
#include <vector>

#include "components/coins.h"
#include "components/couple.h"
#include "components/voice_lines.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneDressupBoy";
constexpr const char* kSceneFile = "dressupBoy.csb";
constexpr const char* kEnterAnimation = "enter";
constexpr const char* kBoyAnimation = "breathing";

constexpr const char* kStartLine = "boyDressup/s-start.mp3";
constexpr const char* kPickPrefix = "boyDressup/s";  // + 1..4 + ".mp3"
constexpr int kPickFirst = 1, kPickCount = 4;
constexpr const char* kCategorySoundFolder = "dressup/";

constexpr int kRootZ = 0;

enum class Change { Hide, Show, Order };
struct NodeChange {
    Change change;
    std::vector<int> chain;  // below boy -> 340 -> 552
    int z = 0;               // Order only
};
struct CategoryReaction {
    std::vector<int> target;          // the sprite that shows the pick, below boy -> 340 -> 552
    const char* sound;                // in "dressup/"
    std::vector<NodeChange> changes;  // in this order
};

const std::vector<CategoryReaction>& reactions() {
    using C = Change;
    static const std::vector<CategoryReaction> table = {
        {{553, 918}, "clock.mp3", {{C::Hide, {553, 214}}}},
        {{553, 554, 920},
         "mirror.mp3",
         {{C::Hide, {553, 554, 216}},
          {C::Hide, {553, 554, 572, 220}},
          {C::Hide, {553, 554, 555, 556, 224}},
          {C::Show, {553, 554, 555, 556, 925}},
          {C::Show, {553, 554, 555, 556, 557, 926}},
          {C::Hide, {553, 554, 559, 560, 221}},
          {C::Show, {553, 554, 559, 560, 923}},
          {C::Hide, {553, 554, 559, 560, 561, 222}},
          {C::Show, {553, 554, 559, 560, 561, 924}},
          {C::Hide, {553, 554, 416, 888}},
          {C::Order, {553, 554, 559, 560}, -3},
          {C::Order, {553, 554, 559, 560, 561}, -2},
          {C::Order, {553, 554, 555, 556}, -2}}},
        {{553, 919}, "wall-colour.mp3", {{C::Hide, {218}}}},
        {{553, 554, 571, 922},
         "cabinet.mp3",
         {{C::Hide, {553, 554, 571, 219}}, {C::Order, {553, 554, 571}, 4}}},
    };
    return table;
}

// Its item grid: the picture folder, the categories in button order, those whose
// thumbnails are drawn large, and a burst on every pick.
const GridParams kGrid = {
    .scene = kSceneName,
    .folder = "scene_dressupBoy/",
    .categories = {"0-jeans/", "1-shirt/", "2-shoes/", "3-tie/"},
    .largeThumbnails = {1},
    .burstOnPick = true,
};

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneDressupBoy);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneDressupBoy::createScene() {
    return createSceneWith<GamePlaySceneDressupBoy>();
}
std::shared_ptr<GamePlaySceneDressupBoy> GamePlaySceneDressupBoy::create() {
    return createLayer<GamePlaySceneDressupBoy>();
}

bool GamePlaySceneDressupBoy::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* s) { buttonCallback(s); }, [this] { buildContent(); });
    return true;
}

eng::Node* GamePlaySceneDressupBoy::boyPart(std::span<const int> chain) const {
    return followTagChain(body_, chain);
}

void GamePlaySceneDressupBoy::buildContent() {
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ);
    root_ = stage.root;
    timeline_ = stage.timeline;
    startScenery(root_);
    boy_ = root_->getChildByName("boy");
    if (boy_) couple::runBoyTimeline(boy_, kBoyAnimation, true);
    // The body every reaction and the four target sprites start from (553 is its "B").
    body_ = couple::boyBody(boy_);

    grid_.build(*this, root_, kGrid);
    for (int c = 0; c < kCategories; ++c) {
        const std::vector<int>& chain = reactions()[c].target;
        auto* target = dynamic_cast<eng::Sprite*>(followTagChain(body_, chain));
        if (!target) eng::log("dressupBoy: the boy has no target of category %d", c);
        grid_.setTarget(c, target);
    }
    couple::addBoyEyes(eyes_, boy_);
}

void GamePlaySceneDressupBoy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    stopAllEffect();
    enableTouch();
    playEffect(kStartLine, false);
    startVoiceLines(*this, couple::kBoyLines);
    if (timeline_) timeline_->play(kEnterAnimation, false);
}

bool GamePlaySceneDressupBoy::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.fingerDown(*this, p);
    if (!touchGate) return true;
    const int n = grid_.touchRules(p);
    if (n == ItemGrid::kTaken) return false;
    if (n >= 0) picked(grid_.pickAndClose(n, frame_.buttons.camera));
    return true;
}

void GamePlaySceneDressupBoy::picked(int category) {
    playRandomExpression(kPickPrefix, kPickFirst, kPickCount);
    dressFor(category);
    if (grid_.markDone(category)) runActivityCompletion(*this, frame_);
}

void GamePlaySceneDressupBoy::dressFor(int category) {
    const CategoryReaction& r = reactions()[category];
    playEffect(std::string(kCategorySoundFolder) + r.sound, false);
    for (const NodeChange& change : r.changes) {
        eng::Node* n = followTagChain(body_, change.chain);
        if (!n) continue;  // the boy's tree lacks the part: nothing to change
        switch (change.change) {
            case Change::Hide:
                n->setVisible(false);
                break;
            case Change::Show:
                n->setVisible(true);
                break;
            case Change::Order:
                n->setLocalZOrder(change.z);
                break;
        }
    }
}

void GamePlaySceneDressupBoy::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    eyes_.follow(*this, p);
}

void GamePlaySceneDressupBoy::onTouchEnded(const eng::Touch&) {
    eyes_.rest();
    stopSparkle();
}

void GamePlaySceneDressupBoy::buttonCallback(eng::MenuItem* sender) {
    if (!frame_.row) return;
    if (handleHomeNext(*this, *frame_.row, frame_.buttons, sender)) return;
    if (sender != frame_.buttons.camera) return;
    eng::Node* panel = grid_.gridPanel();
    CaptureNodes nodes;
    nodes.hidden = {frame_.buttons.menu.get(), frame_.coins, panel,
                    grid_.categoryPanel(),     bigBurst,     touchSparkle};
    nodes.notRestored = {panel};
    photo_.onCameraPressed(*this, sender, frame_.buttons.camera, nodes);
}
