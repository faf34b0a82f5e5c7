// The turn and mission clock fields over a running match: the shown turn
// seconds, the hot-seat countdown, the wind, the round clock, the medal
// times and icons, the finishing position and the colour panel.
#include "game/uicallbacks/nds_turn_logic.h"

#include <gtest/gtest.h>

#include <string>

#include "InGameFieldsTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "game/uicallbacks/nds_unserved_field.h"

namespace {

using namespace NDSInterface_turn_logic;
using ingame_fields_test::InGameFieldsTest;

class TurnLogicFieldsTest : public InGameFieldsTest {};

TEST_F(TurnLogicFieldsTest, TheTurnClockShowsTheNextWholeSecondAndTheHotSeatCountdownOnlyInItsTime) {
  struct Case {
    float fClock;
    const char* pszTurn;
    int32_t iTurn;
    const char* pszHotSeat;
    int32_t iHotSeat;
  };
  const Case kCases[] = {
      {4.2f, "05", 5, "5", 5},    {0.0f, "01", 1, "1", 1},  {-0.5f, "00", 0, "0", 0},
      {-1.0f, "00", 0, "0", 0},   {-7.0f, "00", 0, "0", 0}, {59.99f, "60", 60, "60", 60},
  };
  m_pTurn->SetInHotSeatTime(true);
  for (const Case& c : kCases) {
    m_pTurn->SetTurnTime(c.fClock);
    cNDS_Query turn;
    turn.m_ContextID = Team(2);
    EXPECT_EQ(NDSPRIMER_TurnTimeSeconds(&turn), 1);
    EXPECT_EQ(Text(turn), c.pszTurn) << c.fClock;
    EXPECT_EQ(turn.m_Value, c.iTurn) << c.fClock;
    EXPECT_EQ(turn.m_ResultID, Team(2));
    cNDS_Query hot;
    hot.m_ContextID = Team(2);
    EXPECT_EQ(NDSPRIMER_HotSeatCountdown(&hot), 1);
    EXPECT_EQ(Text(hot), c.pszHotSeat) << c.fClock;
    EXPECT_EQ(hot.m_Value, c.iHotSeat) << c.fClock;
    // The context team's colour as the match keeps it (the second team's).
    EXPECT_EQ(ColourText(hot), "a255 r62 g154 b224");
  }
  // A context past the teams leaves the colour; outside the hot-seat time
  // the countdown has no value.
  cNDS_Query past;
  past.m_ContextID = Team(5);
  EXPECT_EQ(NDSPRIMER_HotSeatCountdown(&past), 1);
  EXPECT_EQ(past.m_ColourCode, -1);
  m_pTurn->SetInHotSeatTime(false);
  cNDS_Query over;
  over.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_HotSeatCountdown(&over), 0);
  EXPECT_EQ(Text(over), "-");
  EXPECT_EQ(over.m_ResultID, Team(1));
  // Without turn statistics only the value id is set.
  m_pTurn = nullptr;
  cNDS_Query none;
  none.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_TurnTimeSeconds(&none), 1);
  EXPECT_EQ(NDSPRIMER_HotSeatCountdown(&none), 1);
  EXPECT_EQ(NDSPRIMER_WindStrength(&none), 1);
  EXPECT_EQ(Text(none), "-");
  EXPECT_EQ(none.m_ResultID, Team(1));
}

TEST_F(TurnLogicFieldsTest, TheWindIsTenTimesTheScaledWindTruncatedWithItsFullText) {
  const struct {
    float fWind;
    int32_t iValue;
    const char* pszText;
  } kCases[] = {{-0.35f, -3, "-3.500000"}, {0.95f, 9, "9.500000"}, {0.0f, 0, "0.000000"}, {1.0f, 10, "10.000000"}};
  for (const auto& c : kCases) {
    m_pTurn->SetWind(c.fWind);
    cNDS_Query query;
    EXPECT_EQ(NDSPRIMER_WindStrength(&query), 1);
    EXPECT_EQ(query.m_Value, c.iValue) << c.fWind;
    EXPECT_EQ(Text(query), c.pszText) << c.fWind;
  }
}

TEST_F(TurnLogicFieldsTest, TheRoundClockAndTheMedalTimesPickTheMedalTheRoundTimeEarns) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->m_GoldTime = 30.0f;
  pCache->m_SilverTime = 60.0f;
  struct Case {
    float fRoundTime;
    const char* pszRound;
    uint16_t uIcon;
    const char* pszNext;
    const char* pszNextToken;
  };
  const Case kCases[] = {
      {0.0f, "00:00.00", kTextureFirstMedal, "00:30.00", ""},
      {30.0f, "00:30.00", kTextureFirstMedal, "00:30.00", ""},
      {30.5f, "00:30.50", kTextureSecondMedal, "01:00.00", ""},
      {60.0f, "01:00.00", kTextureSecondMedal, "01:00.00", ""},
      {65.5f, "01:05.50", kTextureNoMedal, " ", "FE.BronzeMedal.Pass"},
  };
  for (const Case& c : kCases) {
    m_pRound->SetRoundTime(c.fRoundTime);
    cNDS_Query round, icon, next;
    EXPECT_EQ(NDSPRIMER_RoundTime(&round), 1);
    EXPECT_EQ(Text(round), c.pszRound) << c.fRoundTime;
    EXPECT_EQ(NDSPRIMER_MissionMedalIcon(&icon), 1);
    EXPECT_EQ(icon.m_TextureID, XID(cNDS_Query::kTextureType, c.uIcon)) << c.fRoundTime;
    EXPECT_EQ(NDSPRIMER_NextMedalTime(&next), 1);
    EXPECT_EQ(Text(next), c.pszNext) << c.fRoundTime;
    EXPECT_EQ(Token(next), c.pszNextToken) << c.fRoundTime;
    // The medal's time is shown as it stands; the pass token is translated.
    EXPECT_EQ(next.m_bTokenResolved, *c.pszNextToken == '\0') << c.fRoundTime;
  }
  cNDS_Query first, second, end;
  EXPECT_EQ(NDSPRIMER_FirstMedalTime(&first), 1);
  EXPECT_EQ(NDSPRIMER_SecondMedalTime(&second), 1);
  EXPECT_EQ(NDSPRIMER_MissionEndMessage(&end), 1);
  EXPECT_EQ(Text(first), "00:30.00");
  EXPECT_EQ(Text(second), "01:00.00");
  EXPECT_EQ(Token(end), "FE.TrainingFailed.Title");
  // Without round statistics the round counts as no time at all.
  m_pRound = nullptr;
  cNDS_Query icon;
  EXPECT_EQ(NDSPRIMER_MissionMedalIcon(&icon), 1);
  EXPECT_EQ(icon.m_TextureID, XID(cNDS_Query::kTextureType, kTextureFirstMedal));
}

TEST_F(TurnLogicFieldsTest, TheFinishingPositionIsTheAlliancesRankOrADashInADrawAndBlankInAMission) {
  m_pRound->SetAllianceRanking(0, 1);
  m_pRound->SetAllianceRanking(1, 0);
  EndRound(1);
  cNDS_Query second, first;
  second.m_ContextID = Team(1);
  first.m_ContextID = Team(2);
  EXPECT_EQ(NDSPRIMER_TeamFinishPosition(&second), 1);
  EXPECT_EQ(NDSPRIMER_TeamFinishPosition(&first), 1);
  EXPECT_EQ(Text(second), "2.");
  EXPECT_EQ(Text(first), "1.");
  EXPECT_EQ(ColourText(second), "a255 r225 g106 b97");
  // A drawn round: a dash for every team, still in its colour.
  m_pRound->SetWinningAlliance(-1);
  for (uint16_t uTeam = 1; uTeam <= 3; ++uTeam) {
    cNDS_Query query;
    query.m_ContextID = Team(uTeam);
    EXPECT_EQ(NDSPRIMER_TeamFinishPosition(&query), 1);
    EXPECT_EQ(Text(query), "-") << uTeam;
    EXPECT_EQ(static_cast<uint32_t>(query.m_ColourCode) & 0xFFu, 255u) << uTeam;
  }
  // A team past the match's teams is reported and shows the blank.
  cNDS_Query past;
  past.m_ContextID = Team(4);
  EXPECT_EQ(NDSPRIMER_TeamFinishPosition(&past), 1);
  EXPECT_EQ(Text(past), " ");
  EXPECT_EQ(past.m_ColourCode, -1);
  EXPECT_EQ(ReportsOf("0"), 1);
  // A mission keeps the blank.
  MatchSpec::Kill();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetType(kMatchType_Campaign);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  cNDS_Query mission;
  mission.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_TeamFinishPosition(&mission), 1);
  EXPECT_EQ(Text(mission), " ");
}

TEST_F(TurnLogicFieldsTest, TheColourPanelTakesTheCurrentTeamsColourAndReportsAMissingTexture) {
  ForgetColourPanelTexture();
  m_pTurn->SetCurrentTeamIndex(2);
  cNDS_Query query;
  EXPECT_EQ(NDSPRIMER_CurrentTeamColourPanel(&query), 1);
  EXPECT_EQ(ColourText(query), "a255 r109 g192 b38");
  EXPECT_EQ(query.m_TextureID, XID(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex));
  EXPECT_TRUE(m_Asserts.HasExpression("teamColourResourceID.IsValid() == true"));
  // The stubs serve nothing.
  EXPECT_EQ(NDSPRIMER_TurnLogicField63(&query), 0);
  EXPECT_EQ(NDSPRIMER_TurnLogicField65(&query), 0);
  EXPECT_EQ(NDSInterface_unserved_field::NDSPRIMER_UnservedField5F(&query), 0);
  // Every primer answers a null query with 0.
  for (auto pfn : {&NDSPRIMER_TurnTimeSeconds, &NDSPRIMER_RoundTime, &NDSPRIMER_WindStrength,
                   &NDSPRIMER_HotSeatCountdown, &NDSPRIMER_TeamFinishPosition, &NDSPRIMER_MissionMedalIcon,
                   &NDSPRIMER_NextMedalTime, &NDSPRIMER_CurrentMissionTitle, &NDSPRIMER_CurrentTeamColourPanel,
                   &NDSPRIMER_ThemeStartObject})
    EXPECT_EQ(pfn(nullptr), 0);
}

}  // namespace
