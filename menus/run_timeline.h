// Small helpers the menu scenes share for their scene files' timelines.
#pragma once

#include <memory>

namespace eng {
class Node;
class Timeline;
}  // namespace eng

// Loads `file`'s timeline and runs it on `node`; plays `animation` looping when one is
// given. Null when the node or the file is missing.
std::shared_ptr<eng::Timeline> runTimeline(eng::Node* node, const char* file,
                                           const char* animation = nullptr);

// The wait that follows a timeline animation of `frames` frames: whole seconds at 30
// frames a second, by integer division (a 59-frame animation waits 1 s).
inline double framesWaitSeconds(int frames) {
    return static_cast<double>(frames / 30);
}
