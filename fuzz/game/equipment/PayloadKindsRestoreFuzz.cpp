// The blocks of the payload kinds (mines, tank mines, oil barrels, poison
// clouds, flames, the holy hand grenade, sticky grenade, dynamite, the
// carpet bomb, the pass-through bullet, the electromagnets, the super
// banana bomb and fragment, the homing missile and clustile, the level's
// targets, the presents, the bunker busters, the phone batteries, the
// shock bolt and the KX7 sentry gun) come from replays and peers: the first byte picks the kind, the
// rest overwrite its block. Any bytes must be refused whole or leave
// flags, interests, delays, timers and radii that its logic can use without
// wrapping, waiting for ever or leaving its tables.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "game/equipment/BarrelPayload.h"
#include "game/equipment/BulletPayload.h"
#include "game/equipment/BunkerBusterPayload.h"
#include "game/equipment/CarpetBombPayload.h"
#include "game/equipment/DodgyPhoneBatteryPayload.h"
#include "game/equipment/DynamitePayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/HolyHandGrenadePayload.h"
#include "game/equipment/HomingMissilePayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/PoisonPayload.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/equipment/StickyGrenadePayload.h"
#include "game/equipment/SuperBananaPayload.h"
#include "game/equipment/TargetPayload.h"
#include "game/equipment/TimeBombPayload.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace PayloadKindsRestoreFuzzLocal {

// The kind's own block (in front of the missile's for the missile kinds)
// and the size of everything in front of the base payload's block.
struct Kind {
  int32_t iKind;
  bool (*pfnValid)(const uint8_t*);
  uint32_t uOwn;
  bool bMissile;
};

const Kind kKinds[] = {
    {PayloadEnum::kPayload_Mine, &MinePayload::IsValidBlock, MinePayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_TankMine, &MinePayload::IsValidBlock, MinePayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_OilBarrel, &BarrelPayload::IsValidBlock, BarrelPayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_Poison, &PoisonPayload::IsValidBlock, PoisonPayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_FlameThrower, &FirePayload::IsValidBlock, FirePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_OilFire, &FirePayload::IsValidBlock, FirePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_HolyHandGrenade, &HolyHandGrenadePayload::IsValidBlock,
     HolyHandGrenadePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_StickyGrenade, &StickyGrenadePayload::IsValidBlock,
     StickyGrenadePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_Dynamite, &DynamitePayload::IsValidBlock, DynamitePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_CarpetBomb, &CarpetBombPayload::IsValidBlock, CarpetBombPayload::kOwnDataSize,
     true},
    {PayloadEnum::kPayload_Bullet, &BulletPayload::IsValidBlock, BulletPayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_Electromagnet, &ElectromagnetPayload::IsValidBlock,
     ElectromagnetPayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_IndustrialElectromagnet, &ElectromagnetPayload::IsValidBlock,
     ElectromagnetPayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_SuperBananaBomb, &SuperBananaPayload::IsValidBlock,
     SuperBananaPayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_SuperBananaFragment, &SuperBananaPayload::IsValidBlock,
     SuperBananaPayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_HomingMissile, &HomingMissilePayload::IsValidBlock,
     HomingMissilePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_HomingClustile, &HomingMissilePayload::IsValidBlock,
     HomingMissilePayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_SentryGun, &SentryGunPayload::IsValidBlock, SentryGunPayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_Target, &TargetPayload::IsValidBlock, TargetPayload::kOwnDataSize, false},
    {PayloadEnum::kPayload_UnwantedPresent, &TimeBombPayload::IsValidBlock, TimeBombPayload::kOwnDataSize,
     false},
    {PayloadEnum::kPayload_BunkerBuster, &BunkerBusterPayload::IsValidBlock,
     BunkerBusterPayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_DodgyPhoneBattery, &DodgyPhoneBatteryPayload::IsValidBlock,
     DodgyPhoneBatteryPayload::kOwnDataSize, true},
    {PayloadEnum::kPayload_ChargedDodgyPhoneBattery, &DodgyPhoneBatteryPayload::IsValidBlock,
     DodgyPhoneBatteryPayload::kOwnDataSize, true},
    // The bolt's host id, then the battery's block, then the missile's.
    {PayloadEnum::kPayload_ElectricSheepBolt, &ElectricSheepBoltPayload::IsValidBlock,
     ElectricSheepBoltPayload::kOwnDataSize + DodgyPhoneBatteryPayload::kOwnDataSize, true},
    // The KX7's alternate timer, then the sentry's block.
    {PayloadEnum::kPayload_KX7SentryGun, &KX7SentryGunPayload::IsValidBlock,
     KX7SentryGunPayload::kOwnDataSize + SentryGunPayload::kOwnDataSize, false},
};

}  // namespace PayloadKindsRestoreFuzzLocal

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  using PayloadKindsRestoreFuzzLocal::kKinds;
  if (uSize == 0) return 0;
  QebAssertCapture capture;  // refusals are reported, not fatal
  const PayloadKindsRestoreFuzzLocal::Kind& kind = kKinds[pData[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
  const int32_t iKind = kind.iKind;
  BasePayload* pPayload = PayloadFuzzManager().GetFirstOfKind(iKind);
  if (pPayload == nullptr) std::abort();
  std::vector<uint8_t> good;
  const std::vector<uint8_t> now = RestoreFuzzedBlock(pPayload, pData + 1, uSize - 1, good);
  if (!kind.pfnValid(now.data())) std::abort();
  if (kind.bMissile && !MissilePayload::IsValidBlock(now.data() + kind.uOwn)) std::abort();
  if (iKind == PayloadEnum::kPayload_OilBarrel) {
    const float fDelay = static_cast<BarrelPayload*>(pPayload)->GetDeathDelay();
    if (!(fDelay >= 0.0f && fDelay < 3600.0f)) std::abort();
  } else if (iKind == PayloadEnum::kPayload_Poison) {
    auto* pCloud = static_cast<PoisonPayload*>(pPayload);
    const float fRadius = pCloud->GetRadius(pCloud->GetPoisonBlock().m_Life);
    if (!std::isfinite(fRadius) || fRadius > 2.0f * 65536.0f) std::abort();
  } else if (iKind == PayloadEnum::kPayload_FlameThrower || iKind == PayloadEnum::kPayload_OilFire) {
    const FirePayload::FireBlock& b = static_cast<FirePayload*>(pPayload)->GetFireBlock();
    if (b.m_RandomIndex < 0 || b.m_RandomIndex >= 16 || !(b.m_LifeStep >= 0.0f)) std::abort();
  } else if (iKind == PayloadEnum::kPayload_UnwantedPresent) {
    // The countdown stays within its five turns and its explosion table.
    const TimeBombPayload::TimeBombBlock& b = static_cast<TimeBombPayload*>(pPayload)->GetTimeBombBlock();
    if (b.m_FuseTurns > TimeBombPayload::kMaxTurns || b.m_MaxTurnDelay > TimeBombPayload::kMaxTurns)
      std::abort();
  } else if (iKind == PayloadEnum::kPayload_DodgyPhoneBattery ||
             iKind == PayloadEnum::kPayload_ChargedDodgyPhoneBattery) {
    // The chain stays within its table: found <= limit <= 20, shown <= found,
    // and every collision id is -1 or one the physics table may hold.
    const DodgyPhoneBatteryPayload::BatteryBlock& b =
        static_cast<DodgyPhoneBatteryPayload*>(pPayload)->GetBatteryBlock();
    if (b.m_Limit > DodgyPhoneBatteryPayload::kMaxShocks || b.m_Found > b.m_Limit || b.m_Shown > b.m_Found)
      std::abort();
    for (const int32_t iID : b.m_TargetID)
      if (iID < -1) std::abort();
  } else if (iKind == PayloadEnum::kPayload_KX7SentryGun) {
    // The sentry's block behind the timer holds too, and the timer is a
    // number the countdown can reach 0 from.
    if (!SentryGunPayload::IsValidBlock(now.data() + KX7SentryGunPayload::kOwnDataSize)) std::abort();
    if (!std::isfinite(static_cast<KX7SentryGunPayload*>(pPayload)->GetKX7Block().m_AlternateTimer)) std::abort();
  } else if (iKind == PayloadEnum::kPayload_SuperBananaBomb ||
             iKind == PayloadEnum::kPayload_SuperBananaFragment) {
    // It listens on its own link only.
    if (static_cast<SuperBananaPayload*>(pPayload)->GetSuperBananaBlock().m_LinkID !=
        static_cast<int32_t>(pPayload->GetHandle()))
      std::abort();
  }
  const uint32_t uBase = kind.uOwn + (kind.bMissile ? MissilePayload::kOwnDataSize : 0u);
  if (!BasePayload::IsValidBlock(now.data() + uBase)) std::abort();
  pPayload->RestoreData(good.data());
  return 0;
}
