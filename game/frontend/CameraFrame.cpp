/*
 * Tests world points against the frame by projecting them to screen fractions first; a failed
 * projection ends the test before afScreen is read.
 */
#include "game/frontend/CameraFrame.h"

#include "game/render/CoordinateTransformation.h"

bool CameraFrame::Contains(const CameraView& view, const float afWorld[2]) const {
  float afScreen[2];
  return CCoordinateTransformation::WorldToNormalised(view, afWorld, afScreen) &&
         ContainsScreen(afScreen[0], afScreen[1]);
}

bool CameraFrame::Contains(const float afWorld[2]) const {
  float afScreen[2];
  return CCoordinateTransformation::WorldToNormalised(afWorld, afScreen) && ContainsScreen(afScreen[0], afScreen[1]);
}
