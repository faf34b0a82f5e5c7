#include "game/uicallbacks/nds_rivals.h"

#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/UICB_LobbyVoice.h"
#include "qeb/qebplatform/QebPlatformConfab.h"

namespace NDSInterface_rivals {

namespace {

void RivalText(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// The rival a context of the rival type names (index - 1); -1 otherwise.
int32_t RivalOf(const cNDS_Query* pQuery) {
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextRival || context.GetIndex() == 0) return -1;
  return static_cast<int32_t>(context.GetIndex()) - 1;
}

}  // namespace

int NDSPRIMER_RemoteRivalList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return 1;
  // Read in place: the list is filled on every update of the lobby.
  const uint32_t uRivals = confab.GetRivalCount();
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(static_cast<int32_t>(uRivals));
  for (uint32_t i = 0; i < uRivals && i < 0xFFFFu; ++i)
    if (!confab.IsRivalLocalAt(i)) pList->Add(XID(kContextRival, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_RivalName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  RivalText(pQuery, " ");
  const int32_t iRival = RivalOf(pQuery);
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (iRival < 0 || !confab.IsValid()) return 1;
  const std::vector<QebPlatform::Rival> rivals = confab.GetRivals();
  if (static_cast<size_t>(iRival) >= rivals.size() || !rivals[static_cast<size_t>(iRival)].IsValid()) return 1;
  // A peer's name: shown as text, shortened like every player name.
  const XtsString name = rivals[static_cast<size_t>(iRival)].GetName();
  RivalText(pQuery, NDS_InGame::ShortenName(name.GetText() ? name.GetText() : "").c_str());
  return 1;
}

int NDSPRIMER_RivalMuteToggle(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  RivalText(pQuery, " ");
  const int32_t iRival = RivalOf(pQuery);
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (iRival < 0 || !confab.IsValid() || !NDS_IsUserAction(pQuery)) return 1;
  const std::vector<QebPlatform::Rival> rivals = confab.GetRivals();
  if (static_cast<size_t>(iRival) >= rivals.size() || !rivals[static_cast<size_t>(iRival)].IsValid()) return 1;
  // The rival's own mute is flipped (its place in the rival list is not a
  // lobby slot), so that a second press gives its voice back.
  const QebPlatform::Rival& rival = rivals[static_cast<size_t>(iRival)];
  UICB_LobbyVoice::SetRivalVoiceMuted(rival, !UICB_LobbyVoice::IsRivalVoiceMuted(rival));
  return 1;
}

const NDS_PrimerRow kPrimers[3] = {
    {&NDSPRIMER_RemoteRivalList, kFieldRemoteRivalList},
    {&NDSPRIMER_RivalName, kFieldRivalName},
    {&NDSPRIMER_RivalMuteToggle, kFieldRivalMuteToggle},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_rivals
