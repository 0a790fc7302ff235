// The couple's assembly: their files, chains and eyes in one place.
#include "components/couple.h"

#include "components/eye_followers.h"
#include "engine/scenefile/timeline.h"
#include "shell/scene_kit.h"

namespace couple {

// Ties the two characters' scene files and tag chains to the shared helpers, so a scene hands over
// just the character's node. Nothing is kept here: body and head are looked up again from that
// node on every call.
std::shared_ptr<eng::Timeline> runGirlTimeline(eng::Node* girl, const char* animation, bool loop) {
    return runTimeline(girl, kGirlFile, animation, loop);
}

std::shared_ptr<eng::Timeline> runBoyTimeline(eng::Node* boy, const char* animation, bool loop) {
    return runTimeline(boy, kBoyFile, animation, loop);
}

eng::Node* girlBody(eng::Node* girl) {
    return girl ? followTagChain(girl, kGirlBody) : nullptr;
}
eng::Node* girlHead(eng::Node* girl) {
    return girl ? followTagChain(girl, kGirlHead) : nullptr;
}
eng::Node* boyBody(eng::Node* boy) {
    return boy ? followTagChain(boy, kBoyBody) : nullptr;
}
eng::Node* boyHead(eng::Node* boy) {
    return boy ? followTagChain(boy, kBoyHead) : nullptr;
}

void addGirlEyes(EyeFollowers& eyes, eng::Node* girl) {
    if (girl) eyes.add(girl, kGirlEye, kEyeReach);
}

// The two pupils are added independently, so a missing first one doesn't keep the second from
// following.
void addBoyEyes(EyeFollowers& eyes, eng::Node* boy) {
    if (!boy) return;
    eyes.add(boy, kBoyFirstEye, kEyeReach);
    eyes.add(boy, kBoySecondEye, kEyeReach);
}

}  // namespace couple
