// The walking animals' blocks (sheep and their kinds, old ladies, super
// sheep, minions and the animals on a rope) come from replays and peers:
// the first byte picks the kind, the rest overwrite its data. Any bytes must
// be refused whole (the payload as it was) or leave counts, link ids, input
// states, animation states, timers and rope points that its logic can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/equipment/PayloadFuzzSupport.h"
#include "game/equipment/AgileOldLadyPayload.h"
#include "game/equipment/BarbecuedSheepPayload.h"
#include "game/equipment/ElectricSheepPayload.h"
#include "game/equipment/GoatOnARopePayload.h"
#include "game/equipment/MinionPayload.h"
#include "game/equipment/OldLadyPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SheepOnARopePayload.h"
#include "game/equipment/SheepPayload.h"
#include "game/equipment/SuperFlatulenceSheepPayload.h"
#include "game/equipment/SuperSheepPayload.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace AnimalRestoreFuzzLocal {

struct Kind {
  int32_t iKind;
  bool (*pfnValid)(const uint8_t*);
  uint32_t uOwn;  // bytes in front of the animal's block
};

const Kind kKinds[] = {
    {PayloadEnum::kPayload_Sheep, &SheepPayload::IsValidChain, SheepPayload::kOwnDataSize},
    {PayloadEnum::kPayload_SheepLauncher, &SheepPayload::IsValidChain, SheepPayload::kOwnDataSize},
    {PayloadEnum::kPayload_BarbecuedSheep, &BarbecuedSheepPayload::IsValidBlock,
     BarbecuedSheepPayload::kOwnDataSize + SheepPayload::kOwnDataSize},
    {PayloadEnum::kPayload_ElectricSheep, &ElectricSheepPayload::IsValidBlock,
     ElectricSheepPayload::kOwnDataSize + SheepPayload::kOwnDataSize},
    {PayloadEnum::kPayload_OldLady, &OldLadyPayload::IsValidBlock, OldLadyPayload::kOwnDataSize},
    {PayloadEnum::kPayload_AgileOldLady, &AgileOldLadyPayload::IsValidBlock, AgileOldLadyPayload::kOwnDataSize},
    {PayloadEnum::kPayload_SuperSheep, &SuperSheepPayload::IsValidChain, SuperSheepPayload::kOwnDataSize},
    {PayloadEnum::kPayload_SuperFlatulenceSheep, &SuperFlatulenceSheepPayload::IsValidBlock,
     SuperFlatulenceSheepPayload::kOwnDataSize + SuperSheepPayload::kOwnDataSize},
    {PayloadEnum::kPayload_SmallMinion, &MinionPayload::IsValidBlock, MinionPayload::kOwnDataSize},
    {PayloadEnum::kPayload_BigMinion, &MinionPayload::IsValidBlock, MinionPayload::kOwnDataSize},
    {PayloadEnum::kPayload_SheepOnARope, nullptr, SheepOnARopePayload::kOwnDataSize},
    {PayloadEnum::kPayload_GoatOnARope, nullptr, GoatOnARopePayload::kOwnDataSize + SheepOnARopePayload::kOwnDataSize},
};

}  // namespace AnimalRestoreFuzzLocal

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  using AnimalRestoreFuzzLocal::kKinds;
  if (uSize == 0) return 0;
  QebAssertCapture capture;  // refusals are reported, not fatal
  const AnimalRestoreFuzzLocal::Kind& kind = kKinds[pData[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
  BasePayload* pPayload = PayloadFuzzManager().GetFirstOfKind(kind.iKind);
  if (pPayload == nullptr) std::abort();
  std::vector<uint8_t> good;
  const std::vector<uint8_t> now = RestoreFuzzedBlock(pPayload, pData + 1, uSize - 1, good);
  // Refused whole, or every block of the chain in its ranges.
  if (now != good) {
    if (kind.pfnValid != nullptr && !kind.pfnValid(now.data())) std::abort();
    if (kind.pfnValid == nullptr) {
      auto* pRope = static_cast<SheepOnARopePayload*>(pPayload);
      const uint32_t uRopeAt = kind.uOwn - SheepOnARopePayload::kOwnDataSize;
      if (!pRope->IsValidRestore(now.data() + uRopeAt)) std::abort();
      if (pRope->GetRopeBlock().m_LinkID != static_cast<int32_t>(pPayload->GetHandle())) std::abort();
      if (pRope->GetRopeCount() < 0 || pRope->GetRopeCount() > PhysicsEntity::kMaxRopePoints) std::abort();
    }
    if (!AnimalPayload::IsValidChain(now.data() + kind.uOwn)) std::abort();
  }
  if (kind.iKind == PayloadEnum::kPayload_Sheep &&
      static_cast<SheepPayload*>(pPayload)->GetSheepBlock().m_LinkID != static_cast<int32_t>(pPayload->GetHandle()))
    std::abort();
  pPayload->RestoreData(good.data());
  return 0;
}
