// A running match for the in-match data fields: three teams in three
// alliances with names, colours and two creatures each, turn and round
// statistics, a round ender and the UI data cache; and a query helper.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace ingame_fields_test {

inline constexpr const char* kTeamNames[] = {"Reds", "Blues", "Greens"};

class InGameFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenMatch(3);
    m_pTurn = new BaseTurnStats;
    m_pRound = new BaseRoundStats;
    NUI_Cache::Create();
    // The UI data's textures the fields name, so that each shows as itself.
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->DestroyAllResources();
    pResources->Reset();
    ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
    for (uint16_t uIndex : {73, 74, 75, 98, 141, 178, 181, 184})
      ASSERT_NE(pResources->CreateResource(cRM_System::kTypeTexture, uIndex), nullptr);
  }
  void TearDown() override {
    cRM_System::GetInstance()->DestroyAllResources();
    NUI_Cache::Destroy();
    m_pEnder = nullptr;
    m_pRound = nullptr;
    m_pTurn = nullptr;
    MatchSpec::Kill();
  }
  // A match of n teams, each its own alliance, colour index t and two
  // creatures.
  static void OpenMatch(uint32_t uTeams) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(uTeams);
    MatchSpec::SetNumAlliances(uTeams);
    for (uint32_t t = 0; t < uTeams; ++t) {
      MatchSpec::SetTeamZarnCount(t, 2);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
      MatchSpec::SetTeamColourIndex(t, t);
      MatchSpec::SetTeamTitle(t, false, kTeamNames[t % 3]);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
  }
  // The round has ended; with iWinner -1 it is drawn.
  void EndRound(int32_t iWinner) {
    m_pEnder = new BaseRoundEnder;
    m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    m_pRound->SetWinningAlliance(iWinner);
  }
  static XID Team(uint16_t uIndexPlus1) { return XID(ES_Types::GAME_TEAM, uIndexPlus1); }
  // The query's colour as the item reads it: alpha, red, green, blue.
  static std::string ColourText(const cNDS_Query& query) {
    const uint32_t c = static_cast<uint32_t>(query.m_ColourCode);
    char acText[32];
    std::snprintf(acText, sizeof(acText), "a%u r%u g%u b%u", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu,
                  (c >> 24) & 0xFFu);
    return acText;
  }
  static std::string Text(const cNDS_Query& query) {
    return query.m_DisplayText.c_str() ? query.m_DisplayText.c_str() : "";
  }
  static std::string Token(const cNDS_Query& query) {
    return query.m_TitleToken.c_str() ? query.m_TitleToken.c_str() : "";
  }

  // How many reports had exactly this expression.
  int ReportsOf(const char* pszExpression) const {
    int n = 0;
    for (const QebAssertRecord& r : m_Asserts.Records()) n += r.strExpression == pszExpression ? 1 : 0;
    return n;
  }

  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pTurn;
  QebPtr<BaseRoundStats> m_pRound;
  QebPtr<BaseRoundEnder> m_pEnder;
};

}  // namespace ingame_fields_test
