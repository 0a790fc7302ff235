// Painting by rubbing. The opacity arithmetic is the engine's 8-bit value on purpose:
// a layer raised past 255 starts again from 0, as the activities have always done.
#include "components/painting.h"

#include "engine/core/node.h"

uint8_t raiseOpacity(eng::Node* layer, int step) {
    if (!layer) return 0;
    const auto next = static_cast<uint8_t>(layer->opacity() + step);
    layer->setOpacity(next);
    return next;
}

uint8_t lowerOpacity(eng::Node* layer, int step) {
    if (!layer) return 0;
    const auto next = static_cast<uint8_t>(layer->opacity() - step);
    layer->setOpacity(next);
    return next;
}

uint8_t lowerOpacityToZero(eng::Node* layer) {
    if (!layer) return 0;
    if (layer->opacity() == 0) return 0;
    return lowerOpacity(layer, 1);
}

bool rubsOver(eng::Node* tool, const eng::Rect& zone) {
    return tool && tool->boundingBox().intersects(zone);
}

eng::Rect zoneFromOwnPosition(eng::Node* node, eng::Size size) {
    eng::Rect zone;
    zone.size = size;
    if (node) zone.origin = node->convertToWorldSpace(node->position());
    return zone;
}
