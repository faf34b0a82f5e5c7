// XCountAction walks a graph and counts its nodes (groups, cores and other
// leaves; shapes are not counted) and the triangles of its triangle and
// triangle-strip sets. The counts hold from the end of one Apply to the
// start of the next.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

inline constexpr GUID CLSID_XCountAction = {
    0x2C4E90B1, 0x6F3A, 0x4D27, {0x9B, 0x58, 0x31, 0xE7, 0xC0, 0x4A, 0x8D, 0x16}};

class XCountAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Sets the four counters to 0.
  HRESULT Start(XContainer* pRoot) override;

  int32_t GetNodeCount() const { return static_cast<int32_t>(m_uGroupCount + m_uCoreCount + m_uLeafCount); }
  int32_t GetTriangleCount() const { return static_cast<int32_t>(m_uTriangleCount); }

  uint32_t m_uGroupCount = 0;
  uint32_t m_uCoreCount = 0;
  uint32_t m_uLeafCount = 0;
  uint32_t m_uTriangleCount = 0;
};

void XSAux_RegisterCountMethods();
