// The shadow-camera service: finds the scene's light locator, derives the
// light's direction from it and keeps the two view cameras and scene boxes
// that the shadow cameras are fitted around.
//
// An engine service made once at start-up under the engine's root task. It
// asks for graphical updates, but its graphical update answers "never" at
// once: all its work happens when its operations are called (nothing in
// the game calls them yet; they are the interface of the shadow passes).
//
// The light locator is the node named "LightLocator" below the root of the
// first layer named, else below the second's. Its group's matrix gives the
// light's direction (the matrix's local Y axis) and the point the game
// application's two shadow cameras look along it from.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_ShadowMan = {
    0x1C447245, 0x8AF3, 0x4EC9, {0xAE, 0xAB, 0x45, 0xA9, 0xCF, 0xA4, 0xC9, 0x01}};

class IXCamera;
class XGroup;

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

  // The distance the shadow cameras stand from the locator, against the
  // light's direction.
  static constexpr float kShadowCameraDistance = 1000.0f;

  // Looks for the light locator in the two layers (the first one's root,
  // then the second one's); a locator that is a group gives the light's
  // direction (ApplyLightDirection). Then takes the layers' cameras: camera
  // B from the first layer, camera A from the second (a layer without a
  // camera leaves none), whether a locator was found or not.
  void LocateLight(const char* pszFirstLayer, const char* pszSecondLayer);
  // With the group's matrix core (any other core changes nothing): the
  // light's direction is its rotation applied to (0, 1, 0); the game
  // application's shadow cameras B then A stand at the matrix's
  // translation less kShadowCameraDistance times the direction, look at
  // kShadowCameraDistance times the direction, with the up vector (0, 1, 0).
  void ApplyLightDirection(XGroup* pLocator);
  void SetSceneBoxes(const Box& boxA, const Box& boxB);
  // The game application's shadow camera A around camera A's view of box
  // B, and shadow camera B around camera B's view of box A; nothing
  // without the view camera.
  void FitShadowCameraA();
  void FitShadowCameraB();
  // Replaces the shadow camera's projection with an orthographic one: x
  // and y span the points where the view camera's four frustum edges meet
  // the box's two z faces, z spans the box's corners (near never above
  // far); everything as seen by the shadow camera. An edge parallel to a
  // face meets it nowhere and adds no point; without any point the
  // projection stays as it is.
  static void FitShadowCamera(IXCamera* pViewCamera, IXCamera* pShadowCamera, const Box& box);
  const Box& GetBoxA() const { return m_BoxA; }
  const Box& GetBoxB() const { return m_BoxB; }
  IXUnknown* GetCameraA() const { return m_pCameraA.Get(); }
  IXUnknown* GetCameraB() const { return m_pCameraB.Get(); }
  const float* GetLightDirection() const { return m_aLightDirection; }

  uint32_t GetUpdateFlags() override { return kWantsGraphicalUpdates; }
  float GraphicalUpdate(float fTime) override;

 private:
  // A layer's camera (when it is a camera) as the view camera of the fit.
  static void FitLayerCamera(IXUnknown* pLayerCamera, IXCamera* pShadowCamera, const Box& box);

  static inline ShadowMan* c_pTheInstance = nullptr;
  QebPtr<IXUnknown> m_pCameraA;
  QebPtr<IXUnknown> m_pCameraB;
  float m_aLightDirection[3] = {0.0f, 0.0f, 0.0f};
  Box m_BoxA;
  Box m_BoxB;
};
