// GuiScreenMode: the 3-D transform of a GUI drawing mode. A point p maps
// to m p + t, with m a row-major 3 x 3 matrix. The rotate order says in
// which order SetRotation composes its three angles: 2 (y, x, z), 3
// (y, z, x, the default) or 5 (x, y, z), each list read as the product
// written left to right, so the last axis turns the point first.
//
// A 2-D Gui::Placement lifts into one with rows (a, b, 0), (c, d, 0),
// (0, 0, 1) and translation (tx, ty, 0), so the item tree's placements and
// a mode's 3-D turn compose into the matrix an instance is drawn with.
#pragma once

#include <cstdint>

#include "game/gui/GuiPlacement.h"
#include "game/gui/GuiPoint.h"

struct GuiScreenMode {
  float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  float t[3] = {0.0f, 0.0f, 0.0f};
  int32_t iRotateOrder = 3;

  static GuiScreenMode Identity() { return GuiScreenMode(); }
  static GuiScreenMode Scale(float sx, float sy, float sz);
  static GuiScreenMode Lift(const Gui::Placement& placement);

  // This mode after b (b applies first): matrix m b.m, translation
  // m b.t + t. The rotate order stays this mode's.
  GuiScreenMode operator*(const GuiScreenMode& b) const;
  GuiScreenMode operator*(const Gui::Placement& placement) const { return *this * Lift(placement); }

  void Transform(const float afIn[3], float afOut[3]) const;
  // A GUI point at z = 0; the result's x and y.
  Gui::Point Apply(const Gui::Point& p) const;

  // Moves what the mode gives by v.
  void Translate(float x, float y, float z);
  // Scales the matrix's columns: the point is scaled before it is turned.
  void ScaleColumns(float x, float y, float z);
  // The general inverse; a singular or non-finite matrix leaves the mode
  // unchanged and answers false.
  bool Invert();
  GuiScreenMode Inverse() const;
  void RowLengths(float afOut[3]) const;
  // The matrix from three angles in radians by the rotate order (the
  // translation is kept). Orders other than 2, 3 and 5 are reported and
  // leave the matrix unchanged.
  void SetRotation(float fX, float fY, float fZ);

  float At(int32_t iRow, int32_t iColumn) const { return m[iRow * 3 + iColumn]; }
};
