/*
 * Fills the one shared rope table in call order, refusing a 130th point.
 */
#include "game/render/RopePoints.h"

RopePoints g_RopePoints;

bool RopePoints::Add(float fX, float fY) {
  if (m_Count >= kMaxRopePoints) return false;
  m_Points[m_Count][0] = fX;
  m_Points[m_Count][1] = fY;
  ++m_Count;
  return true;
}
