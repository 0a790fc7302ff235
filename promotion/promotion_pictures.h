// The promotion pictures' places on screen and the largest picture taken for each: the
// downloader refuses a bigger one (its slot then behaves as with no picture) and the
// readers refuse one before any decoder sees more than its header.
#pragma once

#include <cstdint>

#include "engine/render/texture.h"

// A picture drawn in a fixed place needs no more than a few times that place's pixels in
// each direction: the 640 x 960 design is stretched to the screen, at most about 2.3 x 3.4
// pixels a point on the tallest phones (1440 x 3200), so four times the place keeps every
// pixel any screen can show, and the largest allowed (the tile sheet's 1600 x 1600)
// decodes to 10 MB, where the general limit's 4096 x 4096 was 64 MB a copy.
inline constexpr uint32_t kPlaceToBound = 4;

struct PromotionPicture {
    const char* name;
    uint32_t placeWidth;   // points
    uint32_t placeHeight;  // points
    bool everyScene;       // shown by every scene's exit dialog: decoded once per launch
};

inline constexpr PromotionPicture kExitTileSheet{"exit tile sheet", 400, 400, true};
inline constexpr PromotionPicture kMoreGamesImage{"promotion image", 360, 270, false};
inline constexpr PromotionPicture kThumbnailSheet{"thumbnail sheet", 240, 240, false};

inline eng::PictureBound boundOf(const PromotionPicture& picture) {
    return {picture.name, picture.placeWidth * kPlaceToBound, picture.placeHeight * kPlaceToBound};
}

inline eng::PictureUse useOf(const PromotionPicture& picture) {
    return {boundOf(picture), picture.everyScene};
}
