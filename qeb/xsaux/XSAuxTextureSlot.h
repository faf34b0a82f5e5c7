// A texture map's "Texture" may hold an external reference in place of the
// image it names (the tools store graphs that way). The member is declared
// as an image, so such a value is stored and read through these, never
// through the member's own type. XImage and XExternalReference both start
// with their XContainer part, so the stored address is the same either way.
#pragma once

#include <cstring>

#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"

inline XContainer* XSAuxGetTexture(const XTextureMap* pMap) {
  XContainer* p = nullptr;
  std::memcpy(&p, &pMap->m_Texture, sizeof(p));
  return p;
}

// Stores the value as it is: the map takes over the caller's reference and
// the caller takes over the map's old one.
inline XContainer* XSAuxExchangeTexture(XTextureMap* pMap, XContainer* pValue) {
  XContainer* pOld = XSAuxGetTexture(pMap);
  std::memcpy(&pMap->m_Texture, &pValue, sizeof(pValue));
  return pOld;
}
