// A candidate shot of the shot planner and its score record.
//
// AIShotScore is one record type with two uses: a CPU character's shot
// weights (one slot per weight key) and a candidate's score breakdown (the
// slot of a key holds the term that key weighs; the slots without a key
// hold sums, totals and the friendly hit count).
#pragma once

#include <cstddef>
#include <cstdint>

class Zarn;

struct AIShotScore {
  float ZarnDamageScore;
  float VehicleDamageScore;
  float ZarnHealthRegenScore;
  float NearMissScore;
  float ZarnDiedScore;
  float VehicleDestroyedScore;
  float BarrelHitBonus;
  float CrateHitBonus;
  float FlameBonus;
  float BuffaloBonus;
  float SentryGunHitBonus;
  float VehicleHitBonus;
  float HumanZarnBonus;
  float StrongestTeamBonus;
  float FriendlyZarnPenalty;
  float FriendlyVehiclePenalty;
  float RevengeBonus;
  float BullyBonus;
  float CloseZarnBonus;
  float CloseZarnDist;
  float ShotFromBuildingBonus;
  float UsedJetPackPenalty;
  float UsedParachutePenalty;
  float UsedCloseStaticGunBonus;
  float UsedCloseVehicleBonus;
  float NextZarnBonus;
  float LastZarnBonus;
  float TotalDamageScore;
  float LowAmmoPenaltyShot;
  float LongshotPenalty;
  float OverheadPassPenalty;
  float CloseToCurrentPenalty;
  float CloseToFriendPenalty;
  float CloseExplosionDist;
  float AffectedByMagnetPenalty;
  float BendyPenalty;
  float IllegalArcPenalty;
  float RangePenalty;
  float LandVolumeMaxConsidered;
  float LandVolumeBonus;
  float TotalWeaponScore;
  float TumpyBMultiplier;
  float ZarnDrownedScore;
  float DropEnemyDownBonus;
  float EnemySuddenDeathRiskBonus;
  float MinefieldScore;
  float TotalBlastedScore;
  float SentryGunScore;
  float ElectromagnetScore;
  float LightningStrikeScore;
  float WaterBombScore;
  float BunkerBusterLandCarveBonus;
  float DangerPenalty;
  float HelicopterNodeScore;
  float SuddenDeathRiskScore;
  float ParachutePathScore;
  float JetPackPathScore;
  float TotalNodeScore;
  float MinRequiredGoodShotsMinScore;
  float MinRequiredGoodShotsAverage;
  float MinRequiredGoodShots;
  float MaxShotTestingTimeSeconds;
  float MaxPowerError;
  float MinPowerError;
  float MaxAimError;
  float MinAimError;
  float MinShotScoreRange;
  float MaxShotScoreRange;
  float MaxGunAimError;
  float AccurateGunShotRange;
  float TimeOutSecsLeft;
  float EquipFrequencyPenalty;
  float EquipFrequencyPenaltyDecrement;
  int32_t FriendlyHitCount;
  float HealthSplitter_HpBonus;
  float HealthSplitter_LowHpMultiplier;
  float HealthSplitter_LowHpThreshold;
  float ZarnCharm_ZarnInRangeBonus;
  float GraveDigger_Bonus;
  float ChanceToCraft;
  float ChanceToDismantle;

  static constexpr uint32_t kNumSlots = 81;
  static constexpr uint32_t kNumKeys = 69;
  // The weight keys in the order the loader reads them, with their slots.
  struct Key {
    const char* pszName;
    uint32_t uOffset;
  };
  static const Key kKeys[kNumKeys];

  void Clear();
  float& Slot(uint32_t uOffset) {
    return *reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(this) + uOffset);
  }
  float Slot(uint32_t uOffset) const {
    return *reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(this) + uOffset);
  }
};
static_assert(sizeof(AIShotScore) == AIShotScore::kNumSlots * 4);
static_assert(offsetof(AIShotScore, TotalDamageScore) == 27 * 4);
static_assert(offsetof(AIShotScore, TotalWeaponScore) == 40 * 4);
static_assert(offsetof(AIShotScore, TotalNodeScore) == 57 * 4);
static_assert(offsetof(AIShotScore, FriendlyHitCount) == 73 * 4);

// One candidate shot, from its generator to its execution.
struct AIShot {
  static constexpr uint32_t kNumNodeScoreDetails = 58;

  int32_t uShotID;
  int32_t EquipID;
  uint8_t bVariablePower;
  uint8_t bFaceTarget;
  float fMinAimAngle;
  float fMaxAimAngle;
  int32_t uLaunchStartNode;
  int32_t iLandingNode;
  int32_t iSpareNode;
  int32_t uFacing;
  uint8_t bIsFixedDirection;
  float fAimAngle;
  float fVehicleAngle;  // radians; the aim helper's offset is its negation in degrees
  float fPower;
  uint8_t bErrorsApplied;
  float fLaunchPos[2];
  float fLaunchOffset[2];
  float fTargetPos[2];
  Zarn* pTarget;
  float fFuseTime;
  uint8_t bFollowBlasted;
  uint32_t uRandomSeed;
  uint32_t uStrikeDirection;
  uint32_t uMagnetPolarity;
  float fSlamHitTime;
  float fLaunchVelocity[2];
  float fImpactPos[2];
  int32_t bDigShot;
  float fRunTime;
  float fTravelDistance;
  uint8_t bScored;
  float fScore;
  int32_t uCPULevel;
  AIShotScore Score;
  float NodeScoreDetails[kNumNodeScoreDetails];
  uint32_t uNodeCrateFlags;

  // The reset state: zero, with no nodes, no equipment and no slam time.
  void Reset();
  bool IsEmpty() const;
  // Launch position plus the muzzle offset (no vehicle mounts here yet).
  float EffectiveLaunchX() const { return fLaunchPos[0] + fLaunchOffset[0]; }
  float EffectiveLaunchY() const { return fLaunchPos[1] + fLaunchOffset[1]; }
  // The aim helper's angle offset for the shot's vehicle angle, in degrees.
  float VehicleAngleOffset() const;
};
