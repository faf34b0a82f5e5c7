// The level's surroundings for the whole match: the wind particle effect
// kept in step with the wind (started by the logic when the theme is built,
// steered by the frames, which change no logical data), and the water raised between turns at a steady
// speed, with a camera activity held while it moves so that the camera and
// the turn flow wait for it. A singleton manager; its 4-byte logical block
// is the water-rise activity's handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class BaseBackground;

inline constexpr GUID CLSID_BackgroundMan = {
    0xAB02509F, 0x5523, 0x4754, {0x82, 0xCD, 0x31, 0xD9, 0x6E, 0x52, 0xFC, 0x19}};

class BackgroundMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(BackgroundMan, XEntityClass)

 public:
  struct Data {
    int32_t m_RaiseWaterActivityID;
  };
  static constexpr uint32_t kOwnDataSize = 4;
  // No wind handed to the effect yet.
  static constexpr float kNoWind = 999999.0f;
  static constexpr const char* kDefaultWindParticle = "PFX_EnvJungle";
  // The sound resource service's slot of the theme's water sound.
  static constexpr uint32_t kWaterSoundSlot = 2;

  BackgroundMan();
  ~BackgroundMan() override;
  static BackgroundMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Its block (the rise's activity) is written by Initialize and the water
  // rise's start and end, which mark it.
  bool MarksLogicalWrites() const override { return true; }

  // Raises the water by the turn statistics' amount for the rate (1 slow,
  // 2 medium, 3 fast; 0 none). Between turns.
  void StartWaterRise(int32_t iRate);
  bool IsWaterRising() const { return m_Ld.m_RaiseWaterActivityID != -1; }
  // Removes the wind effect (the round's end).
  void StopWind();
  // The options screen's display flags; SyncSkyBox hands the sky-box flag
  // to the world.
  void SetSkyBox(bool bOn) { m_bSkyBox = bOn; }
  void SetWindVisible(bool bOn) { m_bWindVisible = bOn; }
  void SyncSkyBox();
  // The options' water quality: the flag goes to the world's water at once
  // (when a world exists) and every task redraws once.
  void SetHighQualityWater(bool bOn);
  bool IsHighQualityWater() const { return m_bHighQualityWater; }

  // The emission mode (8 for a light wind, else 4 blowing right, 2 blowing
  // left, 0 still) and the sideways offset the wind effect gets.
  static void SelectWindMode(float fWind, uint32_t* puMode, float* pfOffset);

  const Data& GetData() const { return m_Ld; }
  int32_t GetWindEffect() const { return m_hWindEffect; }
  uint32_t GetWindMode() const { return m_uWindMode; }
  float GetLastWind() const { return m_fLastWind; }
  const XString& GetWindParticleName() const { return m_WindParticleName; }
  // The theme's scenery (null before a theme is built or after removal).
  BaseBackground* GetBackground() const { return m_pBackground.Get(); }
  float GetWaterRiseSpeed() const { return m_fWaterRiseSpeed; }

 private:
  void BuildForCurrentTheme();
  void ApplyWind();
  void EndWaterRise();

  QebPtr<BaseBackground> m_pBackground;
  uint32_t m_uThemeHash = 0;
  Data m_Ld = {-1};
  float m_fWaterRiseSpeed = 0.0f;
  float m_fLastWind = kNoWind;
  float m_fLastWindOffset = kNoWind;
  XString m_WindParticleName;
  int32_t m_hWindEffect = -1;
  uint32_t m_uWindMode = 0;
  bool m_bSkyBox = true;
  bool m_bWindVisible = true;
  bool m_bHighQualityWater = false;
  // Whether every emitter reported its state at the last frame; while not,
  // the mode is sent again every frame.
  bool m_bEmittersReady = false;
  static inline BackgroundMan* c_pTheInstance = nullptr;
};

static_assert(sizeof(BackgroundMan::Data) == BackgroundMan::kOwnDataSize);
