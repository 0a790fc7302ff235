// Frame animation: shows a sprite's frames one after the other.
#include <algorithm>
#include <cmath>

#include "engine/action/action_state.h"
#include "engine/core/sprite.h"

namespace eng {
namespace {

using Frames = std::vector<std::shared_ptr<SpriteFrame>>;

// Shows a list of frames on a sprite by turning progress into a frame index. The description sets
// the duration from the frame count and the time per frame, and each state remembers the sprite,
// its frame at the start and the index last shown. On a node that is not a sprite the time passes
// with nothing changed.
class AnimateState final : public FiniteState {
  public:
    AnimateState(double duration, const Frames& frames, bool restore)
        : FiniteState(duration), frames_(frames), restore_(restore) {}
    void begin(Node& n) override {
        sprite_ = dynamic_cast<Sprite*>(&n);
        shown_ = -1;
        if (sprite_) original_ = sprite_->spriteFrame();
    }
    void apply(Node&, double t) override {
        if (!sprite_ || frames_.empty()) return;
        if (t >= 1.0 && restore_ && original_) {
            sprite_->setSpriteFrame(original_);
            return;
        }
        auto n = static_cast<long>(frames_.size());
        // With 4 frames, t = 0.5 gives index 2; t = 1 would give 4 and is clamped to the last, 3,
        // as is an eased overshoot.
        long index = std::clamp(
            static_cast<long>(std::floor(t * static_cast<double>(n) + kTimeEpsilon)), 0L, n - 1);
        // Sets the sprite's frame only when the index changes, not on every update.
        if (index == shown_) return;
        shown_ = index;
        sprite_->setSpriteFrame(frames_[static_cast<size_t>(index)]);
    }

  private:
    Frames frames_;
    bool restore_;
    Sprite* sprite_ = nullptr;
    std::shared_ptr<SpriteFrame> original_;
    long shown_ = -1;
};

class AnimateDef final : public ActionDef {
  public:
    AnimateDef(Frames frames, double perFrame, bool restore)
        : frames_(std::move(frames)), perFrame_(std::max(0.0, perFrame)), restore_(restore) {}
    double duration() const override { return perFrame_ * static_cast<double>(frames_.size()); }
    std::unique_ptr<FiniteState> makeFinite() const override {
        return std::make_unique<AnimateState>(duration(), frames_, restore_);
    }

  private:
    Frames frames_;
    double perFrame_;
    bool restore_;
};

}  // namespace

Action animate(Frames frames, double delayPerFrame, bool restoreOriginalFrame) {
    return Action(
        std::make_shared<AnimateDef>(std::move(frames), delayPerFrame, restoreOriginalFrame));
}

}  // namespace eng
