// Lines in world coordinates, queued as line records of the render
// manager's primitive system on a named scene layer for the next frame.
// Nothing is queued without a render manager, its scene script, or a layer
// of that name registered for primitives: headless runs draw nothing. Only
// the main thread may draw (the primitive lists are not locked).
#pragma once

namespace WorldLines {

// One line from A to B (x, y, z each), its width in pixels, in the colour
// at both ends; false when nothing was queued.
bool Draw(const char* pszLayer, const float afA[3], const float afB[3], float fWidth, const float afColour[4]);

}  // namespace WorldLines
