// The idle voice lines of an activity: forever, a wait of d seconds, then one of
// `count` lines prefix + first .. first+count-1 + ".mp3" at random
// (playRandomExpression). d is drawn once, when the loop starts: baseWait plus
// lrand48() modulo spread (3 or 4 s by default).
#pragma once

#include <string>

class Animations;

void startVoiceLines(Animations& layer, const std::string& prefix, int first, int count,
                     int baseWait = 3, int spread = 2);
