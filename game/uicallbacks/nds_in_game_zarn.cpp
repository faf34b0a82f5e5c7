/*
 * Answers the match creature fields from the live match data, one primer per field. A per-creature
 * primer hands its query to ZarnOf, which turns the context id into a creature or leaves the
 * placeholder text, and then writes the text and value over it. The list primer instead fills the
 * query's id list with the ids that those primers later get back as contexts. Nothing is cached
 * here, so an answer holds for the moment of the query only.
 */
#include "game/uicallbacks/nds_in_game_zarn.h"

#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/CNUI_GameTypeManagement.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"

namespace NDSInterface_in_game_zarn {
namespace {

// The creature the query's context names, or null; the query's value id
// becomes the context and the placeholder text is set translated.
Zarn* ZarnOf(cNDS_Query& query, const char* pszPlaceholder) {
  query.m_ResultID = query.m_ContextID;
  // Indices start at 1, so index 0 names no creature even when the type is right.
  if (query.m_ContextID.GetType() != ES_Types::GAME_ZARN || query.m_ContextID.GetIndex() == 0) {
    query.m_DisplayText = pszPlaceholder;
    query.m_bDisplayTextLiteral = true;
    return nullptr;
  }
  const CNUI_GameTypeManagement* pTypes = CNUI_GameTypeManagement::GetInstance();
  // static_cast checks nothing at run time; the type test above is what makes this cast hold, so
  // it has to come first.
  Zarn* pZarn = pTypes ? static_cast<Zarn*>(pTypes->Resolve(query.m_ContextID)) : nullptr;
  if (pZarn == nullptr) {
    query.m_DisplayText = pszPlaceholder;
    query.m_bDisplayTextLiteral = true;
  }
  return pZarn;
}

void SetNumber(cNDS_Query& query, int32_t iValue) {
  query.m_DisplayText = NDS_InGame::Printf("%d", iValue).c_str();
  query.m_bDisplayTextLiteral = true;
  query.m_Value = iValue;
}

}  // namespace

int NDSPRIMER_MatchZarnList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Without a creature manager the list is filled for 0 creatures, and a negative answer of the
  // helper is turned into 0 below.
  const int32_t iAdded = NDS_InGame::FillIdList(*pQuery, ES_Types::GAME_ZARN, pZarns ? pZarns->GetNumZarns() : 0);
  return iAdded < 0 ? 0 : iAdded;
}

int NDSPRIMER_MatchZarnName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  Zarn* pZarn = ZarnOf(*pQuery, "0");
  if (pZarn == nullptr) return 0;
  const std::string strName = pZarn->GetName();
  // A creature with an empty name shows a single space instead of an empty text.
  pQuery->m_DisplayText = strName.empty() ? " " : strName.c_str();
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_MatchZarnHealth(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const Zarn* pZarn = ZarnOf(*pQuery, "-1");
  if (pZarn == nullptr) return 0;
  SetNumber(*pQuery, pZarn->GetHealth());
  return 1;
}

int NDSPRIMER_MatchZarnPosition(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  Zarn* pZarn = ZarnOf(*pQuery, "0, 0");
  if (pZarn == nullptr) return 0;
  const CollisionVec2 position = pZarn->GetLegacyPosition();
  // The values drop the fraction towards zero while the text keeps six decimals: x = 12.75 and y =
  // -3.5 give 12 and -3 beside "12.750000, -3.500000".
  pQuery->m_Value = static_cast<int32_t>(position.x);
  pQuery->m_Value2 = static_cast<int32_t>(position.y);
  pQuery->m_DisplayText =
      NDS_InGame::Printf("%f, %f", static_cast<double>(position.x), static_cast<double>(position.y)).c_str();
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_MatchZarnPendingDamage(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const Zarn* pZarn = ZarnOf(*pQuery, "-1");
  if (pZarn == nullptr) return 0;
  // Both kinds of damage the creature has still to take.
  SetNumber(*pQuery, pZarn->GetTotalPendingDamage());
  return 1;
}

int NDSPRIMER_ZarnField4C(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_MatchZarnList, kFieldMatchZarnList},
      {&NDSPRIMER_MatchZarnName, kFieldMatchZarnName},
      {&NDSPRIMER_MatchZarnHealth, kFieldMatchZarnHealth},
      {&NDSPRIMER_MatchZarnPosition, kFieldMatchZarnPosition},
      {&NDSPRIMER_MatchZarnPendingDamage, kFieldMatchZarnPendingDamage},
      {&NDSPRIMER_ZarnField4C, kFieldZarnField4C},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_in_game_zarn
