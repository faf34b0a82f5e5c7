// Uniforms: named shader parameters. The value kinds hold what a program
// reads; the other kinds stand for values the renderer supplies itself
// (time, view and world matrices, texture sizes, light data, bone
// matrices). A uniform instance binds one uniform to the object that lists
// it and caches the program's parameter handle.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector4.h"

class QebArray;
class XTextureMap;

enum UniformChangeControl : int32_t {
  kUniformChangeControl_Unknown = 0,
  kUniformChangeControl_Constant = 1,
  kUniformChangeControl_Dirty = 2,
  kUniformChangeControl_Frame = 3,
  kUniformChangeControl_Scene = 4,
  kUniformChangeControl_Material = 5,
  kUniformChangeControl_Object = 6,
};

class XUniform : public XContainer {
  XCTR_DECLARE_CONTAINER(XUniform)
 public:
  const XString& GetName() const override { return m_Name; }

  XString m_Name;  // the program's parameter name, compared exactly
  uint8_t m_DataModified = 0;
  uint32_t m_Tag = 0;  // four-character tag
};

// The value setters copy the value and mark the uniform changed, also when
// the value is the same; a null source is reported and changes nothing.
class XUniformFloat : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformFloat)
 public:
  void SetValue(float f);
  float m_Value = 0.0f;
};

class XUniformVector2f : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformVector2f)
 public:
  void SetValue(const float* pValue);  // two floats
  XVector2f m_Value{0.0f, 0.0f};
};

class XUniformVector4f : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformVector4f)
 public:
  void SetValue(const float* pValue);  // four floats
  XVector4f m_Value{0.0f, 0.0f, 0.0f, 0.0f};
};

class XUniformMatrix4f : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformMatrix4f)
 public:
  void SetValue(const float* pValue);  // sixteen floats, row by row
  XMatrix4f m_Value;                   // identity
};

// The shadow-mapping matrix the draw action computes into Value.
class XUniformShadowMatrix : public XUniformMatrix4f {
  XCTR_DECLARE_CONTAINER(XUniformShadowMatrix)
};

// The bone matrices of the skinned shape being drawn.
class XUniformMatrixArray : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformMatrixArray)
};

class XUniformTime : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformTime)
};

class XUniformGameTime : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformGameTime)
};

class XUniformViewMatrix : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformViewMatrix)
};

class XUniformViewMatrixInverse : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformViewMatrixInverse)
};

class XUniformWorldViewMatrix : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformWorldViewMatrix)
};

class XUniformWorldViewProjectionMatrix : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformWorldViewProjectionMatrix)
};

class XUniformWorldSpaceDims : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformWorldSpaceDims)
};

// The width and height of a render-canvas buffer, found by name.
class XUniformTextureSize : public XUniformVector2f {
  XCTR_DECLARE_CONTAINER(XUniformTextureSize)
 public:
  // Also marks the uniform changed, so that the buffer is looked up again.
  void SetRenderCanvasBufferName(const XString& name);

  XString m_RenderCanvasBufferName;
  XTextureMap* m_TextureMap = nullptr;  // the buffer found; never stored
};

class XUniformLightData : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformLightData)
 public:
  QebArray* m_uLightDataHandles = nullptr;  // never stored
  uint8_t m_bLightDataHandlesValid = 0;     // never stored
  uint32_t m_LightIndex = 0;
  XString m_LightName;
  uint32_t m_LightNameHash = 0;  // never stored
};

// Stands for another uniform, found by name.
class XUniformProxy : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformProxy)
 public:
  // Also marks the proxy changed, so that the uniform is looked up again.
  void SetProxyName(const XString& name);

  XString m_ProxyName;
  XUniform* m_Uniform = nullptr;
};

class XUniformDRMarker : public XUniform {
  XCTR_DECLARE_CONTAINER(XUniformDRMarker)
 public:
  float GetSentValue() const { return m_bMarked ? 1.0f : 0.0f; }

  bool m_bMarked = true;  // not a field
};

class XUniformInstance : public XContainer {
  XCTR_DECLARE_CONTAINER(XUniformInstance)
 public:
  // 0: not looked up yet; 0xFFFFFFFF: looked up and missing; else the
  // program's parameter location plus one. Never stored.
  uint32_t m_uParameterHandle = 0;
  XUniform* m_Contents = nullptr;
  int32_t m_eUniformChangeControl = kUniformChangeControl_Unknown;
};
