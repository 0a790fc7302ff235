// The activity table and its hand-over to the scene registry.
#include "activities/activity_table.h"

#include <cassert>

#include "activities/game_play_scene_airport.h"
#include "activities/game_play_scene_boy_spa.h"
#include "activities/game_play_scene_cleaning.h"
#include "activities/game_play_scene_dressup_boy.h"
#include "activities/game_play_scene_dressup_girl.h"
#include "activities/game_play_scene_eating.h"
#include "activities/game_play_scene_facespa.h"
#include "activities/game_play_scene_hairspa.h"
#include "activities/game_play_scene_makeup.h"
#include "activities/game_play_scene_packing.h"
#include "activities/game_play_scene_snapshot.h"
#include "menus/game_play_scene_selection.h"
#include "menus/game_play_scene_story.h"
#include "menus/main_menu.h"
#include "promotion/promotion.h"
#include "shell/splash.h"

namespace {

using B = FrameButton;

// Frame items in menu order; the camera scenes put the camera before or after sound.
const std::vector<FrameItem> kTopRow = {
    {B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}};
const std::vector<FrameItem> kCameraLast = {
    {B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}, {B::Camera, {240, 880}}};
const std::vector<FrameItem> kCameraThird = {
    {B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Camera, {240, 880}}, {B::Sound, {160, 880}}};

const std::vector<FrameItem> kStoryRow = {
    {B::Home, {80, 100}}, {B::Next, {560, 100}}, {B::Sound, {160, 100}}};
const std::vector<FrameItem> kPackingRow = {
    {B::Home, {80, 900}}, {B::Next, {560, 900}}, {B::Sound, {160, 900}}};
const std::vector<FrameItem> kOwnMenu = {};

constexpr const char* kMain = "MainMenu";
constexpr const char* kSelection = "GamePlaySceneSelection";
constexpr std::optional<eng::Vec2> kDefaultBasket = std::nullopt;

// One row per scene class; a class not in this build yet has a null factory. Levels,
// panels and divisors as the coins and the completion panels know them; "map" is the
// selection's "Button_<n>" that opens the scene.
const std::vector<SceneRow>& rows() {
    // clang-format off
    static const std::vector<SceneRow> table = {
    //  class                       factory                               level panel div home        next                        map basket               items         menu z hint z
        {kMain,                     &MainMenu::createScene,               0,    0,    0,  nullptr,    nullptr,                    0,  kDefaultBasket,      kOwnMenu,     3,  9},
        {"GamePlaySceneStory",      &GamePlaySceneStory::createScene,     0,    0,    0,  kMain,      kSelection,                 0,  kDefaultBasket,      kStoryRow,    3,  9},
        {kSelection,                &GamePlaySceneSelection::createScene, 0,    0,    0,  kMain,      "GamePlayScenePacking",     0,  kDefaultBasket,      kTopRow,      4,  9},
        {"GamePlayScenePacking",    &GamePlayScenePacking::createScene,   1,    11,   60, kSelection, "GamePlaySceneAirport",     1,  eng::Vec2{434, 900}, kPackingRow,  3,  5},
        {"GamePlaySceneAirport",    &GamePlaySceneAirport::createScene,   2,    1,    30, kSelection, "GamePlaySceneCleaning",    4,  kDefaultBasket,      kTopRow,      3,  9},
        {"GamePlaySceneCleaning",   &GamePlaySceneCleaning::createScene,  3,    6,    60, kSelection, "GamePlaySceneFacespa",     3,  kDefaultBasket,      kCameraLast,  12, 9},
        {"GamePlaySceneFacespa",    &GamePlaySceneFacespa::createScene,   4,    2,    30, kSelection, "GamePlaySceneHairspa",     10, kDefaultBasket,      kTopRow,      3,  9},
        {"GamePlaySceneHairspa",    &GamePlaySceneHairspa::createScene,   5,    10,   60, kSelection, "GamePlaySceneMakeup",      2,  kDefaultBasket,      kTopRow,      3,  9},
        {"GamePlaySceneMakeup",     &GamePlaySceneMakeup::createScene,    6,    5,    60, kSelection, "GamePlaySceneDressupGirl", 5,  kDefaultBasket,      kCameraThird, 12, 9},
        {"GamePlaySceneDressupGirl", &GamePlaySceneDressupGirl::createScene, 7,    3,    60, kSelection, "GamePlaySceneBoySpa",      8,  kDefaultBasket,      kCameraThird, 12, 9},
        {"GamePlaySceneBoySpa",     &GamePlaySceneBoySpa::createScene,    8,    9,    60, kSelection, "GamePlaySceneDressupBoy",  7,  kDefaultBasket,      kTopRow,      3,  9},
        {"GamePlaySceneDressupBoy", &GamePlaySceneDressupBoy::createScene, 9,    4,    60, kSelection, "GamePlaySceneEating",      6,  kDefaultBasket,      kCameraThird, 12, 9},
        {"GamePlaySceneEating",     &GamePlaySceneEating::createScene,    10,   7,    60, kSelection, kMain,                      9,  kDefaultBasket,      kCameraThird, 3,  9},
        // The photo result builds its own menu (z 5); Home leads to the main menu.
        {"GamePlaySceneSnapShot",   &GamePlaySceneSnapShot::createScene,  0,    0,    0,  kMain,      nullptr,                    0,  kDefaultBasket,      kOwnMenu,     5,  9},
    };
    // clang-format on
    return table;
}

}  // namespace

std::span<const SceneRow> activityTable() {
    return rows();
}

void registerActivityScenes() {
    registerScenes(activityTable());
    Splash::setPromotionFetch([] { Promotion::instance()->callForLinks(); });
}

const SceneRow& activityRow(const std::string& scene) {
    const SceneRow* row = nullptr;
    for (const SceneRow& r : rows()) {
        if (scene == r.scene) row = &r;
    }
    assert(row && "no row in the activity table for this scene class");
    return row ? *row : kNoSceneRow;
}
