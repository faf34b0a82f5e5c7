// The in-match creature fields: per creature its name, health, position and
// pending damage as plain numbers and texts, and the placeholders of a
// context that names no creature.
#include "game/uicallbacks/nds_in_game_zarn.h"

#include <gtest/gtest.h>

#include <string>

#include "InGameFieldsTestSupport.h"
#include "common/eventsystem/ES_System.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "game/creatures/Zarn.h"
#include "game/frontend/CNUI_GameTypeManagement.h"

namespace {

using namespace NDSInterface_in_game_zarn;
using ingame_fields_test::InGameFieldsTest;

// Checks the in-match creature primers against a small locked match of one team with two
// creatures, plus a third creature outside any team. The fixture fills in and locks the match,
// then registers the creatures with the entity manager under GAME_ZARN ids. The test puts such an
// id in a query's context, calls a primer and compares the answer, text and numbers it leaves in
// the query.
class InGameZarnFieldsTest : public InGameFieldsTest {
 protected:
  void SetUp() override {
    InGameFieldsTest::SetUp();
    MatchSpec::Kill();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(1);
    MatchSpec::SetTeamZarnCount(0, 2);
    // Titles go by team and unit: unit 0 of team 0 is Spud, and unit 1 has the empty title that
    // the name field shows as a single space.
    MatchSpec::SetZarnTitle(0, 0, false, "Spud");
    MatchSpec::SetZarnTitle(0, 1, false, "");
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    // Creature 1 stands at (12.75, -3.5) with 80 health and 15 damage to
    // take; creature 2 has an empty name; creature 3 belongs to no team.
    m_pNamed = Make(0, 0, 0, 12.75f, -3.5f);
    m_pNamed->SetHealth(80);
    m_pNamed->AddPendingDamage(10, 0);
    m_pNamed->AddPendingDamage(5, 1);
    m_pEmpty = Make(1, 0, 1, -0.5f, 7.25f);
    // Without the SetUp call that Make does, this creature is given no team or unit. Its id still
    // resolves, so the name field answers 1, but with the text !!!INVALID!!!.
    m_pNoTeam = new Zarn;
    m_pNoTeam->Initialize();
    Register(2, m_pNoTeam.Get());
  }
  void TearDown() override {
    // The manager was given raw pointers, so the ids go before the members below let go of the
    // creatures.
    for (uint16_t i = 1; i <= 3; ++i)
      ES_System::GetInstance()->GetEntityManager().UnregisterEntity(XID(ES_Types::GAME_ZARN, i));
    m_pNamed = m_pEmpty = m_pNoTeam = nullptr;
    CNUI_GameTypeManagement::Destroy();
    InGameFieldsTest::TearDown();
  }
  QebPtr<Zarn> Make(int32_t iIndex, int32_t iTeam, int32_t iUnit, float x, float y) {
    QebPtr<Zarn> p = new Zarn;
    p->Initialize();
    p->SetUp(iIndex, iTeam, iUnit, x, y);
    p->SetMaxHealth(100);
    p->SetHealth(100);
    p->SetLegacyPositionXY(x, y);
    Register(iIndex, p.Get());
    return p;
  }
  // Ids are one higher than the zero-based index, because index 0 names no creature: index 1 is
  // found under id 2.
  static void Register(int32_t iIndex, Zarn* pZarn) {
    ES_System::GetInstance()->GetEntityManager().RegisterEntity(
        XID(ES_Types::GAME_ZARN, static_cast<uint16_t>(iIndex + 1)), pZarn);
  }
  QebPtr<Zarn> m_pNamed, m_pEmpty, m_pNoTeam;
};

TEST_F(InGameZarnFieldsTest, EachFieldReadsTheCreatureOrGivesItsPlaceholder) {
  const XID named(ES_Types::GAME_ZARN, 1), empty(ES_Types::GAME_ZARN, 2), noTeam(ES_Types::GAME_ZARN, 3);
  // Three ways to name no creature: an index nobody registered, index 0, and index 1 under another
  // type.
  const XID unknown(ES_Types::GAME_ZARN, 9), zero(ES_Types::GAME_ZARN, 0), team(ES_Types::GAME_TEAM, 1);
  struct Case {
    int (*pfn)(cNDS_Query*);
    XID context;
    int iResult;
    const char* pszText;
    int32_t iValue;
    int32_t iSecond;
  };
  const Case kCases[] = {
      {&NDSPRIMER_MatchZarnName, named, 1, "Spud", 0, 0},
      {&NDSPRIMER_MatchZarnName, empty, 1, " ", 0, 0},
      {&NDSPRIMER_MatchZarnName, noTeam, 1, "!!!INVALID!!!", 0, 0},
      {&NDSPRIMER_MatchZarnHealth, named, 1, "80", 80, 0},
      {&NDSPRIMER_MatchZarnPosition, named, 1, "12.750000, -3.500000", 12, -3},
      // Truncated toward zero, not down.
      {&NDSPRIMER_MatchZarnPosition, empty, 1, "-0.500000, 7.250000", 0, 7},
      {&NDSPRIMER_MatchZarnPendingDamage, named, 1, "15", 15, 0},
      {&NDSPRIMER_MatchZarnPendingDamage, empty, 1, "0", 0, 0},
      // Nothing answers: the placeholders.
      {&NDSPRIMER_MatchZarnName, unknown, 0, "0", 0, 0},
      {&NDSPRIMER_MatchZarnHealth, zero, 0, "-1", 0, 0},
      {&NDSPRIMER_MatchZarnPosition, team, 0, "0, 0", 0, 0},
      {&NDSPRIMER_MatchZarnPendingDamage, team, 0, "-1", 0, 0},
      {&NDSPRIMER_ZarnField4C, named, 0, "-", 0, 0},
  };
  for (const Case& c : kCases) {
    cNDS_Query query;
    query.m_ContextID = c.context;
    EXPECT_EQ(c.pfn(&query), c.iResult) << c.pszText;
    EXPECT_EQ(Text(query), c.pszText);
    EXPECT_EQ(query.m_Value, c.iValue) << c.pszText;
    EXPECT_EQ(query.m_Value2, c.iSecond) << c.pszText;
    // ZarnField4C answers 0 even for a creature that exists. The other fields hand back the
    // context and mark their text literal even when they give a placeholder.
    if (c.pfn != &NDSPRIMER_ZarnField4C) {
      EXPECT_EQ(query.m_ResultID, c.context) << c.pszText;
      EXPECT_TRUE(query.m_bDisplayTextLiteral) << c.pszText;
    }
  }
  // The list needs a store, and a match with creatures.
  cNDS_Store store;
  cNDS_Query list;
  EXPECT_EQ(NDSPRIMER_MatchZarnList(&list), 0);
  list.m_pStore = &store;
  // A store alone is not enough: three creatures are registered with the entity manager, yet the
  // list stays empty.
  EXPECT_EQ(NDSPRIMER_MatchZarnList(&list), 0);
  EXPECT_EQ(store.GetCount(), 0);
  for (auto pfn : {&NDSPRIMER_MatchZarnList, &NDSPRIMER_MatchZarnName, &NDSPRIMER_MatchZarnHealth,
                   &NDSPRIMER_MatchZarnPosition, &NDSPRIMER_MatchZarnPendingDamage})
    EXPECT_EQ(pfn(nullptr), 0);
}

}  // namespace
