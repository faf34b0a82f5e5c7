// The blocks of the missiles (bazooka shells, grenades) come from replays
// and peers: the first byte picks the kind, the rest overwrite the
// missile's block. Any bytes must be refused whole or leave flags, timers
// and bytes in range, with a fuse that counts down to 0 or is off.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  QebAssertCapture capture;  // refusals are reported, not fatal
  static const int32_t kKinds[] = {PayloadEnum::kPayload_Bazooka, PayloadEnum::kPayload_Grenade,
                                   PayloadEnum::kPayload_SilverGrenade, PayloadEnum::kPayload_GoldenBazooka};
  const int32_t iKind = kKinds[pData[0] % 4];
  auto* pMissile = static_cast<MissilePayload*>(PayloadFuzzManager().GetFirstOfKind(iKind));
  if (pMissile == nullptr) std::abort();
  std::vector<uint8_t> good;
  const std::vector<uint8_t> now = RestoreFuzzedBlock(pMissile, pData + 1, uSize - 1, good);
  if (!MissilePayload::IsValidBlock(now.data())) std::abort();
  if (!BasePayload::IsValidBlock(now.data() + MissilePayload::kOwnDataSize)) std::abort();
  const float fFuse = pMissile->GetFuseTimeRemaining();
  if (!(fFuse >= -1.0f && fFuse < 3600.0f)) std::abort();
  pMissile->GetBounceExplosionDesc();
  pMissile->RestoreData(good.data());
  return 0;
}
