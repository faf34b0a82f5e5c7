#include "common/worldsystem/WS_WaterGeomManager.h"

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_System.h"

WS_WaterGeomManager::WS_WaterGeomManager() {
  m_Environment.SetOwner(this);
  Reset();
}

void WS_WaterGeomManager::Reset() {
  m_Environment.Reset();
  m_fWind = 1.0f;
  m_bWireframe = false;
  m_bInitialised = false;
  m_bEnabled = true;
  m_bReflectionRebuildPending = false;
  m_bBackgroundVisible = true;
  m_bBackgroundOrderDirty = true;
  m_fLastTime = 0.0f;
  m_bHighQuality = true;
  m_fWaterLevel = kResetWaterLevel;
  m_bReloadPending = false;
  m_fTime = 0.0f;
}

bool WS_WaterGeomManager::Initialise() {
  if (m_bInitialised) return true;
  // The water passes and their cameras are found in the render manager's
  // scene script by the water rendering, which this build does not have.
  WSRML_InternalError("WS_WaterGeomManager::Initialise --> Problem setting up the camera");
  return false;
}

bool WS_WaterGeomManager::Shutdown() {
  if (m_bInitialised) {
    Reset();
    m_bInitialised = false;
  }
  return true;
}

void WS_WaterGeomManager::ReleaseResources() {
  // No fish-tank, sky-box, wind-speck or background instances exist in
  // this build; their uniforms are looked up again when they are made.
  for (WS_BackgroundObject& object : m_Environment.m_BackgroundObjects) object.m_bUniformsReady = false;
}

bool WS_WaterGeomManager::Update() {
  if (!m_bInitialised && !Initialise()) return false;
  return true;
}
