// The four corner colours of a front-end item (corners 0 to 3 in the order
// the primitive system takes them) with a word of cached answers: bit 0 all
// corners equal (valid while bit 4 is clear), bit 1 filled with opaque
// white (set with bit 0), bit 2 all alphas 0 (valid while bit 6 is clear).
// Every write marks bits 4 to 7 so that the answers are worked out again
// when next asked.
#pragma once

#include <cstdint>

#include "qeb/xmath/XColor.h"

using cVI2_Colour = XColor4f;

class cVI2_ColourSet {
 public:
  static constexpr uint32_t kUniform = 0x1;
  static constexpr uint32_t kWhite = 0x2;
  static constexpr uint32_t kTransparent = 0x4;
  static constexpr uint32_t kUniformStale = 0x10;
  static constexpr uint32_t kTransparentStale = 0x40;
  static constexpr uint32_t kAllStale = 0xF0;
  static constexpr int kCorners = 4;

  // A packed colour: bytes in memory order alpha, red, green, blue, each
  // divided by 255.
  static cVI2_Colour FromPacked(uint32_t uPacked);

  void FillWhite();
  void SetAll(const cVI2_Colour& colour);
  // Corners outside 0 to 3 are ignored (read as transparent black).
  void SetCorner(int iCorner, const cVI2_Colour& colour);
  const cVI2_Colour& GetCorner(int iCorner) const;
  void CopyFrom(const cVI2_ColourSet& other);
  // Corner by corner, component by component.
  void Multiply(const cVI2_ColourSet& other);
  void MarkStale() { m_uCache |= kAllStale; }

  bool IsUniform();
  // Answered from the first corner when the corners are equal.
  bool Equals(const cVI2_Colour& colour);
  bool IsTransparent();
  uint32_t GetCache() const { return m_uCache; }

 private:
  cVI2_Colour m_Corners[kCorners];
  uint32_t m_uCache = kAllStale;
};
