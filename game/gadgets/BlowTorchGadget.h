// The blow torch (gadget kind 10): for a set time the owner burns a tunnel,
// advancing along its aim at a constant speed while the torch blasts every
// creature, vehicle or object in the target area ahead and gouges the land
// there every tick. The owner turns the torch left or right while burning
// and stops it early with fire; the data may allow several uses in one
// selection. It also works from a vehicle.
//
// Its 64-byte logical block goes before the melee gadget's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/PunchGadget.h"

class BaseSound;

class BlowTorchGadget : public PunchGadget {
  QEB_DECLARE_CLASS_RECORD(BlowTorchGadget, XEntityClass)

 public:
  // Where the flame burns on the owner's held torch.
  static constexpr const char* kMuzzleLocator = "muzzleLocator";
  // The torch draws its debug lines over the landscape.
  static constexpr const char* kTorchDebugLayer = "FWDP_Transparent:WS_LandscapeFG";
  enum TorchState : int32_t { kTorch_Ready, kTorch_FirstBurn, kTorch_Burning, kTorch_Ending, kTorch_Done, kTorch_Max };
  // Owner flags the torch reads.
  static constexpr int32_t kOwner_PositionRefused = 5;
  static constexpr int32_t kOwner_PositionAccepted = 11;
  static constexpr int32_t kOwner_TurnEnding = 16;

  struct TorchData {
    int32_t m_State;
    uint32_t m_UsesAllowed;
    uint32_t m_UsesMade;
    float m_StepLength;  // per tick
    float m_BurnEnd;
    float m_PosX, m_PosY;  // landscape (y down)
    float m_LastCentreX, m_LastCentreY, m_LastCentreZ;  // world
    uint8_t m_DebugLines;
    uint8_t m_ReleaseSoundDue;
    uint8_t m_Pad0[2];
    float m_ReleaseX, m_ReleaseY;  // world
    uint8_t m_Blocked;
    uint8_t m_DamageDealt;
    uint8_t m_Pad1[2];
    uint32_t m_TickCounter;  // consecutive blocked ticks under water in state 2
    float m_NextGibletTime;
  };
  static_assert(sizeof(TorchData) == 64);
  static_assert(offsetof(TorchData, m_PosX) == 20 && offsetof(TorchData, m_DebugLines) == 40);
  static_assert(offsetof(TorchData, m_ReleaseX) == 44 && offsetof(TorchData, m_Blocked) == 52);
  static_assert(offsetof(TorchData, m_TickCounter) == 56 && offsetof(TorchData, m_NextGibletTime) == 60);
  static constexpr uint32_t kOwnDataSize = sizeof(TorchData);

  BlowTorchGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  int32_t UpdateTrailEffect(const GadgetParams& rParams) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;

  int32_t GetTorchState() const { return m_TorchLd.m_State; }
  const TorchData& GetTorchData() const { return m_TorchLd; }
  uint32_t GetLastBlastCount() const { return m_uLastBlasts; }

  static bool IsValidData(const TorchData& d);

  // The use's own Finish below (private) would hide the task's.
  using TaskObject::Finish;

 private:
  void UpdateReady(GadgetParams& rParams);
  void UpdateBurning(GadgetParams& rParams);
  void Finish(GadgetParams* pParams);
  void EndUseUnderWater(GadgetParams& rParams);
  void StopDigTimer();
  void StopTorchSound(float fWorldX, float fWorldY);
  // The owner's body aims the torch (or stops aiming it).
  void SetOwnerTorchAngle(bool bOn, float fDegrees);
  // Throws land giblets from the cut at centre c (world), away from the
  // torch, at most once per "GibletSpawnInterval".
  void SpawnLandGiblets(float fTime, const XVector2f& c);

  TorchData m_TorchLd;
  BaseSound* m_pTorchSound = nullptr;  // a child of the gadget, which owns it
  std::string m_strReleaseSound;
  float m_fDuration = 0.0f;
  float m_fBurnSpeed = 0.0f;
  float m_fGibletFrequencyScale = 1.0f;
  float m_fGibletVelocityScale = 0.0f;
  float m_fGibletSpawnInterval = 0.0f;  // 0 or less: no giblets
  uint32_t m_uLastBlasts = 0;
};
