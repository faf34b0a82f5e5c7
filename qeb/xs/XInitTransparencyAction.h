// XInitTransparencyAction gives each shader the render states its
// transparency class needs: alpha blending without depth writes for class 1,
// an alpha test with the opaque blend mode for class 2. A shader whose blend
// mode is (SrcAlpha, One) becomes class 1 without depth writes whatever its
// class was. The attributes it hands out are the resource manager's shared
// instances, so every init action gives out the same objects.
#pragma once

#include <cstdint>

#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XGraphFilterAction.h"

class XAlphaTest;
class XBlendModeGL;
class XUpdateTransparencyAction;
class XZBufferWriteEnable;

class XInitTransparencyAction : public XGraphFilterAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  XInitTransparencyAction();
  ~XInitTransparencyAction() override;

  // The class of the shader being visited.
  uint32_t m_uClass = 0;
  // Each holds a reference; null only when the class cannot be made.
  XBlendModeGL* m_pAlphaBlend = nullptr;
  XBlendModeGL* m_pOpaqueBlend = nullptr;
  XZBufferWriteEnable* m_pNoDepthWrite = nullptr;
  // Held and released, never used: callers that want the update run it
  // themselves before this action.
  XUpdateTransparencyAction* m_pUpdateAction = nullptr;
  XAlphaTest* m_pAlphaTestGreater = nullptr;
  XAlphaTest* m_pAlphaTestGreaterEqual = nullptr;
};

void XS_RegisterInitTransparencyMethods();
