// The activity table and its hand-over to the scene registry.
#include "frame/activity_table.h"

#include <cassert>

#include "frame/scene_factory.h"
#include "promotion/promotion.h"
#include "shell/splash.h"

namespace {

using B = FrameButton;

// Frame items in menu order; the camera scenes put the camera before or after sound.
constexpr FrameItem kTopRow[] = {
    {B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}};
constexpr FrameItem kCameraLast[] = {
    {B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Sound, {160, 880}}, {B::Camera, {240, 880}}};
constexpr FrameItem kCameraThird[] = {
    {B::Home, {80, 880}}, {B::Next, {560, 880}}, {B::Camera, {240, 880}}, {B::Sound, {160, 880}}};

constexpr FrameItem kStoryRow[] = {
    {B::Home, {80, 100}}, {B::Next, {560, 100}}, {B::Sound, {160, 100}}};
constexpr FrameItem kPackingRow[] = {
    {B::Home, {80, 900}}, {B::Next, {560, 900}}, {B::Sound, {160, 900}}};
constexpr std::span<const FrameItem> kOwnMenu{};

constexpr const char* kMain = "MainMenu";
constexpr const char* kSelection = "GamePlaySceneSelection";
constexpr std::optional<eng::Vec2> kDefaultBasket = std::nullopt;

}  // namespace

// One row per scene class, in play order; a class not in this build yet has a null
// factory. Next leads along the trip (the rows with a level, in this order; after the
// last, the main menu). Levels, panels and divisors as the coins and the completion panels know
// them; "map" is the selection's "Button_<n>" that opens the scene. At namespace scope
// and not in the unnamed one: each `class C` in a factory names the scene's own class.
// clang-format off
constexpr SceneRow kSceneTable[] = {
//   class                        factory                                      level panel div  home         next                         map  basket                items          menu z hint z
    {kMain,                       &makeScene<class MainMenu>,                  0,   0,   0,   nullptr,     nullptr,                     0,   kDefaultBasket,       kOwnMenu,      3,   9},
    {"GamePlaySceneStory",        &makeScene<class GamePlaySceneStory>,        0,   0,   0,   kMain,       kSelection,                  0,   kDefaultBasket,       kStoryRow,     3,   9},
    {kSelection,                  &makeScene<class GamePlaySceneSelection>,    0,   0,   0,   kMain,       kNextInTrip,                 0,   kDefaultBasket,       kTopRow,       4,   9},
    {"GamePlayScenePacking",      &makeScene<class GamePlayScenePacking>,      1,   11,  60,  kSelection,  kNextInTrip,                 1,   eng::Vec2{434, 900},  kPackingRow,   3,   5},
    {"GamePlaySceneAirport",      &makeScene<class GamePlaySceneAirport>,      2,   1,   30,  kSelection,  kNextInTrip,                 4,   kDefaultBasket,       kTopRow,       3,   9},
    {"GamePlaySceneCleaning",     &makeScene<class GamePlaySceneCleaning>,     3,   6,   60,  kSelection,  kNextInTrip,                 3,   kDefaultBasket,       kCameraLast,   12,  9},
    {"GamePlaySceneFacespa",      &makeScene<class GamePlaySceneFacespa>,      4,   2,   30,  kSelection,  kNextInTrip,                 10,  kDefaultBasket,       kTopRow,       3,   9},
    {"GamePlaySceneHairspa",      &makeScene<class GamePlaySceneHairspa>,      5,   10,  60,  kSelection,  kNextInTrip,                 2,   kDefaultBasket,       kTopRow,       3,   9},
    {"GamePlaySceneMakeup",       &makeScene<class GamePlaySceneMakeup>,       6,   5,   60,  kSelection,  kNextInTrip,                 5,   kDefaultBasket,       kCameraThird,  12,  9},
    {"GamePlaySceneDressupGirl",  &makeScene<class GamePlaySceneDressupGirl>,  7,   3,   60,  kSelection,  kNextInTrip,                 8,   kDefaultBasket,       kCameraThird,  12,  9},
    {"GamePlaySceneBoySpa",       &makeScene<class GamePlaySceneBoySpa>,       8,   9,   60,  kSelection,  kNextInTrip,                 7,   kDefaultBasket,       kTopRow,       3,   9},
    {"GamePlaySceneDressupBoy",   &makeScene<class GamePlaySceneDressupBoy>,   9,   4,   60,  kSelection,  kNextInTrip,                 6,   kDefaultBasket,       kCameraThird,  12,  9},
    {"GamePlaySceneEating",       &makeScene<class GamePlaySceneEating>,       10,  7,   60,  kSelection,  kNextInTrip,                 9,   kDefaultBasket,       kCameraThird,  3,   9},
    // The photo result builds its own menu (z 5); Home leads to the main menu.
    {"GamePlaySceneSnapShot",     &makeScene<class GamePlaySceneSnapShot>,     0,   0,   0,   kMain,       nullptr,                     0,   kDefaultBasket,       kOwnMenu,      5,   9},
};
// clang-format on

std::span<const SceneRow> activityTable() {
    return kSceneTable;
}

std::vector<std::string> activityTrip() {
    std::vector<std::string> trip;
    for (const SceneRow& row : kSceneTable) {
        if (row.level > 0) trip.emplace_back(row.scene);
    }
    return trip;
}

void registerActivityScenes() {
    registerScenes(activityTable(), kMain);
    Splash::setPromotionFetch([] { Promotion::instance()->callForLinks(); });
}

const SceneRow& activityRow(const std::string& scene) {
    const SceneRow* row = nullptr;
    for (const SceneRow& r : kSceneTable) {
        if (scene == r.scene) row = &r;
    }
    assert(row && "no row in the activity table for this scene class");
    return row ? *row : kNoSceneRow;
}
