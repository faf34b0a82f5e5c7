// The base of every gadget aimed by an angle and fired in phases (the
// launchers and the hit-scan guns): an eleven-state firing cycle run from
// UpdateGadget, its launch, reset and shutdown times, and the muzzle and
// cartridge meshes shown at each shot. A kind chooses the states it passes
// through in AdvanceState; the handlers here do the aiming they share.
//
// Its 20-byte logical block goes before the BaseGadget block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"

class XResourceInstance;

class AngledGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(AngledGadget, XEntityClass)

 public:
  enum State : int32_t {
    kDead = 0,
    kReady,
    kStartTargeting,
    kTargeting,
    kTargetChosen,
    kDeploying,
    kPowerUp,
    kFiring,
    kWaitForPayload,
    kReset,
    kShutdown,
    kNumStates
  };
  // Graphics requests, executed and cleared by the next graphical update.
  static constexpr uint8_t kGfx_Load = 0x01;
  static constexpr uint8_t kGfx_ShowShot = 0x02;
  static constexpr uint8_t kGfx_Hide = 0x04;
  static constexpr uint8_t kGfx_HideAll = 0x08;
  static constexpr int32_t kNumCartridges = 16;

  struct AngledData {
    int32_t m_State;
    float m_LaunchTime;
    float m_ResetTime;
    int32_t m_MuzzleVehicle;  // -1: the creature
    float m_ShutdownTime;
  };
  static_assert(sizeof(AngledData) == 20);
  static_assert(offsetof(AngledData, m_LaunchTime) == 4 && offsetof(AngledData, m_MuzzleVehicle) == 12);
  static_assert(offsetof(AngledData, m_ShutdownTime) == 16);
  static constexpr uint32_t kOwnDataSize = sizeof(AngledData);

  // A mesh shown at each shot (the muzzle's flash; one of the ring of
  // cartridges thrown from the breech): graphical only, made when the
  // gadget is selected and hidden between shots.
  struct ShotMesh {
    bool m_bLoaded = false;
    XResourceInstance* m_pInstance = nullptr;  // counted
    std::string m_strMesh;  // the resource the instance was made from
    std::string m_strLocator;
  };
  // The layer the shot meshes are drawn in.
  static constexpr uint32_t kShotMeshLayer = 3;

  AngledGadget();
  ~AngledGadget() override;

  void Initialize() override;
  void ReleaseGraphics() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fTime) override;
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;

  // --- the cycle's slots ---
  virtual void AdvanceState(GadgetParams* /*pParams*/) {}
  virtual void UpdateReady(GadgetParams& rParams);
  virtual void UpdateStartTargeting(GadgetParams& rParams);
  virtual void UpdateTargeting(GadgetParams& rParams);
  virtual void UpdateTargetChosen(GadgetParams& rParams);
  virtual void UpdateDeploying(GadgetParams& rParams);
  virtual void UpdatePowerUp(GadgetParams& rParams);
  virtual void UpdateFiring(GadgetParams& rParams);
  virtual void UpdateWaitForPayload(GadgetParams& rParams);
  virtual void FinishFiring(GadgetParams& rParams);
  virtual void UpdateReset(GadgetParams& rParams);
  virtual void OnDelayElapsed() {}
  virtual void UpdateShutdown(GadgetParams& rParams);
  virtual void SetState(GadgetParams* pParams, int32_t iState);
  virtual void ShowMuzzleFlash(GadgetParams& rParams);

  int32_t GetState() const { return m_AngLd.m_State; }
  float GetLaunchTime() const { return m_AngLd.m_LaunchTime; }
  void SetLaunchTime(float fTime) { m_AngLd.m_LaunchTime = fTime; }
  float GetResetTime() const { return m_AngLd.m_ResetTime; }
  float GetShutdownTime() const { return m_AngLd.m_ShutdownTime; }
  uint8_t GetGraphicsRequests() const { return m_GraphicsRequests; }
  int32_t GetCartridgeRingPosition() const { return m_CartridgeRing; }
  const ShotMesh& GetMuzzleMesh() const { return m_Muzzle; }
  const ShotMesh& GetCartridgeMesh(int32_t i) const { return m_aCartridges[i]; }
  const AngledData& GetAngledData() const { return m_AngLd; }

  static bool IsValidData(const AngledData& d);
  // The whole chain below this class (the angled and BaseGadget blocks).
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  // The shared aim step: the aim helper reads the aim input and the aim's
  // place in its wedge goes to the params.
  void AimStep(GadgetParams& rParams) { ApplyAimInput(rParams, 0.0f, false); }
  // Makes the record's instance (hidden) when it names a mesh; false when
  // the mesh cannot be made though it was named.
  bool LoadShotMesh(ShotMesh& rMesh, const std::string& strMesh, const std::string& strLocator);
  static void ReleaseShotMesh(ShotMesh& rMesh);
  void ShowShotMeshes();
  void HideShotMeshes(bool bDetachMuzzle);

  AngledData m_AngLd;
  uint8_t m_GraphicsRequests = 0;
  int32_t m_CartridgeRing = 0;
  bool m_bAllowAimBetweenShots = false;
  float m_fWeaponResetDelay = 0.0f;
  bool m_bHideOnCompletion = false;
  float m_fWeaponShutdownDelay = 0.0f;
  std::string m_strMuzzleMesh, m_strMuzzleLocator, m_strCartridgeMesh, m_strCartridgeLocator;
  ShotMesh m_Muzzle;
  ShotMesh m_aCartridges[kNumCartridges];
};
