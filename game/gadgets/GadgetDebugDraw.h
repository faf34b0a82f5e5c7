// The gadgets' debug drawing: lines, circles and crosses in world
// coordinates, queued through the world's line records (WorldLines) on a
// named scene layer for the next frame; headless runs draw nothing. Only
// the main thread may draw: callers skip it inside AI simulations.
#pragma once

#include <cstdint>

namespace GadgetDebugDraw {

// The render manager's debug layer.
inline constexpr const char* kDebugLayer = "PostProcessA:PPL_Debug";
inline constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// One line from A to B (x, y, z each); false when nothing was queued.
bool Line(const char* pszLayer, const float afA[3], const float afB[3], float fWidth, const float afColour[4]);
// A closed polygon of iSegments lines around the centre (3 to 256
// segments); the number of lines queued.
int32_t Circle(const char* pszLayer, float x, float y, float z, float fRadius, int32_t iSegments, float fWidth,
               const float afColour[4]);
// Two lines through the centre (z 0): across from x − w to x + w and up
// from y + h to y − h; the number of lines queued.
int32_t Cross(const char* pszLayer, float x, float y, float w, float h, float fWidth, const float afColour[4]);

}  // namespace GadgetDebugDraw
