/*
 * Answers UI queries about the running turn, round and mission by reading the match singletons and
 * writing texts, values, colours and textures into the query. __RegisterInterface ties each
 * handler to its field number, and from then on a handler works only from the query it is passed.
 * Most handlers first echo the context ID as the result ID. A null query answers 0, while a
 * missing data source usually still answers 1 with the remaining fields left as they were. The
 * only state kept between calls is the colour panel's texture, filled on demand and dropped by
 * ForgetColourPanelTexture.
 */
#include "game/uicallbacks/nds_turn_logic.h"

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/frontend/NUI_Cache.h"
#include "game/gui/StringFormatHelper.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "common/worldsystem/WS_System.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/ThemeMan.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace NDSInterface_turn_logic {
namespace {

// The time formatter's minutes, seconds and hundredths.
constexpr int32_t kTimeStyleHundredths = 2;

// Formats a time for the round clock and the medal times alike, so they read in the same style.
// The literal flag goes with the text because it is finished output, not a text key.
void SetTimeText(cNDS_Query& query, float fSeconds) {
  XString text;
  StringFormatHelper::FormatTimeSeconds(fSeconds, text, kTimeStyleHundredths);
  query.m_DisplayText = text.c_str();
  query.m_bDisplayTextLiteral = true;
}

// The round's elapsed time; 0 without round statistics.
float RoundTimeOrZero() {
  // The 0 counts as a real time for the medal fields: with no statistics, 0 is within a first
  // medal time of 1, so the icon shows the first medal.
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  return pStats ? pStats->GetRoundTime() : 0.0f;
}

// The mission's first and second medal times (the cache's reset values
// without a cache).
float FirstMedalTime() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  return pCache ? pCache->m_GoldTime : 1.0f;
}
float SecondMedalTime() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The fallbacks, 1 and 10, keep the first medal time below the second, the order the medal
  // comparisons expect.
  return pCache ? pCache->m_SilverTime : 10.0f;
}

// The colour panel's texture, found once and then kept.
struct ColourPanelTexture {
  // An invalid ID means the texture has not been found yet and makes the next query look it up.
  XID id;
  // Stays at this full 0 to 1 rectangle when the resource found is not of the texture type.
  float afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};
ColourPanelTexture s_ColourPanel;

}  // namespace

// Pads to two digits: 7 seconds give "07" and the value 7, 12 give "12". Zero and negative results
// share one branch, so a clock that has run out never shows a minus sign.
int NDSPRIMER_TurnTimeSeconds(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return 1;
  const int32_t iSeconds = NDS_InGame::TurnSeconds(pTurn->GetTurnTime());
  if (iSeconds <= 0) {
    pQuery->m_DisplayText = "00";
    pQuery->m_Value = 0;
  } else {
    pQuery->m_DisplayText = NDS_InGame::Printf("%02i", iSeconds).c_str();
    pQuery->m_Value = iSeconds;
  }
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

// Unlike the medal fields, it does not fall back to 0: without statistics the display text stays
// untouched.
int NDSPRIMER_RoundTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (pStats != nullptr) SetTimeText(*pQuery, pStats->GetRoundTime());
  return 1;
}

int NDSPRIMER_WindStrength(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return 1;
  // A wind of 0.25 becomes 2.5, giving the value 2 and the text "2.500000". The cast truncates
  // toward zero, so -0.25 gives -2.
  const float fWind = pTurn->GetWind(true) * 10.0f;
  pQuery->m_Value = static_cast<int32_t>(fWind);
  pQuery->m_DisplayText = NDS_InGame::Printf("%f", static_cast<double>(fWind)).c_str();
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

// Answers 0 without touching the query, so a null one is harmless here.
int NDSPRIMER_TurnLogicField63(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HotSeatCountdown(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return 1;
  // By now the result ID is already set, so a 0 answer does not mean an unchanged query.
  if (!pTurn->IsInHotSeatTime()) return 0;
  // Context indices count from 1: index 1 is team 0, and index 0 becomes -1. The team check
  // therefore has to come before the cast to unsigned. A context that is no match team keeps its
  // colour and still gets the countdown.
  const int32_t iTeam = static_cast<int32_t>(pQuery->m_ContextID.GetIndex()) - 1;
  if (NDS_InGame::IsMatchTeam(iTeam))
    pQuery->m_ColourCode = static_cast<int32_t>(NDS_InGame::PackedTeamColour(static_cast<uint32_t>(iTeam), false));
  // Same clock as the turn timer but without padding: 7 seconds show "7", not "07".
  const int32_t iSeconds = NDS_InGame::TurnSeconds(pTurn->GetTurnTime());
  if (iSeconds <= 0) {
    pQuery->m_DisplayText = "0";
    pQuery->m_Value = 0;
  } else {
    pQuery->m_DisplayText = NDS_InGame::Printf("%i", iSeconds).c_str();
    pQuery->m_Value = iSeconds;
  }
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_TurnLogicField65(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_TeamFinishPosition(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Blank first, so that each early return below leaves a space instead of an older position.
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const int32_t iTeam = NDS_InGame::TeamIndexOf(pQuery->m_ContextID);
  if (iTeam < 0) return 1;
  BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  // IsAlive is tested first so that the match type is read only while a match spec exists.
  if (!MatchSpec::IsAlive() || MatchSpec::GetType() != kMatchType_Normal || pStats == nullptr) return 1;
  // The rankings are final only once the round has ended; asked earlier
  // they show the standing so far.
  pStats->CalculateRankings();
  if (!NDS_InGame::IsMatchTeam(iTeam)) {
    QebAssertFailed(__FILE__, __LINE__, "0");
    return 1;
  }
  // Rankings are held per alliance, so teams of one alliance show the same position. The range
  // check keeps a bad index away from GetAllianceRanking.
  const int32_t iAlliance = MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam));
  if (iAlliance < 0 || static_cast<uint32_t>(iAlliance) >= MatchSpec::GetNumAlliances()) {
    QebAssertFailed(__FILE__, __LINE__, "0");
    return 1;
  }
  // Set before the draw test, so "-" and a number both carry the team's colour. Rankings count
  // from 0: rank 0 shows "1.".
  pQuery->m_ColourCode = static_cast<int32_t>(NDS_InGame::PackedTeamColour(static_cast<uint32_t>(iTeam), true));
  if (NDS_InGame::IsRoundDrawn())
    pQuery->m_DisplayText = "-";
  else
    pQuery->m_DisplayText =
        NDS_InGame::Printf("%u.", static_cast<unsigned>(pStats->GetAllianceRanking(iAlliance) + 1)).c_str();
  return 1;
}

int NDSPRIMER_MissionMedalIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->SetBlankTexture();
  const float fTime = RoundTimeOrZero();
  uint16_t uTexture = kTextureNoMedal;
  // Both limits are inclusive. With times of 1 and 10, a round of 1.0 earns the first medal, 5 the
  // second, and 10.5 gets kTextureNoMedal.
  if (fTime <= FirstMedalTime())
    uTexture = kTextureFirstMedal;
  else if (fTime <= SecondMedalTime())
    uTexture = kTextureSecondMedal;
  pQuery->SetTexture(XID(cNDS_Query::kTextureType, uTexture));
  return 1;
}

int NDSPRIMER_NextMedalTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const float fTime = RoundTimeOrZero();
  const float fFirst = FirstMedalTime();
  const float fSecond = SecondMedalTime();
  // Picks the best medal time still within reach. With medal times of 60 and 90, a round at 45
  // shows 60, at 75 shows 90, and at 95 shows the bronze text key instead. Exactly 60 still shows
  // 60, matching the inclusive limits of the icon.
  if (fTime > fFirst && fTime > fSecond) {
    pQuery->m_DisplayText = " ";
    pQuery->m_bDisplayTextLiteral = true;
    pQuery->m_TitleToken = "FE.BronzeMedal.Pass";
    // False accompanies the key just written; the time branch below sets true because it writes no
    // key.
    pQuery->m_bTokenResolved = false;
    return 1;
  }
  SetTimeText(*pQuery, fTime > fFirst ? fSecond : fFirst);
  pQuery->m_bTokenResolved = true;
  return 1;
}

// The result ID is the current mission's, not the context's. Without a cache neither it nor the
// title is written.
int NDSPRIMER_CurrentMissionTitle(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pQuery->m_ResultID = XID::FromU32(pCache->GetCurrentMissionID());
    pQuery->m_TitleToken = pCache->GetMissionText().c_str();
  }
  return 1;
}

// Reads no match data: the key is fixed, and the blank display text leaves only the title to show.
int NDSPRIMER_RoundBronzeMedalPassText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_TitleToken = "FE.BronzeMedal.Pass";
  return 1;
}

// Independent of the round's progress; without a cache it shows the 10 second fallback.
int NDSPRIMER_SecondMedalTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  SetTimeText(*pQuery, SecondMedalTime());
  return 1;
}

int NDSPRIMER_FirstMedalTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  SetTimeText(*pQuery, FirstMedalTime());
  return 1;
}

int NDSPRIMER_MissionEndMessage(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Checked before the text is blanked, so without a cache the query keeps its earlier text.
  if (pCache == nullptr) return 1;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_TitleToken = pCache->GetMissionEndMessage().c_str();
  return 1;
}

int NDSPRIMER_CurrentTeamColourPanel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return 1;
  const int32_t iTeam = static_cast<int32_t>(pTurn->GetCurrentTeamIndex());
  // Guards the cast and the colour lookup below; on failure neither colour nor texture is written.
  if (!NDS_InGame::IsMatchTeam(iTeam)) {
    QebAssertFailed(__FILE__, __LINE__, "0");
    return 1;
  }
  pQuery->m_ColourCode = static_cast<int32_t>(NDS_InGame::PackedTeamColour(static_cast<uint32_t>(iTeam), true));
  // Only success is remembered. While the texture cannot be found, each query searches again, so
  // one loaded later is still picked up.
  if (!s_ColourPanel.id.IsValid())
    if (cRM_System* pResources = cRM_System::GetInstance()) {
      const cRM_Resource* pFound =
          pResources->FindResource(kColourPanelTexture, cRM_System::GetTypeFromExtension(kColourPanelTexture));
      if (pFound != nullptr) {
        s_ColourPanel.id = pFound->GetID();
        // The cast to cRM_Texture is valid only for this type, so the type test must stay in front
        // of it.
        if (pFound->GetID().GetType() == cRM_System::kTypeTexture) {
          const float* pfRect = static_cast<const cRM_Texture*>(pFound)->GetTexRect();
          for (int i = 0; i < 4; ++i) s_ColourPanel.afRect[i] = pfRect[i];
        }
      }
    }
  // A failed lookup is reported but does not stop the handler: the invalid ID is still passed on,
  // and the query's rectangle is left alone.
  if (!s_ColourPanel.id.IsValid())
    QebAssertFailed(__FILE__, __LINE__, "teamColourResourceID.IsValid() == true");
  pQuery->SetTexture(s_ColourPanel.id);
  if (s_ColourPanel.id.IsValid())
    for (int i = 0; i < 4; ++i) pQuery->m_TextureRect[i] = s_ColourPanel.afRect[i];
  return 1;
}

// Resets ID and rectangle together, so a rectangle from the old texture cannot be paired with a
// new ID.
void ForgetColourPanelTexture() { s_ColourPanel = ColourPanelTexture(); }

int NDSPRIMER_ThemeStartObject(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return 1;
  const XString strTheme = pWorld->GetWorldInfo().GetThemeName();
  ThemeMan::ThemeInfo theme;
  // The order matters: the theme must have a name and be known before its info is requested, and
  // theme.frontendResource is read only after GetThemeInfo has succeeded.
  if (strTheme.IsEmpty() || ThemeMan::GetTheme(strTheme.c_str()) == nullptr ||
      FAILED(ThemeMan::GetThemeInfo(strTheme.c_str(), &theme)) || theme.frontendResource == nullptr ||
      theme.frontendResource[0] == '\0')
    return 1;
  const uint32_t uResource = UICB_SceneSupport::FindFrontEndResource(theme.frontendResource);
  if (uResource == 0) return 1;
  // Written only once every lookup has succeeded, so the query never holds half a model reference.
  pQuery->m_TextureParam = static_cast<int32_t>(uResource);
  pQuery->m_TextureName = "Go";
  pQuery->m_bTextureFlag = true;
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // Each row pairs a handler with its field number. A new field needs a row here as well as its
  // declaration in the header.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_TurnTimeSeconds, kFieldTurnTimeSeconds},
      {&NDSPRIMER_RoundTime, kFieldRoundTime},
      {&NDSPRIMER_WindStrength, kFieldWindStrength},
      {&NDSPRIMER_TurnLogicField63, kFieldTurnLogicField63},
      {&NDSPRIMER_HotSeatCountdown, kFieldHotSeatCountdown},
      {&NDSPRIMER_TurnLogicField65, kFieldTurnLogicField65},
      {&NDSPRIMER_TeamFinishPosition, kFieldTeamFinishPosition},
      {&NDSPRIMER_MissionMedalIcon, kFieldMissionMedalIcon},
      {&NDSPRIMER_NextMedalTime, kFieldNextMedalTime},
      {&NDSPRIMER_CurrentMissionTitle, kFieldCurrentMissionTitle},
      {&NDSPRIMER_RoundBronzeMedalPassText, kFieldRoundBronzeMedalPassText},
      {&NDSPRIMER_SecondMedalTime, kFieldSecondMedalTime},
      {&NDSPRIMER_FirstMedalTime, kFieldFirstMedalTime},
      {&NDSPRIMER_MissionEndMessage, kFieldMissionEndMessage},
      {&NDSPRIMER_CurrentTeamColourPanel, kFieldCurrentTeamColourPanel},
      {&NDSPRIMER_ThemeStartObject, kFieldThemeStartObject},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_turn_logic
