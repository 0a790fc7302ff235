// The couple, the two characters of the trip, as every scene that shows them puts them
// together: each breathes and acts by the timeline of its own scene file, and its body,
// head and eyes are found through named chains of child tags below its node. (The main
// menu's poster of the two, "main/girl.csb", is a rig of its own; it shares only the
// girl's eye chain.)
#pragma once

#include <memory>
#include <span>

#include "components/voice_lines.h"

class EyeFollowers;
namespace eng {
class Node;
class Timeline;
}  // namespace eng

namespace couple {

inline constexpr const char* kGirlFile = "main/girl1.csb";
inline constexpr const char* kBoyFile = "main/boy.csb";
inline constexpr float kEyeReach = 5;  // points a pupil moves towards the finger, at most

// Their idle voice lines: the girl's, the boy's, and the two together.
inline constexpr VoiceLines kGirlLines{"expression/g", 1, 4};
inline constexpr VoiceLines kBoyLines{"expression/b", 1, 2};
inline constexpr VoiceLines kCoupleLines{"expression/e", 1, 6};

// Chains of child tags below the girl's node.
inline constexpr int kGirlBody[] = {339, 53, 54};
inline constexpr int kGirlHead[] = {339, 53, 54, 63};
inline constexpr int kGirlEye[] = {339, 53, 54, 63, 66, 44};  // her one pupil that follows
// Below the boy's node; his two pupils are children of the eye holder (568) in his head.
inline constexpr int kBoyBody[] = {340, 552};
inline constexpr int kBoyHead[] = {340, 552, 553, 554, 563};
inline constexpr int kBoyFirstEye[] = {340, 552, 553, 554, 563, 568, 504};
inline constexpr int kBoySecondEye[] = {340, 552, 553, 554, 563, 568, 505};

// The character's own timeline run on its node (null without a node or a file):
// `animation` plays at once when given, looping or not.
std::shared_ptr<eng::Timeline> runGirlTimeline(eng::Node* girl, const char* animation = nullptr,
                                               bool loop = true);
std::shared_ptr<eng::Timeline> runBoyTimeline(eng::Node* boy, const char* animation = nullptr,
                                              bool loop = true);

// The node at the end of a chain, or null (no character, or a link missing).
[[nodiscard]] eng::Node* girlBody(eng::Node* girl);
[[nodiscard]] eng::Node* girlHead(eng::Node* girl);
[[nodiscard]] eng::Node* boyBody(eng::Node* boy);
[[nodiscard]] eng::Node* boyHead(eng::Node* boy);

// The character's pupils join `eyes`, each moving kEyeReach points at most: the girl's
// one, the boy's two. Without a node nothing is added; a missing pupil is logged.
void addGirlEyes(EyeFollowers& eyes, eng::Node* girl);
void addBoyEyes(EyeFollowers& eyes, eng::Node* boy);

}  // namespace couple
