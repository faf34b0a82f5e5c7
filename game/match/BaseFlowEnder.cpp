/*
 * Keeps one end signal for a stage and answers questions about it. Signal writes it, IsSignalled
 * reads it, and the data operations carry it through snapshots ahead of the base's data.
 */
#include "game/match/BaseFlowEnder.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"

inline constexpr GUID CLSID_BaseFlowEnder = {0xFE5D023E, 0xD458, 0x40A8, {0xAE, 0x0C, 0x34, 0x25, 0x68, 0xC3, 0x75, 0x1A}};

static const QebClassInfo s_BaseFlowEnderInfo = {
    "BaseFlowEnder", 0, sizeof(BaseFlowEnder), &CLSID_BaseFlowEnder, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseFlowEnder::c_class(&s_BaseFlowEnderInfo, &BaseEntity::c_class,
                                    &QebCreateTracked<BaseFlowEnder>, kCategoryEntity, nullptr);

BaseFlowEnder::BaseFlowEnder() { m_EnderLd.m_EndSignal = kEnd_None; }

BaseFlowEnder::~BaseFlowEnder() = default;

void BaseFlowEnder::Signal(int32_t iEnd) {
  // Any other value can still be replaced, so Ended may become Restart or even None again.
  if (m_EnderLd.m_EndSignal == kEnd_Final) return;
  SetLogical(m_EnderLd.m_EndSignal, iEnd);
}

bool BaseFlowEnder::IsSignalled(int32_t iEnd) const {
  const int32_t iNow = m_EnderLd.m_EndSignal;
  // A restart does not count as ended. With 1 (Undecided) stored, asking for 3 or 1 answers true,
  // asking for 4 false.
  if (iEnd == kEnd_Ended) return iNow == kEnd_Ended || iNow == kEnd_Undecided || iNow == kEnd_Final;
  return iNow == iEnd;
}

FLOW_DATA_DEFINE_CHAIN(BaseFlowEnder, BaseEntity, m_EnderLd)

uint32_t BaseFlowEnder::RestoreData(const uint8_t* pIn) {
  // Restoring writes the block directly, not through Signal, so a snapshot can take the ender back
  // from kEnd_Final.
  const uint32_t uOwn = FlowData::Restore(this, "BaseFlowEnder", &m_EnderLd, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string BaseFlowEnder::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseFlowEnder::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_EnderLd, kOwnDataSize) + strBase;
}
