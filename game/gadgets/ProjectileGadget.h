// The launchers (gadget kind 1, and the base of the homing launcher): the
// owner aims, holds fire to power the shot up and lets go (or reaches full
// power); after the launch delay a burst of payloads leaves the launch
// point along the aim, turned by a random deviation, at a speed that grows
// with the power. Each bullet kicks the aim by a recoil.
//
// Its 40-byte logical block goes before the angled block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/AngledGadget.h"
#include "qeb/xmath/XVector2.h"

class BaseSound;
struct PayloadDrop;

class ProjectileGadget : public AngledGadget {
  QEB_DECLARE_CLASS_RECORD(ProjectileGadget, XEntityClass)

 public:
  static constexpr float kTick = 1.0f / 60.0f;
  static constexpr float kFuseAnimLead = 0.05f;

  struct LauncherData {
    float m_PowerRate;
    uint32_t m_BulletsFired;
    float m_NextBulletTime;
    float m_fGadgetPower;
    uint8_t m_PoweringUp;
    uint8_t m_SetsFuseAnim;
    uint8_t m_Pad0[2];
    int32_t m_FireInput;
    float m_FuseAnimLead;
    int32_t m_ShellEffect;
    uint8_t m_FuseAnimRequested;
    uint8_t m_Pad1[3];
    int32_t m_LastPayload;
  };
  static_assert(sizeof(LauncherData) == 40);
  static_assert(offsetof(LauncherData, m_PoweringUp) == 16 && offsetof(LauncherData, m_SetsFuseAnim) == 17);
  static_assert(offsetof(LauncherData, m_FireInput) == 20 && offsetof(LauncherData, m_ShellEffect) == 28);
  static_assert(offsetof(LauncherData, m_FuseAnimRequested) == 32 && offsetof(LauncherData, m_LastPayload) == 36);
  static constexpr uint32_t kOwnDataSize = sizeof(LauncherData);

  ProjectileGadget();

  void Initialize() override;
  // While selected with debug drawing on: a green circle at the launch
  // point and a red one at the shell point.
  float GraphicalUpdate(float fTime) override;
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  uint32_t GetShotsRemaining() override { return m_uNumBulletsPerShot - m_LaunchLd.m_BulletsFired; }

  void AdvanceState(GadgetParams* pParams) override;
  void UpdateReady(GadgetParams& rParams) override;
  void UpdateDeploying(GadgetParams& rParams) override;
  void UpdatePowerUp(GadgetParams& rParams) override;
  void UpdateFiring(GadgetParams& rParams) override;
  void UpdateWaitForPayload(GadgetParams& rParams) override;
  void ShowMuzzleFlash(GadgetParams& rParams) override;

  virtual void SetPowerUpSoundID(const char* pszName);
  virtual void LaunchPayload(GadgetParams& rParams);
  // Called just before each drop goes to the payload manager.
  virtual void CustomisePayloadDrop(PayloadDrop& /*drop*/, GadgetParams& /*rParams*/) {}
  virtual void FireShot(GadgetParams& rParams);

  float GetBulletDelay() const;
  float GetTotalFiringTime() const;
  void StopShellEffect();

  const LauncherData& GetLauncherData() const { return m_LaunchLd; }
  float GetPower() const { return m_LaunchLd.m_fGadgetPower; }
  // The last drop handed to the payload manager, for tests and the AI.
  const XVector2f& GetLastLaunchPosition() const { return m_LastLaunchPos; }
  const XVector2f& GetLastLaunchVelocity() const { return m_LastLaunchVel; }
  uint32_t GetPayloadsLaunched() const { return m_uPayloadsLaunched; }
  BaseSound* GetPowerUpSound() const { return m_pPowerUpSound; }
  // The launch and shell points of the last update outside a simulation
  // (world), for the debug drawing.
  const XVector2f& GetDebugLaunchPoint() const { return m_DebugLaunchPoint; }
  const XVector2f& GetDebugShellPoint() const { return m_DebugShellPoint; }

  static bool IsValidData(const LauncherData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  bool IsFireHeld() const { return (GetInputState(m_LaunchLd.m_FireInput) & 0x05) != 0; }

  LauncherData m_LaunchLd;
  uint32_t m_uNumBulletsPerShot = 0;
  float m_fDelayBetweenBullets = 0.0f;
  float m_fDelayBetweenBulletsAlt = 0.0f;
  XVector2f m_DropRadialOffset{0.0f, 0.0f};
  XVector2f m_DropOriginOffset{0.0f, 0.0f};
  float m_fPowerUpTime = 0.0f;
  float m_fLaunchDelay = 0.0f;
  bool m_bAllowMoveBetweenShots = false;
  float m_fChainedDropOffset = 0.0f;
  float m_fChainedInheritX = 0.0f;
  float m_fChainedInheritY = 0.0f;
  float m_fMinShotPower = 0.0f;
  float m_fMaxShotPower = 0.0f;
  float m_fAimAngleRandomVariation = 0.0f;
  float m_fRecoilAngleMin = 0.0f;
  float m_fRecoilAngleMax = 0.0f;
  std::string m_strShellEffect;
  bool m_bWaitForPayloadToExpire = false;
  std::string m_strFuseAnimName;
  BaseSound* m_pPowerUpSound = nullptr;  // a child of the gadget, which owns it
  XVector2f m_LastLaunchPos{0.0f, 0.0f};
  XVector2f m_LastLaunchVel{0.0f, 0.0f};
  uint32_t m_uPayloadsLaunched = 0;
  XVector2f m_DebugLaunchPoint{0.0f, 0.0f};
  XVector2f m_DebugShellPoint{0.0f, 0.0f};
};
