// The water geometry manager's data: the level's environment settings,
// the water level (which the turn logic raises), the sky-box visibility,
// the wind it smooths, the quality and enabled switches and the reload and
// rebuild requests. The water surfaces, fish tank, sky box and background
// meshes it draws come with the water rendering; until then Update keeps
// the time and the wind and draws nothing.
#pragma once

#include "common/worldsystem/WS_Environment.h"

class WS_WaterGeomManager {
 public:
  static constexpr float kResetWaterLevel = -1920.0f;

  WS_WaterGeomManager();
  WS_WaterGeomManager(const WS_WaterGeomManager&) = delete;
  WS_WaterGeomManager& operator=(const WS_WaterGeomManager&) = delete;

  // Every member to its reset value (the environment too, except its
  // background objects).
  void Reset();
  bool Initialise();
  bool Shutdown();
  bool IsInitialised() const { return m_bInitialised; }
  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  bool IsEnabled() const { return m_bEnabled; }
  void SetHighQuality(bool bHigh) { m_bHighQuality = bHigh; }
  bool IsHighQuality() const { return m_bHighQuality; }
  void SetBackgroundVisible(bool bVisible) { m_bBackgroundVisible = bVisible; }
  bool IsBackgroundVisible() const { return m_bBackgroundVisible; }
  void RequestReflectionRebuild() {
    if (m_bInitialised) m_bReflectionRebuildPending = true;
  }
  // The meshes are loaded again and the background order recomputed at the
  // next update.
  void MarkResourcesDirty() {
    m_bReloadPending = true;
    m_bBackgroundOrderDirty = true;
  }
  void MarkReloadPending() { m_bReloadPending = true; }
  void ReleaseResources();
  // The water geometry exists once its four parts are made (with the water
  // rendering); none exist in this build.
  bool HasWaterGeometry() const { return false; }
  // Per frame: the clamped time step and the smoothed wind.
  bool Update();

  WS_Environment& GetEnvironment() { return m_Environment; }
  const WS_Environment& GetEnvironment() const { return m_Environment; }

  WS_Environment m_Environment;
  float m_fWind = 1.0f;
  bool m_bWireframe = false;
  bool m_bInitialised = false;
  bool m_bEnabled = true;
  bool m_bReflectionRebuildPending = false;
  bool m_bBackgroundVisible = true;
  bool m_bBackgroundOrderDirty = true;
  float m_fLastTime = 0.0f;
  bool m_bHighQuality = true;
  // Written by the turn logic during a logic tick, read on the main thread
  // while the logic waits.
  float m_fWaterLevel = kResetWaterLevel;
  bool m_bReloadPending = false;
  float m_fTime = 0.0f;
};
