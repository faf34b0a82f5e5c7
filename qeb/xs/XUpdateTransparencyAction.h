// XUpdateTransparencyAction computes transparency classes bottom-up
// (images, colour sets and blend modes, then shaders and geometry sets,
// then shapes: 0 opaque, 1 blended, 2 alpha-tested, in bits 1 and 2 of each
// object's flags) and gives every shape a simple shader of its own class,
// splitting a shared shader into per-class copies. The copies are kept for
// one application only, so shapes of one class keep sharing one copy.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xs/XGraphFilterAction.h"
#include "qeb/xctr/XActionClass.h"

class XContainer;

class XUpdateTransparencyAction : public XGraphFilterAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XUpdateTransparencyAction() override;
  // Both empty the three shader lists.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  HRESULT SetForceBlended(bool bForce) {
    m_bForceBlended = bForce ? 1 : 0;
    return S_OK;
  }
  bool GetForceBlended() const { return m_bForceBlended != 0; }

  // The class collected while an object is visited.
  uint32_t m_uClass = 0;
  uint8_t m_bForceBlended = 0;
  // Entry i of each list is one shader in its class 0, 2 and 1 variants;
  // each entry holds a reference.
  std::vector<XContainer*> m_OpaqueShaders;
  std::vector<XContainer*> m_TestedShaders;
  std::vector<XContainer*> m_BlendedShaders;

 private:
  void ClearShaderLists();
};

// The transparency class (bits 1 and 2 of the flags word) of a shader,
// shape or geometry set, and its setter that keeps the other bits.
inline uint32_t XSTransparencyOf(uint32_t uFlags) { return (uFlags >> 1) & 3u; }
inline uint32_t XSWithTransparency(uint32_t uFlags, uint32_t uClass) { return (uFlags & ~6u) | ((uClass & 3u) << 1); }

void XS_RegisterUpdateTransparencyMethods();
