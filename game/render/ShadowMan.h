// The shadow-camera service: finds the scene's light locator, derives the
// light's direction from it and keeps the two view cameras and scene boxes
// that the shadow cameras are fitted around.
//
// An engine service made once at start-up under the engine's root task. It
// asks for graphical updates, but its graphical update answers "never" at
// once: all its work happens when its operations are called (nothing in
// the game calls them yet; they are the interface of the shadow passes).
//
// This build has no scene graph to search for the "LightLocator" node, so
// the light direction keeps its value; the view cameras are still taken
// from the two layers named.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_ShadowMan = {
    0x1C447245, 0x8AF3, 0x4EC9, {0xAE, 0xAB, 0x45, 0xA9, 0xCF, 0xA4, 0xC9, 0x01}};

class ShadowMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ShadowMan, XServiceClass)

 public:
  // A scene box: x0, y0, z0, x1, y1, z1.
  struct Box {
    float f[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  };

  ShadowMan();
  ~ShadowMan() override;

  static ShadowMan* GetInstance() { return c_pTheInstance; }

  // Looks for the light locator in the two layers and takes their cameras:
  // camera B from the first layer, camera A from the second (a layer
  // without a camera leaves none).
  void LocateLight(const char* pszFirstLayer, const char* pszSecondLayer);
  void SetSceneBoxes(const Box& boxA, const Box& boxB);
  const Box& GetBoxA() const { return m_BoxA; }
  const Box& GetBoxB() const { return m_BoxB; }
  IXUnknown* GetCameraA() const { return m_pCameraA.Get(); }
  IXUnknown* GetCameraB() const { return m_pCameraB.Get(); }
  const float* GetLightDirection() const { return m_aLightDirection; }

  uint32_t GetUpdateFlags() override { return kWantsGraphicalUpdates; }
  float GraphicalUpdate(float fTime) override;

 private:
  static inline ShadowMan* c_pTheInstance = nullptr;
  QebPtr<IXUnknown> m_pCameraA;
  QebPtr<IXUnknown> m_pCameraB;
  float m_aLightDirection[3] = {0.0f, 0.0f, 0.0f};
  Box m_BoxA;
  Box m_BoxB;
};
