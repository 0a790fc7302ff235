// The idle voice lines of an activity: forever, a wait of d seconds, then one of
// `count` lines prefix + first .. first+count-1 + ".mp3" at random
// (playRandomExpression). d is drawn once, when the loop starts: baseWait plus
// lrand48() modulo spread (3 or 4 s by default).
#pragma once

#include <string>

class Animations;
namespace eng {
class Timeline;
}

// A set of lines: prefix + first .. first+count-1 + ".mp3".
struct VoiceLines {
    const char* prefix;
    int first;
    int count;
};

void startVoiceLines(Animations& layer, const std::string& prefix, int first, int count,
                     int baseWait = 3, int spread = 2);
inline void startVoiceLines(Animations& layer, const VoiceLines& lines, int baseWait = 3,
                            int spread = 2) {
    startVoiceLines(layer, lines.prefix, lines.first, lines.count, baseWait, spread);
}

// The entry of a scene that speaks as it opens: effects stop, touches come on, the idle
// lines start, `startLine` plays and `animation` runs on `timeline` (when there is one).
void enterSpeaking(Animations& layer, const VoiceLines& idle, const char* startLine,
                   eng::Timeline* timeline, const char* animation);
