#include "game/creatures/BaseZarnPlacerLogic.h"

#include "game/match/BaseRoundStats.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseZarnPlacerLogic = {
    0x5D613C01, 0xF8D5, 0x4958, {0xBA, 0x52, 0x53, 0xF1, 0x6D, 0x6C, 0xF1, 0x4E}};

static const QebClassInfo s_BaseZarnPlacerLogicInfo = {"BaseZarnPlacerLogic",
                                                       0,
                                                       sizeof(BaseZarnPlacerLogic),
                                                       &CLSID_BaseZarnPlacerLogic,
                                                       &g_GameUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
XEntityClass BaseZarnPlacerLogic::c_class(&s_BaseZarnPlacerLogicInfo, &BaseEntity::c_class,
                                          &QebCreateTracked<BaseZarnPlacerLogic>, kCategoryEntity, nullptr);

BaseZarnPlacerLogic::BaseZarnPlacerLogic() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseZarnPlacerLogic", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

BaseZarnPlacerLogic::~BaseZarnPlacerLogic() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void BaseZarnPlacerLogic::StartStaticPlacement() {
  BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const uint32_t uSeed = pStats != nullptr ? pStats->GetPlacementSeed() : 0;
  const uint32_t uDraws = uSeed % 1000u;
  for (uint32_t i = 0; i < uDraws; ++i) QebLogicalRandom();
  m_uDraws = uDraws;
  m_bStaticDone = true;
}

void BaseZarnPlacerLogic::StartTeleportPlacement() { m_bTeleportDone = true; }
