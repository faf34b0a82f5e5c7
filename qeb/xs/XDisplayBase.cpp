/*
 * Sets a display's defaults and, when its size changes, builds a projection that scales its units
 * to clip range with y flipped: 200 x 100 gives m11 = 0.01 and m22 = -0.02.
 */
#include "qeb/xs/XDisplayBase.h"

HRESULT XDisplayBase::Reset() {
  m_uFlags |= kFlag_ProjectionBuilt;
  m_uWord0 = 0;
  m_uWord1 = 0;
  m_uFlags &= ~0x6u;
  m_fScale = 1.0f;
  m_fWidth = 100.0f;
  m_fHeight = 100.0f;
  m_uId = 0;
  m_strName = "Default Display";
  m_Projection.SetIdentity();
  XDisplayContext* pContext = GetContext();
  return pContext ? pContext->Reset() : 0;
}

HRESULT XDisplayBase::SetSize(float fWidth, float fHeight) {
  if (fWidth == m_fWidth && fHeight == m_fHeight) return 0;
  m_fWidth = fWidth;
  m_fHeight = fHeight;
  m_Projection.SetIdentity();
  m_Projection.m11 = 2.0f / fWidth;
  m_Projection.m22 = -2.0f / fHeight;
  m_Projection.m33 = 1.0f;
  m_uFlags |= kFlag_ProjectionBuilt;
  return 0;
}
