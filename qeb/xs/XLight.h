// Light nodes and light scopes. A light's position and direction come from
// the transforms above it, never from the light itself: the old "Position"
// and "Direction" fields are only consumed from old files.
#pragma once

#include <cstdint>

#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xs/XNode.h"

class QebArray;
class XDataMatrix4f;
class XTextureStage;

class XLight : public XNode {
  XCTR_DECLARE_CONTAINER(XLight)
 public:
  uint8_t m_Enable = 1;
  uint8_t m_Scoped = 0;
  XColor3f m_AmbientColor{0.0f, 0.0f, 0.0f};
  XColor3f m_DiffuseColor{1.0f, 1.0f, 1.0f};
  XColor3f m_SpecularColor{0.0f, 0.0f, 0.0f};
  XMatrix4f m_CapturedTransform;  // identity; never stored
  float m_Intensity = 1.0f;
  int32_t m_iRendererIndex = -1;  // the renderer's, not a field
};

class XDirectionalLight : public XLight {
  XCTR_DECLARE_CONTAINER(XDirectionalLight)
};

class XPointLight : public XLight {
  XCTR_DECLARE_CONTAINER(XPointLight)
 public:
  float m_Range = 0.0f;
  float m_ConstantAttenuation = 1.0f;
  float m_LinearAttenuation = 0.0f;
  float m_QuadraticAttenuation = 0.0f;
};

class XSpotLight : public XPointLight {
  XCTR_DECLARE_CONTAINER(XSpotLight)
};

class XOglSpotLight : public XSpotLight {
  XCTR_DECLARE_CONTAINER(XOglSpotLight)
 public:
  float m_Cutoff = 90.0f;
  float m_Exponent = 1.0f;
};

class XD3dSpotLight : public XSpotLight {
  XCTR_DECLARE_CONTAINER(XD3dSpotLight)
 public:
  float m_Inner = 0.0f;
  float m_Falloff = 1.0f;
  float m_Outer = 90.0f;
};

class XOglShadowSpotLight : public XOglSpotLight {
  XCTR_DECLARE_CONTAINER(XOglShadowSpotLight)
 public:
  // Also mark the light changed, so that the shadow buffer is rebuilt.
  void SetShadowWidth(uint16_t uWidth);
  void SetShadowHeight(uint16_t uHeight);

  XTextureStage* m_ShadowTextureStage = nullptr;
  uint32_t m_BufferApiHandle = 0;  // never stored
  uint16_t m_ShadowWidth = 0;
  uint16_t m_ShadowHeight = 0;
  uint16_t m_ShadowAngle = 20;
  float m_NearClip = 1.0f;
  float m_FarClip = 10000.0f;
  float m_OffsetFactor = 2.0f;
  float m_OffsetUnits = 2.0f;
  uint8_t m_DrawShadows = 1;
  XDataMatrix4f* m_ShadowProjectionMatrix = nullptr;
  QebArray* m_Contributors = nullptr;  // XNode references
  XMatrix4f m_ShaderTransform;         // never stored
  XMatrix4f m_ShadowCameraTransform;   // never stored
  XMatrix4f m_ShadowCameraProjection;  // never stored
};

// The light of the platform shader system: directional, point or spot.
class XPsLight : public XNode {
  XCTR_DECLARE_CONTAINER(XPsLight)
 public:
  // h = 5381, then h = (h * 33) ^ c for each unsigned byte; 0 for an empty
  // name (the mark of "not computed yet").
  static uint32_t HashName(const char* pszName);

  uint8_t m_Enable = 1;
  XMatrix4f m_CapturedTransform;  // never stored
  uint8_t m_InScope = 0;          // never stored
  XColor3f m_Colour{1.0f, 1.0f, 1.0f};
  float m_Intensity = 1.0f;
  uint8_t m_isDirectional = 1;
  float m_ConstantAttenuation = 1.0f;
  float m_LinearAttenuation = 0.0f;
  float m_QuadraticAttenuation = 0.0f;
  float m_Cutoff = -1.0f;
  float m_Exponent = 1.0f;
  uint32_t m_LightNameHash = 0;  // never stored
  float m_Radius = -1.0f;
  uint8_t m_isBiDirectional = 0;
  XColor3f m_BackColour{1.0f, 1.0f, 1.0f};
  uint8_t m_hasAmbient = 0;
  XColor3f m_AmbientColour{0.0f, 0.0f, 0.0f};
};

// Hung under a group as its core: its lights are in force below the group.
class XLightScope : public XCore {
  XCTR_DECLARE_CONTAINER(XLightScope)
 public:
  QebArray* m_Lights = nullptr;  // XContainer references
  XGroup* m_GroupNode = nullptr;
};
