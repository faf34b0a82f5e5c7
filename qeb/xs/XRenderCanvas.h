// Render-target descriptions and the small scene-graph helpers: the canvas
// (colour, depth and deferred-rendering buffers), the base of the parameter
// blocks a shape carries, and a stored function-and-parameters pair.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class XRenderCanvas : public XContainer {
  XCTR_DECLARE_CONTAINER(XRenderCanvas)
 public:
  // GetName stays XContainer's (the empty string): Name is data only.
  XString m_Name;
  XContainer* m_pColorBuffer = nullptr;  // the buffers belong to the run, never stored
  XContainer* m_pDepthBuffer = nullptr;
  uint8_t m_ResolveColour = 1;
  uint8_t m_ResolveDepth = 1;
  XContainer* m_pNormalBuffer = nullptr;
  XContainer* m_pEmissiveBuffer = nullptr;
  uint8_t m_IsDefferedCanvas = 0;
  uint32_t m_FrameBuffer = 0;
};

class XParameterChunk : public XContainer {
  XCTR_DECLARE_CONTAINER(XParameterChunk)
};

class XSceneFunc : public XContainer {
  XCTR_DECLARE_CONTAINER(XSceneFunc)
 public:
  void* m_pFunction = nullptr;  // owned by whoever made the object
  void* m_pParams = nullptr;
};
