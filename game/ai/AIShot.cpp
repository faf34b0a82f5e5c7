/*
 * Ties the text names of shot weights to their places in the score record and gives shots a
 * defined blank state. The table pairs a name with a byte offset, which the record's Slot accessor
 * turns into a field. Both structs are cleared as raw memory, so they must stay plain data without
 * virtual methods or members that manage resources.
 */
#include "game/ai/AIShot.h"

#include <cstring>

#include "game/equipment/EquipEnum.h"

// Takes name and offset from the same identifier, so renaming a field also renames its key.
// NearMissScore, the fourth 4-byte field, becomes the pair "NearMissScore", 12.
#define AISHOT_KEY(name) \
  { #name, static_cast < uint32_t>(offsetof(AIShotScore, name)) }
// The size is fixed: an extra entry does not compile, but a forgotten one leaves a null name at
// the end.
const AIShotScore::Key AIShotScore::kKeys[AIShotScore::kNumKeys] = {
    AISHOT_KEY(LightningStrikeScore),
    AISHOT_KEY(NearMissScore),
    AISHOT_KEY(WaterBombScore),
    AISHOT_KEY(BunkerBusterLandCarveBonus),
    AISHOT_KEY(ZarnDiedScore),
    AISHOT_KEY(VehicleDestroyedScore),
    AISHOT_KEY(BarrelHitBonus),
    AISHOT_KEY(CrateHitBonus),
    AISHOT_KEY(FlameBonus),
    AISHOT_KEY(BuffaloBonus),
    AISHOT_KEY(LandVolumeMaxConsidered),
    AISHOT_KEY(LandVolumeBonus),
    AISHOT_KEY(SentryGunHitBonus),
    AISHOT_KEY(VehicleHitBonus),
    AISHOT_KEY(ZarnDrownedScore),
    AISHOT_KEY(MinefieldScore),
    AISHOT_KEY(LowAmmoPenaltyShot),
    AISHOT_KEY(DangerPenalty),
    AISHOT_KEY(SentryGunScore),
    AISHOT_KEY(ElectromagnetScore),
    AISHOT_KEY(HumanZarnBonus),
    AISHOT_KEY(StrongestTeamBonus),
    AISHOT_KEY(FriendlyZarnPenalty),
    AISHOT_KEY(FriendlyVehiclePenalty),
    AISHOT_KEY(ZarnHealthRegenScore),
    AISHOT_KEY(LongshotPenalty),
    AISHOT_KEY(OverheadPassPenalty),
    AISHOT_KEY(CloseToCurrentPenalty),
    AISHOT_KEY(CloseToFriendPenalty),
    AISHOT_KEY(CloseExplosionDist),
    AISHOT_KEY(AffectedByMagnetPenalty),
    AISHOT_KEY(BendyPenalty),
    AISHOT_KEY(IllegalArcPenalty),
    AISHOT_KEY(RangePenalty),
    AISHOT_KEY(RevengeBonus),
    AISHOT_KEY(DropEnemyDownBonus),
    AISHOT_KEY(EnemySuddenDeathRiskBonus),
    AISHOT_KEY(BullyBonus),
    AISHOT_KEY(CloseZarnBonus),
    AISHOT_KEY(CloseZarnDist),
    AISHOT_KEY(ShotFromBuildingBonus),
    AISHOT_KEY(UsedJetPackPenalty),
    AISHOT_KEY(UsedParachutePenalty),
    AISHOT_KEY(UsedCloseStaticGunBonus),
    AISHOT_KEY(UsedCloseVehicleBonus),
    AISHOT_KEY(NextZarnBonus),
    AISHOT_KEY(LastZarnBonus),
    AISHOT_KEY(MaxPowerError),
    AISHOT_KEY(MinPowerError),
    AISHOT_KEY(MaxAimError),
    AISHOT_KEY(MinAimError),
    AISHOT_KEY(MinShotScoreRange),
    AISHOT_KEY(MaxShotScoreRange),
    AISHOT_KEY(MaxGunAimError),
    AISHOT_KEY(AccurateGunShotRange),
    AISHOT_KEY(TimeOutSecsLeft),
    AISHOT_KEY(MinRequiredGoodShotsAverage),
    AISHOT_KEY(MinRequiredGoodShotsMinScore),
    AISHOT_KEY(MinRequiredGoodShots),
    AISHOT_KEY(MaxShotTestingTimeSeconds),
    AISHOT_KEY(TumpyBMultiplier),
    AISHOT_KEY(HealthSplitter_HpBonus),
    AISHOT_KEY(HealthSplitter_LowHpMultiplier),
    AISHOT_KEY(HealthSplitter_LowHpThreshold),
    AISHOT_KEY(ZarnCharm_ZarnInRangeBonus),
    AISHOT_KEY(GraveDigger_Bonus),
    AISHOT_KEY(ChanceToCraft),
    AISHOT_KEY(ChanceToDismantle),
    AISHOT_KEY(SuddenDeathRiskScore),
};
#undef AISHOT_KEY

void AIShotScore::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void AIShot::Reset() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  // These follow the memset, which would wipe them. Node 0 would otherwise look like a chosen
  // node.
  uLaunchStartNode = -1;
  iLandingNode = -1;
  iSpareNode = -1;
  EquipID = EquipEnum::kEquip_Nothing;
  fSlamHitTime = -1.0f;
}

// Looks at the equipment alone; the other fields may still hold values.
bool AIShot::IsEmpty() const { return EquipID == EquipEnum::kEquip_Nothing; }

// Radians to degrees with the sign flipped: 0.5 becomes about -28.65.
float AIShot::VehicleAngleOffset() const { return -fVehicleAngle * 57.29578f; }
