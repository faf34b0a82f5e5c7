/*
 * Copies a format's whole description in and out by value, ignoring a null output.
 */
#include "qeb/xsogl/XOglPixelFormat.h"

void XOglPixelFormat::Setup(uint16_t uIndex, const XPixelFormatDescriptor& rDescriptor) {
  m_uIndex = uIndex;
  m_Descriptor = rDescriptor;
}

void XOglPixelFormat::GetDescriptor(XPixelFormatDescriptor* pOut) {
  if (pOut) *pOut = m_Descriptor;
}
