// The bitmap named by "?BitmapSprites" shown as three sprites over the
// screen's 2-D interface: a developer's view of a sprite sheet (its frames,
// tint, turn and size), drawn only, never read by the game's logic.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

namespace GameBitmapSprites {

// The layer the sprites are drawn in.
inline constexpr const char* kLayer = "UIPass:PPL_NEWGUI_7";

// Makes the three sprites of the bitmap (frames 0, 5 and the last), when
// the option names one; the sprites made (0 without the option). A name
// that is no loaded bitmap is logged and makes none.
uint32_t Show();
// Gives the sprites back to their pool.
void Release();

}  // namespace GameBitmapSprites
