/*
 * Holds four corner colours and answers questions about them through a cached word of flags. Most
 * writers change the corners and raise the stale bits. IsUniform and IsTransparent compare again
 * only when their own stale bit is up and then store the answer, so they are not const.
 */
#include "common/ui/cVI2_ColourSet.h"

cVI2_Colour cVI2_ColourSet::FromPacked(uint32_t uPacked) {
  constexpr float kByte = 0.003921569f;
  cVI2_Colour colour;
  // With 0x336699FF, alpha comes from 0xFF as 1.0, red from 0x99 as 0.6, green from 0x66 as 0.4
  // and blue from 0x33 as 0.2.
  colour.a = static_cast<float>(uPacked & 0xFFu) * kByte;
  colour.r = static_cast<float>((uPacked >> 8) & 0xFFu) * kByte;
  colour.g = static_cast<float>((uPacked >> 16) & 0xFFu) * kByte;
  colour.b = static_cast<float>((uPacked >> 24) & 0xFFu) * kByte;
  return colour;
}

void cVI2_ColourSet::FillWhite() {
  for (cVI2_Colour& rCorner : m_Corners) rCorner = cVI2_Colour{1.0f, 1.0f, 1.0f, 1.0f};
  // The answers are known here, so the flags are written outright and the stale bits lowered; the
  // next IsUniform compares nothing.
  m_uCache |= kUniform | kWhite;
  m_uCache &= ~(kTransparent | 0x10u | 0x20u | 0x40u);
}

void cVI2_ColourSet::SetAll(const cVI2_Colour& colour) {
  for (cVI2_Colour& rCorner : m_Corners) rCorner = colour;
  MarkStale();
}

void cVI2_ColourSet::SetCorner(int iCorner, const cVI2_Colour& colour) {
  if (iCorner < 0 || iCorner >= kCorners) return;
  m_Corners[iCorner] = colour;
  MarkStale();
}

const cVI2_Colour& cVI2_ColourSet::GetCorner(int iCorner) const {
  static const cVI2_Colour kNone;
  return (iCorner >= 0 && iCorner < kCorners) ? m_Corners[iCorner] : kNone;
}

void cVI2_ColourSet::CopyFrom(const cVI2_ColourSet& other) {
  for (int i = 0; i < kCorners; ++i) m_Corners[i] = other.m_Corners[i];
  m_uCache = other.m_uCache;
  MarkStale();
}

void cVI2_ColourSet::Multiply(const cVI2_ColourSet& other) {
  for (int i = 0; i < kCorners; ++i) {
    m_Corners[i].r *= other.m_Corners[i].r;
    m_Corners[i].g *= other.m_Corners[i].g;
    m_Corners[i].b *= other.m_Corners[i].b;
    m_Corners[i].a *= other.m_Corners[i].a;
  }
  MarkStale();
}

bool cVI2_ColourSet::IsUniform() {
  if (m_uCache & kUniformStale) {
    const bool bUniform = m_Corners[1] == m_Corners[0] && m_Corners[2] == m_Corners[0] && m_Corners[3] == m_Corners[0];
    // Whiteness is known only from FillWhite.
    m_uCache &= ~(kUniform | kWhite | kUniformStale);
    if (bUniform) m_uCache |= kUniform;
  }
  return (m_uCache & kUniform) != 0;
}

bool cVI2_ColourSet::Equals(const cVI2_Colour& colour) {
  if (IsUniform()) return m_Corners[0] == colour;
  // Corners that differ give false, even if one of them matches the colour.
  return false;
}

bool cVI2_ColourSet::IsTransparent() {
  if (m_uCache & kTransparentStale) {
    bool bTransparent = true;
    for (const cVI2_Colour& rCorner : m_Corners) bTransparent = bTransparent && rCorner.a == 0.0f;
    m_uCache &= ~(kTransparent | kTransparentStale);
    if (bTransparent) m_uCache |= kTransparent;
  }
  return (m_uCache & kTransparent) != 0;
}
