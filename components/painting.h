// Painting by rubbing: a layer of a face, a head or a room whose opacity moves one
// step for every finger movement of a tool over it, until a threshold is crossed.
// Opacity is the game's 8-bit counter: raising 255 by one gives 0.
#pragma once

#include <cstdint>

#include "engine/core/geometry.h"

namespace eng {
class Node;
}

// Opacity + step in 8 bits (255 + 1 wraps to 0); returns the new opacity. Null: 0.
uint8_t raiseOpacity(eng::Node* layer, int step = 1);
// Opacity - step in 8 bits (0 - 1 wraps to 255); returns the new opacity. Null: 0.
uint8_t lowerOpacity(eng::Node* layer, int step = 1);
// Lowers by one unless the opacity is already 0; returns the new opacity.
uint8_t lowerOpacityToZero(eng::Node* layer);

// The tool's bounding box meets `zone` (both in the same space).
bool rubsOver(eng::Node* tool, const eng::Rect& zone);

// The rectangle of `size` whose origin is `node`'s own position passed through the
// node's node-to-world transform (the zone the spa activities paint in).
eng::Rect zoneFromOwnPosition(eng::Node* node, eng::Size size);
