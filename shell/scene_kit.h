// The toolkit's scene-file helpers every scene shares: load a scene root (or an
// empty node, so the timing still holds without the file), run a named timeline
// animation on a node, the wait that follows an animation, tag chains into nested
// characters, and the scenery (tree, ship, sun) that most activities play.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>

namespace eng {
class Node;
class Timeline;
}  // namespace eng

// The tree of `file` at (0, 0) with anchor (0, 0); an empty node when the file is
// missing or damaged (the engine has logged why). Never null.
[[nodiscard]] std::shared_ptr<eng::Node> loadSceneRoot(const std::string& file);

// A scene file's tree and the timeline running on it.
struct SceneStage {
    eng::Node* root = nullptr;                // never null once added
    std::shared_ptr<eng::Timeline> timeline;  // null when the file has none
};
// The tree of `file` (loadSceneRoot) added to `layer` at z-order `z`, with the file's
// timeline run on it, playing `animation` (looping or once) when one is given.
SceneStage addSceneStage(eng::Node* layer, const std::string& file, int z,
                         const char* animation = nullptr, bool loop = false);

// Loads `file`'s timeline and runs it on `node`; plays `animation` when one is given
// (looping or once). Null when the node or the file is missing.
std::shared_ptr<eng::Timeline> runTimeline(eng::Node* node, const std::string& file,
                                           const char* animation = nullptr, bool loop = true);

// The wait that follows a timeline animation of `frames` frames: whole seconds at
// `divisor` frames a second (integer division, the remainder dropped) plus `tail`
// seconds. timelineWait(59, 30) is 1 s, timelineWait(100, 60, 0.5) is 1.5 s.
inline double timelineWait(int frames, int divisor = 30, double tail = 0) {
    return (divisor > 0 ? static_cast<double>(frames / divisor) : 0.0) + tail;
}
// The same for a named animation of `timeline` (0 frames when either is missing).
double timelineWait(const eng::Timeline* timeline, const std::string& animation, int divisor = 30,
                    double tail = 0);
// End minus start frame of the named animation; 0 when either is missing.
int animationFrames(const eng::Timeline* timeline, const std::string& animation);

// Walks child tags from `from`: girl -> 339 -> 53 -> ...; null as soon as a link is
// missing.
[[nodiscard]] eng::Node* followTagChain(eng::Node* from, std::span<const int> tags);
inline eng::Node* followTagChain(eng::Node* from, std::initializer_list<int> tags) {
    return followTagChain(from, std::span<const int>(tags.begin(), tags.size()));
}

// The scenery of an activity root: its children "tree" ("main/tree.csb",
// "movement"), "ship" ("main/ship.csb", "movement") and "sun" ("sun.csb", "rotate"),
// each looping. A missing child is skipped.
void startScenery(eng::Node* root);
