// The tracked ground vehicle: a mobile vehicle of four parts (left track,
// the walking middle part that moves it, right track, body). Its hull tilts
// to follow the land under its front and rear tracks, tips over edges,
// rights itself during an up jump and stops tilting once it has settled: a
// tank at rest keeps its tilt frozen until it has moved 15 units.
//
// Its 36-byte block goes before the mobile vehicle's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/MobileVehicle.h"

class TankVehicle : public MobileVehicle {
  QEB_DECLARE_CLASS_RECORD(TankVehicle, XEntityClass)

 public:
  // Collision masks of the parts.
  static constexpr int32_t kMask_TracksSide = 5, kMask_TracksMiddle = 6, kMask_Body = 7, kMask_BodyHalf = 8;
  static constexpr float kUnsettleDistSq = 225.0f;

  struct TankData {
    float m_TiltRate;
    float m_LastPos[2];
    uint32_t m_Reversals;
    uint8_t m_Settled;
    uint8_t m_Pad[3];
    float m_LeftProbe[2];
    float m_RightProbe[2];
  };
  static_assert(sizeof(TankData) == 36);
  static_assert(offsetof(TankData, m_Settled) == 16 && offsetof(TankData, m_RightProbe) == 28);
  static constexpr uint32_t kOwnDataSize = sizeof(TankData);

  TankVehicle();

  float LogicUpdate(float fLogicalTime) override;
  void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                    int32_t iMaxHealth) override;
  bool IsSettled() override;
  void SetMeshYaw(float fYaw) override;
  VehiclePart* GetPrimaryPartConst() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // The engine sound's "Angle": the tilt as 0..1 while driving (mirrored
  // facing left), 0 at rest.
  const char* GetEngineSoundParamName() override { return "Angle"; }
  // The hull's effects are mirrored when it faces left.
  bool IsEffectMirrored() override { return GetFacingDir() == kFacing_Left; }
  float GetEngineSoundParamValue() override;
  // The firing clip runs once from its start at each shot, shown while the
  // gun fires.
  void UpdateFiringAnim(float fTime) override;

  bool IsTiltSettled() const { return m_TankLd.m_Settled != 0; }
  const TankData& GetTankData() const { return m_TankLd; }
  static bool IsValidData(const TankData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  void CreateParts() override;
  // The part classes' masks: the car has its own.
  virtual void GetPartMasks(int32_t& iSide, int32_t& iMiddle, int32_t& iBody) const;
  // Whether the hull's ends are probed for land under them.
  virtual bool HasHullProbes() const { return true; }
  // The tilt rate one track asks for (radians per tick), and whether its
  // probe found no land down to "LandSeekMax".
  float LandSeek(VehiclePart* pTrack, bool bFree, bool& bEdge);
  // The probe points under the hull's ends, from the masks' sizes.
  void UpdateHullProbes();

  TankData m_TankLd;
  float m_fTurnRateMin = 0.0f;
  float m_fTurnRateMax = 0.0f;
  float m_fSelfRighting = 0.0f;
  float m_fEdgeTipSpeed = 0.0f;
  float m_fLandSeekMax = 0.0f;
  bool m_bApplyGravityOnFront = false;
};
