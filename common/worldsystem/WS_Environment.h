// The per-level look settings of a world: light and colours, fog, the
// water's wave, normal-map, tiling, scrolling and specular settings, the
// fish-tank, sky-box and wind-speck mesh names, and four background
// objects. Held by the water geometry manager; saved as the
// "WS_Environment" object of the world file and as the environment section
// of a baked world (a JSON blob).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

class IXStream;
class WS_WaterGeomManager;
namespace Json {
class Value;
}

// One mesh placed in the background pass.
struct WS_BackgroundObject {
  WS_BackgroundObject() { Reset(); }
  // Restores the defaults below and drops the engine objects (the mesh
  // instance and its two fog uniforms).
  void Reset();
  bool SerialiserIn(const Json::Value& value);
  void SerialiserOut(Json::Value& value) const;

  bool m_bUniformsReady = false;
  bool m_bVisible = false;
  XString m_MeshName;
  XVector4f m_DefaultPosition{0.0f, 0.0f, 0.0f, 1.0f};
  XVector3f m_DefaultScale{1.0f, 1.0f, 1.0f};
  // The shader uniforms "FogcolorColor" and "FogparamsColor" of the
  // instance's "UI_Trans_Emis_PQX" shader, and the mesh instance in
  // "BackgroundPass:WS_Background"; never stored.
  QebPtr<IXUnknown> m_pFogColorUniform;
  QebPtr<IXUnknown> m_pFogParamsUniform;
  QebPtr<IXUnknown> m_pInstance;
};

class WS_Environment {
 public:
  static constexpr uint32_t kNumBackgroundObjects = 4;

  WS_Environment() { Reset(); }
  // The reset values; the background objects are left as they are.
  void Reset();

  // Reads parent["WS_Environment"]: a missing object changes nothing;
  // missing reals read 0.0 (m_MinWindModifier 0.5). Always true.
  bool SerialiserIn(const Json::Value& parent);
  void SerialiserOut(Json::Value& parent) const;
  // The binary form: u32 count, then {"WS_Environment": {...}} as one line.
  // A count beyond the stream is refused (false, settings unchanged).
  bool SerialiseInBinary(IXStream* pStream);
  bool SerialiseOutBinary(IXStream* pStream) const;
  // The manager whose meshes a read in the editor modes marks for reload.
  void SetOwner(WS_WaterGeomManager* pOwner) { m_pOwner = pOwner; }

  XVector3f m_LightPos;
  XVector3f m_AmbientColor;
  XVector3f m_DiffuseColor;
  XVector3f m_SpecularColor;
  XVector3f m_FogColor;
  float m_NormalMapMult = 1.0f;
  float m_FinalNormalMult = 1.0f;
  float m_TileMultA = 1.0f;
  float m_TileMultB = 1.0f;
  float m_SpeedMultA = 1.0f;
  float m_SpeedMultB = 1.0f;
  float m_SpecularMult = 0.5f;
  float m_SpecularExp = 15.0f;
  float m_Reflectivity = 0.25f;
  float m_FogStart = 0.0f;
  float m_FogEnd = -10000.0f;
  float m_WaveWidth = 0.6f;
  float m_WaveHeight = 20.0f;
  float m_WaveFrequency = 1.0f;
  float m_WaterTransparency = 0.5f;
  float m_MinWindModifier = 0.5f;
  XVector4f m_WaveScale{0.0f, 0.0f, 0.0f, 0.0f};
  XVector4f m_WaveSpeed{0.0f, 0.0f, 0.0f, 0.0f};
  WS_BackgroundObject m_BackgroundObjects[kNumBackgroundObjects];
  XString m_FishtankName;
  XString m_SkyboxName;
  XString m_WindSpecksName;

 private:
  WS_WaterGeomManager* m_pOwner = nullptr;
};
