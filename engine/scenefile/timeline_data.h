// The parsed, immutable part of a timeline: frame count, named animations and
// keyframe tracks. Shared by every Timeline loaded from the same file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

// What a track animates on its nodes.
enum class TrackProperty { Position, Scale, Rotation, Opacity, Visible, Image };

struct TimelineKey {
    double frame = 0;
    // position: (x, y); scale: (sx, sy); rotation: degrees in x; opacity: 0..255 in x;
    // visible: x != 0.
    Vec2 value;
    // image keys: an image path, or a sheet frame name when isFrame is set.
    std::string image;
    bool isFrame = false;
    // image keys naming a frame: the sheet to load first (may be empty).
    std::string sheet;
};

struct TimelineTrack {
    int actionTag = -1;
    TrackProperty property = TrackProperty::Position;
    std::vector<TimelineKey> keys;  // sorted by frame, never empty
    double firstFrame() const { return keys.front().frame; }
    double lastFrame() const { return keys.back().frame; }
    // Position, scale, rotation and opacity interpolate; visible and image step.
    bool steps() const {
        return property == TrackProperty::Visible || property == TrackProperty::Image;
    }
};

struct AnimationInfo {
    std::string name;
    int start = 0;  // frames
    int end = 0;    // frames, >= start
    int length() const { return end - start; }
};

struct TimelineData {
    // Timelines advance this many frames per second of game time, whatever the
    // engine's frame rate (2 timeline frames per engine frame at 30 fps).
    static constexpr double kFramesPerSecond = 60.0;

    std::string source;  // the file it came from, for log lines
    int frameCount = 0;
    std::vector<AnimationInfo> animations;
    std::vector<TimelineTrack> tracks;
    // Indices into tracks, by action tag.
    std::map<int, std::vector<size_t>> tracksByTag;

    const AnimationInfo* find(const std::string& name) const {
        for (const auto& a : animations) {
            if (a.name == name) return &a;
        }
        return nullptr;
    }
};

}  // namespace eng
