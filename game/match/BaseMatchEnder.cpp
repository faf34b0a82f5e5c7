/*
 * Decides on its logic update whether the match has ended, and registers the match ender as a
 * singleton. The update compares the rounds won in BaseMatchStats with the number MatchSpec asks
 * for, stores a sole winner there and raises an end signal, which BaseMatchLogic polls from its
 * own update. The remaining methods restore, name and checksum a one-byte block chained to the
 * base class's data.
 */
#include "game/match/BaseMatchEnder.h"

#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseMatchStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseMatchEnder = {0x5E4591C7, 0xE112, 0x4991, {0x8B, 0xF8, 0x04, 0xD0, 0x1E, 0x3D, 0xBC, 0xFA}};

static const QebClassInfo s_BaseMatchEnderInfo = {"BaseMatchEnder", 0, sizeof(BaseMatchEnder), &CLSID_BaseMatchEnder,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseMatchEnder::c_class(&s_BaseMatchEnderInfo, &BaseFlowEnder::c_class,
                                     &QebCreateTracked<BaseMatchEnder>, kCategoryEntity, nullptr);

BaseMatchEnder::BaseMatchEnder() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseMatchEnder", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

BaseMatchEnder::~BaseMatchEnder() {
  // A later instance takes over the pointer, so an older one that is destroyed must not clear it.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

float BaseMatchEnder::LogicUpdate(float) {
  BaseMatchStats* pStats = BaseMatchStats::GetInstance();
  // Once any end is signalled, this update adds no second verdict.
  if (!IsSignalled(kEnd_None) || pStats == nullptr) return TaskMan::kLogicStep;
  const uint32_t uAlliances = MatchSpec::IsAlive() ? MatchSpec::GetNumAlliances() : 0;
  if (uAlliances != 0) {
    const int32_t iRoundsToWin = static_cast<int32_t>(MatchSpec::GetRoundsToWin());
    int32_t iQualified = 0;
    int32_t iLast = -1;
    for (uint32_t a = 0; a < uAlliances && a < static_cast<uint32_t>(BaseMatchStats::kMaxAlliances); ++a) {
      if (pStats->GetAllianceRoundsWon(static_cast<int32_t>(a)) >= iRoundsToWin) {
        ++iQualified;
        iLast = static_cast<int32_t>(a);
      }
    }
    // With two rounds to win, wins of 2 and 1 leave alliance 0 as sole qualifier and end the
    // match; wins of 2 and 2 are undecided and set no winner. The match-over flag counts only when
    // nobody qualifies.
    if (iQualified > 1) {
      Signal(kEnd_Undecided);
    } else if (iQualified == 1) {
      // Stored before the signal, so whoever reacts to the end finds the winner already set.
      pStats->SetWinningAlliance(iLast);
      Signal(kEnd_Ended);
    } else if (pStats->IsMatchOver()) {
      Signal(kEnd_Ended);
    }
  } else if (pStats->IsMatchOver()) {
    Signal(kEnd_Ended);
  }
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(BaseMatchEnder, BaseFlowEnder, m_MatchEnderLd)

uint32_t BaseMatchEnder::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseMatchEnder", &m_MatchEnderLd, pIn, kOwnDataSize);
  return uOwn + BaseFlowEnder::RestoreData(pIn + uOwn);
}

std::string BaseMatchEnder::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize + BaseFlowEnder::kOwnDataSize) return FlowData::ClassName(this);
  return BaseFlowEnder::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseMatchEnder::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowEnder::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_MatchEnderLd, kOwnDataSize) + strBase;
}
