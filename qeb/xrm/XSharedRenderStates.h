// The six render states a resource kind's descriptors share: depth test
// less-equal or always, Z-buffer writes off or on, alpha or additive
// blending. Each kind keeps one set: its first live descriptor makes the
// attributes (Acquire), its last one releases them (Release). Not locked:
// descriptors live on the resource manager's thread.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XAttribute;
class XContainer;

class XSharedRenderStates {
 public:
  void Acquire();
  void Release();
  // Null while no descriptor of the kind is alive.
  XAttribute* GetDepthTest(bool bLessEqual) const { return m_pStates[bLessEqual ? 0 : 1]; }
  XAttribute* GetZWrite(bool bEnable) const { return m_pStates[bEnable ? 3 : 2]; }
  XAttribute* GetBlend(bool bAdditive) const { return m_pStates[bAdditive ? 5 : 4]; }

  // A render-state switch: puts the attribute on the shader's attribute
  // list and sets or clears the flag bit. E_FAIL (reported as "m_pShader !=
  // 0" or "m_pShape != 0", as pszWhat says) without a shader.
  static HRESULT Switch(XContainer* pShader, const char* pszWhat, XAttribute* pAttribute, uint16_t& rFlags,
                        uint16_t uBit, bool bOn);

 private:
  XAttribute* m_pStates[6] = {};
  uint32_t m_uUsers = 0;
};
