// The blocks of the payload kinds (mines, tank mines, oil barrels, poison
// clouds, flames) come from replays and peers: the first byte picks the kind, the
// rest overwrite its block. Any bytes must be refused whole or leave flags,
// interests, delays, timers and radii that its logic can use without wrapping,
// waiting for ever or leaving its tables.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "game/equipment/BarrelPayload.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/PoisonPayload.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  QebAssertCapture capture;  // refusals are reported, not fatal
  static const int32_t kKinds[] = {PayloadEnum::kPayload_Mine,         PayloadEnum::kPayload_TankMine,
                                   PayloadEnum::kPayload_OilBarrel,    PayloadEnum::kPayload_Poison,
                                   PayloadEnum::kPayload_FlameThrower, PayloadEnum::kPayload_OilFire};
  const int32_t iKind = kKinds[pData[0] % 6];
  const bool bFlame = iKind == PayloadEnum::kPayload_FlameThrower || iKind == PayloadEnum::kPayload_OilFire;
  BasePayload* pPayload = PayloadFuzzManager().GetFirstOfKind(iKind);
  if (pPayload == nullptr) std::abort();
  std::vector<uint8_t> good(pPayload->GetDataSize());
  pPayload->SaveData(good.data());
  std::vector<uint8_t> block = good;
  std::memcpy(block.data(), pData + 1, uSize - 1 < block.size() ? uSize - 1 : block.size());
  if (pPayload->RestoreData(block.data()) != block.size()) std::abort();
  std::vector<uint8_t> now(pPayload->GetDataSize());
  pPayload->SaveData(now.data());
  if (iKind == PayloadEnum::kPayload_OilBarrel) {
    if (!BarrelPayload::IsValidBlock(now.data())) std::abort();
    const float fDelay = static_cast<BarrelPayload*>(pPayload)->GetDeathDelay();
    if (!(fDelay >= 0.0f && fDelay < 3600.0f)) std::abort();
  } else if (iKind == PayloadEnum::kPayload_Poison) {
    if (!PoisonPayload::IsValidBlock(now.data())) std::abort();
    auto* pCloud = static_cast<PoisonPayload*>(pPayload);
    const float fRadius = pCloud->GetRadius(pCloud->GetPoisonBlock().m_Life);
    if (!std::isfinite(fRadius) || fRadius > 2.0f * 65536.0f) std::abort();
  } else if (bFlame) {
    if (!FirePayload::IsValidBlock(now.data()) ||
        !MissilePayload::IsValidBlock(now.data() + FirePayload::kOwnDataSize))
      std::abort();
    const FirePayload::FireBlock& b = static_cast<FirePayload*>(pPayload)->GetFireBlock();
    if (b.m_RandomIndex < 0 || b.m_RandomIndex >= 16 || !(b.m_LifeStep >= 0.0f)) std::abort();
  } else if (!MinePayload::IsValidBlock(now.data())) {
    std::abort();
  }
  const uint32_t uOwn = iKind == PayloadEnum::kPayload_OilBarrel ? BarrelPayload::kOwnDataSize
                        : iKind == PayloadEnum::kPayload_Poison  ? PoisonPayload::kOwnDataSize
                        : bFlame ? FirePayload::kOwnDataSize + MissilePayload::kOwnDataSize
                                 : MinePayload::kOwnDataSize;
  if (!BasePayload::IsValidBlock(now.data() + uOwn)) std::abort();
  pPayload->RestoreData(good.data());
  return 0;
}
