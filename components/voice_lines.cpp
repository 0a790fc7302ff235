// The idle voice lines. The wait is drawn once, so the lines keep one steady beat
// for the whole visit; the loop lives on the layer and stops with its actions.
#include "components/voice_lines.h"

#include <cstdlib>

#include "engine/action/action.h"
#include "engine/scenefile/timeline.h"
#include "shell/animations.h"
#include "shell/music.h"

void startVoiceLines(Animations& layer, const std::string& prefix, int first, int count,
                     int baseWait, int spread) {
    const long wait = baseWait + (spread > 0 ? lrand48() % spread : 0);  // seconds
    Animations* speaker = &layer;  // the action runs on the layer and dies with it
    layer.runAction(eng::forever(eng::sequence(
        {eng::delay(static_cast<double>(wait)), eng::call([speaker, prefix, first, count] {
             speaker->playRandomExpression(prefix, first, count);
         })})));
}

void enterSpeaking(Animations& layer, const VoiceLines& idle, const char* startLine,
                   eng::Timeline* timeline, const char* animation) {
    Music::stopAllEffect();
    layer.enableTouch();
    startVoiceLines(layer, idle);
    Music::playEffect(startLine, false);
    if (timeline) timeline->play(animation, false);
}
