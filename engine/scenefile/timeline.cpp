// Timeline playback, its action, and writing keyframe values to the target nodes.
#include "engine/scenefile/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/action/action_state.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/scenefile/nested_scene_node.h"

namespace eng {

// The nodes one running timeline action writes to, resolved when it started.
struct TimelineBinding {
    struct Target {
        const TimelineTrack* track = nullptr;
        std::weak_ptr<Node> node;
        bool written = false;  // `last` / `lastKey` hold what was written
        Vec2 last;             // interpolating tracks
        size_t lastKey = 0;    // stepping tracks
    };
    std::vector<Target> targets;
    uint64_t version = 0;  // the timeline version last applied
};

namespace {

constexpr double kFrameEpsilon = 1e-6;

// ---- the action ----

class TimelineState final : public ActionState {
  public:
    explicit TimelineState(std::shared_ptr<Timeline> timeline) : timeline_(std::move(timeline)) {}
    void start(Node& target) override { binding_ = timeline_->bind(target); }
    double step(Node&, double dt) override {
        timeline_->update(*binding_, dt);
        return -1;  // endless: it stops with the node's actions
    }

  private:
    std::shared_ptr<Timeline> timeline_;
    std::shared_ptr<TimelineBinding> binding_;
};

class TimelineDef final : public ActionDef {
  public:
    explicit TimelineDef(std::shared_ptr<Timeline> timeline) : timeline_(std::move(timeline)) {}
    double duration() const override { return std::numeric_limits<double>::infinity(); }
    std::unique_ptr<FiniteState> makeFinite() const override { return nullptr; }
    std::unique_ptr<ActionState> make() const override {
        return std::make_unique<TimelineState>(timeline_);
    }

  private:
    std::shared_ptr<Timeline> timeline_;
};

// ---- key lookup ----

// Index of the last key at or before `frame`; 0 before the first key.
size_t keyIndexAt(const TimelineTrack& track, double frame) {
    const auto& keys = track.keys;
    auto it = std::upper_bound(keys.begin(), keys.end(), frame + kFrameEpsilon,
                               [](double f, const TimelineKey& k) { return f < k.frame; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

Vec2 interpolate(const TimelineTrack& track, double frame) {
    const auto& keys = track.keys;
    size_t i = keyIndexAt(track, frame);
    if (frame <= keys.front().frame || i + 1 >= keys.size()) return keys[i].value;
    const TimelineKey& a = keys[i];
    const TimelineKey& b = keys[i + 1];
    double t = (frame - a.frame) / (b.frame - a.frame);
    t = std::clamp(t, 0.0, 1.0);
    return {static_cast<float>(a.value.x + (b.value.x - a.value.x) * t),
            static_cast<float>(a.value.y + (b.value.y - a.value.y) * t)};
}

void writeValue(Node& node, TrackProperty property, Vec2 v) {
    switch (property) {
        case TrackProperty::Position:
            node.setPosition(v);
            break;
        case TrackProperty::Scale:
            node.setScale(v.x, v.y);
            break;
        case TrackProperty::Rotation:
            node.setRotation(v.x);
            break;
        case TrackProperty::Opacity:
            node.setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v.x, 0.0f, 255.0f))));
            break;
        case TrackProperty::Visible:
            node.setVisible(v.x != 0);
            break;
        case TrackProperty::Image:
            break;
    }
}

void writeImage(Node& node, const TimelineKey& key) {
    auto* sprite = dynamic_cast<Sprite*>(&node);
    if (!sprite) return;
    if (key.isFrame) {
        if (!key.sheet.empty() && !spriteFrameCache().hasSheet(key.sheet)) {
            spriteFrameCache().addSheet(key.sheet);
        }
        // A missing frame is logged by the cache; the sprite keeps its picture.
        if (auto frame = spriteFrameCache().find(key.image)) sprite->setSpriteFrame(frame);
        return;
    }
    // A missing image is logged by the lookup; the sprite keeps its picture.
    if (auto texture = textureCache().load(key.image)) {
        sprite->setTexture(texture);
        sprite->setContentSize(texture->size());
    }
}

}  // namespace

// ---- timeline ----

std::shared_ptr<Timeline> Timeline::create(std::shared_ptr<const TimelineData> data) {
    if (!data) return nullptr;
    return std::make_shared<Timeline>(std::move(data));
}

Timeline::Timeline(std::shared_ptr<const TimelineData> data) : data_(std::move(data)) {
    rangeEnd_ = data_->frameCount;
}

Timeline::~Timeline() = default;

Action Timeline::action() {
    return Action(std::make_shared<TimelineDef>(shared_from_this()));
}

void Timeline::runOn(Node& node) {
    node.runAction(action());
}

std::optional<AnimationInfo> Timeline::animationInfo(const std::string& name) const {
    if (const AnimationInfo* a = data_->find(name)) return *a;
    log("timeline \"%s\": no animation \"%s\"", data_->source.c_str(), name.c_str());
    return std::nullopt;
}

int Timeline::animationFrames(const std::string& name) const {
    auto info = animationInfo(name);
    return info ? info->length() : 0;
}

int Timeline::currentFrame() const {
    return static_cast<int>(std::floor(frame_ + kFrameEpsilon));
}

bool Timeline::play(const std::string& name, bool loop) {
    const AnimationInfo* a = data_->find(name);
    if (!a) {
        log("timeline \"%s\": no animation \"%s\" to play; nothing changes", data_->source.c_str(),
            name.c_str());
        return false;
    }
    setRange(a->start, a->end, loop);
    animation_ = name;
    changed();
    return true;
}

void Timeline::playRange(int start, int end, bool loop) {
    start = std::clamp(start, 0, data_->frameCount);
    end = std::clamp(end, start, data_->frameCount);
    setRange(start, end, loop);
    animation_.clear();
    changed();
}

void Timeline::gotoFrameAndPause(int frame) {
    setRange(0, data_->frameCount, false);
    frame_ = std::clamp(frame, 0, data_->frameCount);
    paused_ = true;
    animation_.clear();
    changed();
}

void Timeline::pause() {
    if (playing_) paused_ = true;
}

void Timeline::resume() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    // Like a play: the first update after the call advances.
    setFrame_ = director().frame();
}

void Timeline::setRange(double start, double end, bool loop) {
    frame_ = start;
    rangeStart_ = start;
    rangeEnd_ = end;
    loop_ = loop;
    playing_ = true;
    paused_ = false;
    positioned_ = true;
    finishPending_ = false;
    setFrame_ = director().frame();
    // A new play writes every value it covers once, even ones that did not change
    // since the last write: game code may have moved the node in between.
    std::erase_if(bindings_, [](const auto& w) { return w.expired(); });
    for (const auto& weak : bindings_) {
        if (auto b = weak.lock()) {
            for (auto& t : b->targets) t.written = false;
        }
    }
}

void Timeline::changed() {
    ++version_;
    for (const auto& weak : bindings_) {
        if (auto b = weak.lock()) apply(*b);
    }
}

std::shared_ptr<TimelineBinding> Timeline::bind(Node& root) {
    auto binding = std::make_shared<TimelineBinding>();
    // Depth first over the root's tree. An embedded scene file below the root is a
    // target itself but its inside belongs to its own timelines; a root that embeds
    // a file carries the outer file's action tag, so only its inside takes part.
    auto visit = [&](auto& self, Node& node, bool isRoot) -> void {
        bool nested = dynamic_cast<NestedSceneNode*>(&node) != nullptr;
        if (!(isRoot && nested) && node.actionTag() != kNoTag) {
            auto it = data_->tracksByTag.find(node.actionTag());
            if (it != data_->tracksByTag.end()) {
                for (size_t index : it->second) {
                    TimelineBinding::Target target;
                    target.track = &data_->tracks[index];
                    target.node = node.weak_from_this();
                    binding->targets.push_back(std::move(target));
                }
            }
        }
        if (nested && !isRoot) return;
        for (const auto& child : node.children()) self(self, *child, false);
    };
    visit(visit, root, true);

    std::erase_if(bindings_, [](const auto& w) { return w.expired(); });
    bindings_.push_back(binding);
    if (positioned_) apply(*binding);
    binding->version = version_;
    return binding;
}

void Timeline::update(TimelineBinding& binding, double dt) {
    uint64_t now = director().frame();
    if (advancedFrame_ != now) {
        advancedFrame_ = now;
        advance(dt);
    }
    if (binding.version != version_) apply(binding);
    if (finishPending_) {
        finishPending_ = false;
        // Copy: the callback may replace itself or start another play.
        auto callback = finished_;
        std::string name = animation_;
        if (callback) callback(name);
    }
}

void Timeline::advance(double dt) {
    if (!playing_ || paused_) return;
    // The update of the frame in which a play was set shows the play's first frame.
    if (setFrame_ == director().frame()) return;
    frame_ += dt * kFramesPerSecond;
    // 1/30 s times 60 is not exactly 2 in binary; keep whole frames whole.
    double whole = std::round(frame_);
    if (std::abs(frame_ - whole) < kFrameEpsilon) frame_ = whole;
    if (frame_ + kFrameEpsilon >= rangeEnd_) {
        double length = rangeEnd_ - rangeStart_;
        if (!loop_) {
            frame_ = rangeEnd_;
            playing_ = false;
            finishPending_ = true;
        } else if (length <= kFrameEpsilon) {
            frame_ = rangeStart_;
        } else if (frame_ > rangeEnd_ + kFrameEpsilon) {
            frame_ = rangeStart_ + std::fmod(frame_ - rangeStart_, length);
            if (frame_ < rangeStart_ + kFrameEpsilon) frame_ = rangeEnd_;
        }
    }
    ++version_;
}

void Timeline::apply(TimelineBinding& binding) {
    binding.version = version_;
    for (auto& target : binding.targets) {
        const TimelineTrack& track = *target.track;
        // Tracks outside the played range belong to other animations.
        if (track.firstFrame() > rangeEnd_ + kFrameEpsilon ||
            track.lastFrame() + kFrameEpsilon < rangeStart_) {
            continue;
        }
        auto node = target.node.lock();
        if (!node) continue;
        if (track.steps()) {
            size_t index = keyIndexAt(track, frame_);
            if (target.written && target.lastKey == index) continue;
            target.written = true;
            target.lastKey = index;
            const TimelineKey& key = track.keys[index];
            if (track.property == TrackProperty::Image) {
                writeImage(*node, key);
            } else {
                writeValue(*node, track.property, key.value);
            }
            continue;
        }
        Vec2 v = interpolate(track, frame_);
        if (target.written && target.last == v) continue;
        target.written = true;
        target.last = v;
        writeValue(*node, track.property, v);
    }
}

}  // namespace eng
