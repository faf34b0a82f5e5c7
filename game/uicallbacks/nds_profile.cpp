/*
 * Shows the primary gamer's team name and, on a user action that carries an item, first stores
 * that item's text. The name is read back from the save helper afterwards, so one path serves both
 * display and commit.
 */
#include "game/uicallbacks/nds_profile.h"

#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_Report.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"

namespace NDSInterface_profile {

int NDSPRIMER_ProfileTeamName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const uint64_t uGamer = SaveGameHelper::GetPrimaryGamer();
  if ((pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) && pQuery->m_pItem != nullptr) {
    const uint8_t* pbText = pQuery->m_pItem->GetByteValue();
    std::string strName = pbText != nullptr ? reinterpret_cast<const char*>(pbText) : "";
    if (strName.size() > kMaxTeamNameBytes) {
      // strName[uCut] is the first byte dropped. While it is a UTF-8 continuation byte the cut
      // would split a character, so it moves back: with a three-byte character at bytes 63 to 65
      // it goes from 64 to 63.
      size_t uCut = kMaxTeamNameBytes;
      while (uCut > 0 && (static_cast<unsigned char>(strName[uCut]) & 0xC0) == 0x80) --uCut;
      strName.resize(uCut);
    }
    SaveGameHelper::SetTeamName(uGamer, strName.c_str());
    SaveGameMan* pSaves = SaveGameMan::GetInstance();
    // A busy save manager gets no request here; the name is already set in the helper.
    if (pSaves->IsIdle()) pSaves->SaveAll();
    VUZ_Print("Profile: the team name is now \"%s\" (save data written %u times)", strName.c_str(),
              pSaves->GetSaveCount());
  }
  pQuery->m_DisplayText = SaveGameHelper::GetTeamName(uGamer).c_str();
  pQuery->m_bForceDisplayText = true;
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {{&NDSPRIMER_ProfileTeamName, kFieldProfileTeamName}};
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_profile
