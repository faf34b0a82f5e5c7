// A named group of shader uniforms with a change-control mode; the back-end
// keeps its handles and the hash of the last uploaded values, never stored.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;
class XUniform;

class XConstantBuffer : public XContainer {
  XCTR_DECLARE_CONTAINER(XConstantBuffer)
 public:
  // The first of "Uniforms" whose "Name" is the name (exact), or null. A
  // null name is reported and matches nothing.
  XUniform* FindUniform(const char* pszName) const;
  // The same for a name of known length (not null).
  XUniform* FindUniform(const char* pszName, uint32_t uLength) const;

  XString m_Name;  // not the GetName answer: that stays the empty name
  int32_t m_ChangeControl = 0;  // UniformChangeControl
  QebArray* m_Uniforms = nullptr;
  uint8_t m_bUniformHandlesValid = 0;   // never stored
  QebArray* m_uUniformHandles = nullptr;  // never stored
  uint64_t m_uLastChangeHash = 0;        // never stored
};
