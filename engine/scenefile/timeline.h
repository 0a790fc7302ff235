// Timelines: keyframe animation of a scene file's nodes, played by animation name.
//
// A Timeline holds the playback state (frame, range, loop, paused) and is driven
// by an endless action run on a node: `node->runAction(tl->action())`. That action
// lives in the node's action list, so stopAllActions stops it and it dies with the
// node. When it starts it resolves its targets once: the node and its descendants
// whose action tag a track names, stopping at embedded scene files (see
// NestedSceneNode); nodes added later are not animated.
//
// Frame timing (fixed step; 60 timeline frames per second of game time):
// - play(), playRange() and gotoFrameAndPause() set the frame and apply it at once
//   to the nodes of a started action; when the action has not started yet (run in
//   the same frame), the frame is applied when it starts, at the next update.
// - Every engine update after the call advances the frame by 60 * dt (2 at 30 fps):
//   at the k-th update after play(), the frame is start + 2k. This holds whether
//   play() came before or after runAction() and whether it ran between frames or
//   inside an update.
// - A one-shot play of N = end - start frames applies its end frame and finishes
//   on update ceil(N / 2) at 30 fps, i.e. after N / 60 s, like delay(N / 60.0)
//   started at the same time; the finished callback runs in that update.
// - A loop shows start .. end, then continues from start + (frame - end): one cycle
//   is N frames.
//
// What a play applies: the tracks whose keys span [first key, last key] overlaps
// the played range; other tracks leave their nodes alone, so several timelines of
// one file can run on one root, each playing its own animation. A go-to-frame uses
// the whole timeline as its range. Values are written only when they change, so
// game code may set a property that the playing animation holds constant.
// Interpolation is linear between keys (position, scale, rotation, opacity);
// visible and image keep the value of the last key reached. Before the first key a
// track holds its first value, after the last its last.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/action/action.h"
#include "engine/scenefile/timeline_data.h"

namespace eng {

class Node;
struct TimelineBinding;

class Timeline : public std::enable_shared_from_this<Timeline> {
  public:
    static constexpr double kFramesPerSecond = TimelineData::kFramesPerSecond;

    [[nodiscard]] static std::shared_ptr<Timeline> create(std::shared_ptr<const TimelineData> data);
    explicit Timeline(std::shared_ptr<const TimelineData> data);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // The action that drives this timeline on a node. Run it on one node; running it
    // on several animates each of them from the same playback state.
    Action action();
    void runOn(Node& node);

    // Contents.
    int frameCount() const { return data_->frameCount; }
    const std::vector<AnimationInfo>& animations() const { return data_->animations; }
    bool hasAnimation(const std::string& name) const { return data_->find(name) != nullptr; }
    // Start and end frame of a named animation; nothing (and a log line) when unknown.
    std::optional<AnimationInfo> animationInfo(const std::string& name) const;
    // end - start of a named animation, in timeline frames; 0 (and a log line) when
    // unknown.
    int animationFrames(const std::string& name) const;
    const std::string& source() const { return data_->source; }

    // Playback. An unknown name logs one line and changes nothing (returns false).
    bool play(const std::string& name, bool loop);
    // Frames start..end (clamped to the timeline).
    void playRange(int start, int end, bool loop);
    // Shows `frame` (clamped to 0..frameCount) and stays there; resume() plays on from
    // it to the end of the timeline, once.
    void gotoFrameAndPause(int frame);
    void pause();
    void resume();
    // Advancing: a play is running and not paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isLooping() const { return loop_; }
    // Whole frames (the exact frame may lie between two).
    int currentFrame() const;
    double exactFrame() const { return frame_; }
    // The animation of the last play(); empty after playRange() or a go-to-frame.
    const std::string& currentAnimation() const { return animation_; }
    // Runs when a one-shot play reaches its end (not for loops, not when another
    // play or a go-to-frame interrupts it), with the animation's name. Capture
    // `this` or weak pointers, never a shared_ptr to a node that runs this timeline.
    void setFinishedCallback(std::function<void(const std::string&)> callback) {
        finished_ = std::move(callback);
    }

    // Called by the timeline's action.
    std::shared_ptr<TimelineBinding> bind(Node& root);
    void update(TimelineBinding& binding, double dt);

  private:
    void setRange(double start, double end, bool loop);
    void changed();
    void advance(double dt);
    void apply(TimelineBinding& binding);

    std::shared_ptr<const TimelineData> data_;
    double frame_ = 0;
    double rangeStart_ = 0;
    double rangeEnd_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    // A play or go-to-frame has set the frame; a new binding applies it.
    bool positioned_ = false;
    std::string animation_;
    // Director frame of the last play()/go-to-frame; that frame's update does not advance.
    uint64_t setFrame_ = 0;
    // Director frame of the last advance: several bindings advance once per frame.
    uint64_t advancedFrame_ = UINT64_MAX;
    // Bumped whenever the frame or range changes; bindings apply when behind.
    uint64_t version_ = 0;
    bool finishPending_ = false;
    std::function<void(const std::string&)> finished_;
    std::vector<std::weak_ptr<TimelineBinding>> bindings_;
};

using TimelinePtr = std::shared_ptr<Timeline>;

}  // namespace eng
