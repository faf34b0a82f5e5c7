/*
 * Builds and applies affine 3-D transforms: a 3 x 3 matrix and a translation, held by value.
 * Scale, Lift and operator* return new modes, while Translate, ScaleColumns, SetRotation and
 * Invert change the mode they are called on. SetRotation overwrites the whole matrix, so a column
 * scale has to be applied after it or it is lost. Points go through Transform, which Apply uses
 * for flat GUI points.
 */
#include "game/gui/GuiScreenMode.h"

#include <cmath>

#include "qeb/xbase/QebAssert.h"

GuiScreenMode GuiScreenMode::Scale(float sx, float sy, float sz) {
  GuiScreenMode r;
  r.m[0] = sx;
  r.m[4] = sy;
  r.m[8] = sz;
  return r;
}

// Entries the placement doesn't give keep the identity defaults, so m[8] stays 1 and z passes
// through unchanged. A zero there would make every lifted matrix singular and Invert would fail.
GuiScreenMode GuiScreenMode::Lift(const Gui::Placement& placement) {
  GuiScreenMode r;
  r.m[0] = placement.a;
  r.m[1] = placement.b;
  r.m[3] = placement.c;
  r.m[4] = placement.d;
  r.t[0] = placement.tx;
  r.t[1] = placement.ty;
  return r;
}

// Order matters: Scale(2, 2, 2) * b with b.t = (3, 0, 0) gives t[0] = 6, because b's shift is
// scaled too, while b * Scale(2, 2, 2) keeps it at 3.
GuiScreenMode GuiScreenMode::operator*(const GuiScreenMode& b) const {
  GuiScreenMode r;
  r.iRotateOrder = iRotateOrder;
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j)
      r.m[i * 3 + j] = m[i * 3] * b.m[j] + m[i * 3 + 1] * b.m[3 + j] + m[i * 3 + 2] * b.m[6 + j];
    r.t[i] = m[i * 3] * b.t[0] + m[i * 3 + 1] * b.t[1] + m[i * 3 + 2] * b.t[2] + t[i];
  }
  return r;
}

void GuiScreenMode::Transform(const float afIn[3], float afOut[3]) const {
  // The result is gathered in a local first, so afIn and afOut may be the same array; writing
  // straight out would feed a changed x into the y and z sums.
  float afResult[3];
  for (int32_t i = 0; i < 3; ++i)
    afResult[i] = m[i * 3] * afIn[0] + m[i * 3 + 1] * afIn[1] + m[i * 3 + 2] * afIn[2] + t[i];
  for (int32_t i = 0; i < 3; ++i) afOut[i] = afResult[i];
}

Gui::Point GuiScreenMode::Apply(const Gui::Point& p) const {
  const float afIn[3] = {p.x, p.y, 0.0f};
  float afOut[3];
  Transform(afIn, afOut);
  return Gui::Point(afOut[0], afOut[1]);
}

void GuiScreenMode::Translate(float x, float y, float z) {
  t[0] += x;
  t[1] += y;
  t[2] += z;
}

void GuiScreenMode::ScaleColumns(float x, float y, float z) {
  for (int32_t i = 0; i < 3; ++i) {
    m[i * 3] *= x;
    m[i * 3 + 1] *= y;
    m[i * 3 + 2] *= z;
  }
}

bool GuiScreenMode::Invert() {
  // The adjugate over the determinant, then the translation carried back.
  const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], k = m[8];
  // A, B and C are the cofactors of the first row. They give the determinant and are used again as
  // the first column of the inverse.
  const float A = e * k - f * h, B = -(d * k - f * g), C = d * h - e * g;
  const float fDet = a * A + b * B + c * C;
  if (fDet == 0.0f || !std::isfinite(fDet)) return false;
  const float fInv = 1.0f / fDet;
  float n[9] = {A * fInv, -(b * k - c * h) * fInv, (b * f - c * e) * fInv,
                B * fInv, (a * k - c * g) * fInv,  -(a * f - c * d) * fInv,
                C * fInv, -(a * h - b * g) * fInv, (a * e - b * d) * fInv};
  // A tiny determinant passes the zero test yet can overflow the division, so the entries are
  // checked too. Nothing has been written to m or t by this point, which is what leaves the mode
  // unchanged on failure.
  for (float v : n)
    if (!std::isfinite(v)) return false;
  float nt[3];
  // The shift must be undone in the inverse's own frame: for p -> 2p + 4 the inverse matrix is 0.5
  // and the new translation is -(0.5 * 4) = -2, so q -> 0.5q - 2.
  for (int32_t i = 0; i < 3; ++i) nt[i] = -(n[i * 3] * t[0] + n[i * 3 + 1] * t[1] + n[i * 3 + 2] * t[2]);
  for (int32_t i = 0; i < 9; ++i) m[i] = n[i];
  for (int32_t i = 0; i < 3; ++i) t[i] = nt[i];
  return true;
}

// Invert's answer is dropped here: for a matrix it refuses, the result is a plain copy of this
// mode. Code that must tell the two apart calls Invert itself.
GuiScreenMode GuiScreenMode::Inverse() const {
  GuiScreenMode r = *this;
  r.Invert();
  return r;
}

void GuiScreenMode::RowLengths(float afOut[3]) const {
  for (int32_t i = 0; i < 3; ++i)
    afOut[i] = std::sqrt(m[i * 3] * m[i * 3] + m[i * 3 + 1] * m[i * 3 + 1] + m[i * 3 + 2] * m[i * 3 + 2]);
}

// With a single nonzero angle the three orders give the same matrix; they differ only once two or
// more angles are set. For example fZ = pi / 2 alone takes (1, 0, 0) to (0, 1, 0) in each order,
// up to rounding.
void GuiScreenMode::SetRotation(float fX, float fY, float fZ) {
  const float cx = std::cos(fX), sx = std::sin(fX);
  const float cy = std::cos(fY), sy = std::sin(fY);
  const float cz = std::cos(fZ), sz = std::sin(fZ);
  switch (iRotateOrder) {
    case 2: {
      const float r[9] = {sy * sx * sz + cz * cy, sy * sx * cz - sz * cy, sy * cx,
                          sz * cx,                cz * cx,                -sx,
                          cy * sx * sz - cz * sy, cy * sx * cz + sz * sy, cy * cx};
      for (int32_t i = 0; i < 9; ++i) m[i] = r[i];
      return;
    }
    case 3: {
      const float r[9] = {cz * cy,  sy * sx - cy * cx * sz, cy * sx * sz + sy * cx,
                          sz,       cz * cx,                -cz * sx,
                          -cz * sy, sy * cx * sz + cy * sx, cy * cx - sy * sx * sz};
      for (int32_t i = 0; i < 9; ++i) m[i] = r[i];
      return;
    }
    case 5: {
      const float r[9] = {cz * cy,                -sz * cy,               sy,
                          sy * sx * cz + sz * cx, cz * cx - sy * sx * sz, -cy * sx,
                          sz * sx - sy * cx * cz, sy * cx * sz + cz * sx, cy * cx};
      for (int32_t i = 0; i < 9; ++i) m[i] = r[i];
      return;
    }
    default:
      QebAssertFailed(__FILE__, __LINE__, "0 && \"Unsupported rotate order\"");
      return;
  }
}
