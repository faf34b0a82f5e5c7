// Special-purpose shading objects: fixed-function cloud, environment-map
// and water shaders with their textures named explicitly, the fog
// attribute, a cube-map texture stage with six faces, a volume image and a
// spherical texture-coordinate generator.
#pragma once

#include <cstdint>

#include "qeb/xmath/XColor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"

class QebArray;

enum FogMode : int32_t { kFogModeNone = 0, kFogModeExp = 1, kFogModeExp2 = 2, kFogModeLinear = 3 };

class XCloudShader : public XShader {
  XCTR_DECLARE_CONTAINER(XCloudShader)
 public:
  XTextureMap* m_CloudTexture = nullptr;
  XTextureMap* m_BaseTexture = nullptr;
  QebArray* m_Attributes = nullptr;
  float m_BaseOffsetU = 0.0f;
  float m_BaseOffsetV = 0.0f;
  float m_CloudOffsetU = 0.0f;
  float m_CloudOffsetV = 0.0f;
  float m_ScaleFactor = 0.0f;
};

class XEnvironmentMapShader : public XShader {
  XCTR_DECLARE_CONTAINER(XEnvironmentMapShader)
 public:
  XTextureMap* m_BaseTexture = nullptr;
  XTextureMap* m_ReflectionTexture = nullptr;
  QebArray* m_Attributes = nullptr;
  int32_t m_BlendType = kOglBlendAdd;
};

class XWaterShader : public XShader {
  XCTR_DECLARE_CONTAINER(XWaterShader)
 public:
  XTextureMap* m_SurfaceTexture = nullptr;
  XTextureMap* m_RefractionTexture = nullptr;
  XTextureMap* m_ReflectionTexture = nullptr;
  XTextureMap* m_OffsetTexture = nullptr;
  XTextureMap* m_SpecularTexture = nullptr;
  QebArray* m_Attributes = nullptr;
  float m_WaveOffset = 0.0f;
  float m_Rotation1 = 0.0f;
  float m_Rotation2 = 0.0f;
  float m_SurfaceOffsetU = 0.0f;
  float m_SurfaceOffsetV = 0.0f;
};

class XFog : public XAttribute {
  XCTR_DECLARE_CONTAINER(XFog)
 public:
  // Two disabled fogs that both carry object flag bit 0 are equal whatever
  // their other fields; otherwise every stored field must match.
  bool IsEqual(const XAttribute* pOther) const override;

  uint8_t m_Enable = 0;
  int32_t m_Mode = kFogModeLinear;
  XColor4f m_Color{0.0f, 0.0f, 0.0f, 0.0f};
  float m_Start = 0.0f;
  float m_End = 1.0f;
  float m_Density = 1.0f;
};

class XCubeTextureMap : public XTextureStage {
  XCTR_DECLARE_CONTAINER(XCubeTextureMap)
 public:
  int32_t m_Blend = kOglBlendModulate;
  XImage* m_Right = nullptr;
  XImage* m_Left = nullptr;
  XImage* m_Top = nullptr;
  XImage* m_Bottom = nullptr;
  XImage* m_Front = nullptr;
  XImage* m_Back = nullptr;
};

class XImage3D : public XImage {
  XCTR_DECLARE_CONTAINER(XImage3D)
 public:
  uint16_t m_VolumeDepth = 0;  // the field "Depth" of this class
};

class XTextureSpherical : public XTextureGen {
  XCTR_DECLARE_CONTAINER(XTextureSpherical)
};
