// Packing, the first activity of the trip: thirteen items lie about the room and
// the player drags each onto the suitcase's drop zone, from which it flies to its
// own place inside. Six items in, the girl speaks; thirteen in, the boy speaks and
// the completion sequence pays the coins. Home leads to the activity selection,
// Next to the airport. Level 1.
#pragma once

#include <array>
#include <memory>

#include "frame/activity_frame.h"
#include "shell/load_ad.h"

class Coins;
namespace eng {
class Timeline;
struct Touch;
}  // namespace eng

class GamePlayScenePacking : public loadAd {
  public:
    static constexpr int kItems = 13;

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlayScenePacking> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    // Every 3.5 s: the first item still outside hops, unless one is being dragged.
    void timerCallback(double dt);
    void buttonCallback(eng::MenuItem* sender);
    void runCompletionSequence(int panelNumber, int frameDivisor);

    // Where item i comes to rest, and its rotation there (degrees).
    static eng::Vec2 targetPosition(int i);
    static float landingRotation(int i);

    // State, for tests.
    eng::Node* packingRoot() const { return root_; }
    eng::Node* item(int i) const { return items_[i]; }
    eng::Vec2 startPosition(int i) const { return startPositions_[i]; }
    bool isHeld(int i) const { return held_[i]; }
    bool isPlaced(int i) const { return placed_[i]; }
    bool isDragging() const { return dragging_; }
    bool isTouchEnabled() const { return touchGate; }
    int currentItem() const { return currentItem_; }
    int placedCount() const;
    Coins* coins() const { return frame_.coins; }
    const FrameButtons& buttons() const { return frame_.buttons; }

  private:
    // Item i reached the drop zone: it flies to its place (calls A, B and C on the way).
    void dropItem(int i);
    void landed(int i);        // call B
    void afterLanding(int i);  // call C, 3 s after B
    // Twice up 10 points and down again, 0.3 s each way.
    static eng::Action hopAction();

    // The room, its items and the drop zone (set-up steps 1 to 5).
    void loadRoom();

    ActivityFrame frame_;

    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    std::shared_ptr<eng::Timeline> endTimeline_;  // the halfway or final animation
    int itemCount_ = kItems;
    std::array<eng::Node*, kItems> items_{};
    std::array<eng::Vec2, kItems> startPositions_{};
    std::array<bool, kItems> held_{};
    std::array<bool, kItems> placed_{};
    std::array<int, kItems> countAtLanding_{};  // items placed when item i landed
    int currentItem_ = 0;
    bool dragging_ = false;
    eng::Node* btn13_ = nullptr;
    std::array<eng::Node*, 4> extraAreas_{};  // "fixed0" in btn9, "fixed1".."fixed3" in btn12
    eng::Node* dropZone_ = nullptr;
};
