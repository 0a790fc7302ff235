// What the Face spa and the Hair spa share: the spa root with its opening animation
// and scenery, the close-up girl breathing with her eye following the finger, her
// face or hair layers found through a tag chain, the stopped particle systems, the
// start of play after the intro's glides, picking the tool of a step with the hint
// beside the head.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "components/eye_followers.h"
#include "engine/core/geometry.h"

class Animations;
class Indication;
class ToolSteps;
namespace eng {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace eng

struct SpaStage {
    eng::Node* root = nullptr;                    // the spa root, never null
    std::shared_ptr<eng::Timeline> timeline;      // the spa timeline ("AnimStart" once)
    eng::Node* girl = nullptr;                    // the root's child "girl", or null
    std::shared_ptr<eng::Timeline> girlTimeline;  // "main/girl1.csb", "breathing1" looping
    EyeFollowers eyes;                            // the girl's eye, when she has one
};

namespace spa {

inline constexpr int kRootZ = 0;
inline constexpr int kToolZ = 5;
inline constexpr int kHeldZ = 10;
inline constexpr int kParticlesZ = 11;
inline constexpr int kCompleteZ = 12;
inline constexpr float kBobTime = 0.5f;      // seconds each way: the next tool bobs
inline constexpr double kPlayDelay = 0.5;    // seconds after the intro's glides
inline constexpr float kHintRotation = -90;  // degrees: the hand points sideways
inline constexpr int kHintDx = 10, kHintDy = 0;
inline constexpr float kHintStep = 0.3f;           // seconds each way
inline constexpr eng::Vec2 kSprayOffset{-60, 65};  // the shower's water from its head
inline constexpr eng::Size kZoneSize{202, 265};    // the painting zone over the head

}  // namespace spa

// Loads `file` as the spa root on `layer` (at (0, 0), anchor (0, 0), z 0), plays its
// "AnimStart" once, starts the scenery, lifts "complete" to z 12, lets the girl
// breathe and finds her eye (339, 53, 54, 63, 66, 44).
SpaStage buildSpaStage(eng::Node& layer, const std::string& file);

// The girl's layers prefix + 0 .. count-1: the node at the end of `chain` under the
// girl, then each by name. A missing one is logged and stood in for by an empty node
// on `standIns`, so the steps still run.
std::vector<eng::Node*> findGirlLayers(eng::Node* girl, std::initializer_list<int> chain,
                                       const std::string& prefix, int count, eng::Node& standIns);

// A particle system from `file` at `at`, added to `layer` at z 11 and stopped; null
// when the file cannot be loaded.
[[nodiscard]] eng::ParticleSystem* addStoppedParticles(eng::Node& layer, const std::string& file,
                                                       eng::Vec2 at);
// Puts the shower's water under its head: (x - 60, y + 65) of `shower`.
void placeSpray(eng::ParticleSystem* spray, const eng::Node* shower);

// 0.5 s after the intro: the tool `first` bobs, touch opens and the idle voice lines
// ("expression/g1.mp3" to "g4", every 3 or 4 s) begin.
void startSpaPlay(Animations& layer, ToolSteps& tools, int first);

// Picks tool i of a spa step: onBtnTouchDrag with the button sound, z 10, held; the
// hint hand turns sideways and swings beside the head at `hintAt`.
void pickSpaTool(ToolSteps& tools, int i, Indication* hint, eng::Vec2 hintAt);
