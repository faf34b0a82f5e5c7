// The monitors against their owners' change flags: every monitor answers 0
// with its owner's flag down, and with it up as its kind says: an
// acknowledged pair answers 1 on every call until the owner's next update,
// a take-flag once, a level as long as it holds. The pad monitor, the
// lobby slot contexts and the equipment monitor's order have cases of
// their own.
#include <gtest/gtest.h>

#include <functional>

#include "common/eventsystem/ES_EntityManager.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/UICallbacks_ALL_MONITOR.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/uicallbacks/FrontEndServicesSupport.h"
#include "tests/game/uicallbacks/UICBSceneTestSupport.h"

namespace {

using namespace UICBInterface_ALL_MONITOR;

// The table's lambdas are handed the fixture itself, so a row can raise a flag on any owner it
// holds. The owners stay public for that reason: the lambdas sit inside one test body, but their
// signatures sit in a struct outside the class.
class MonitorTest : public uicbtest::SceneTest, public uicbtest::FrontEndServices {
 protected:
  // The scene and the services come up before the two owners made here, and TearDown takes them
  // down in the opposite order.
  void SetUp() override {
    SceneTest::SetUp();
    StartServices();
    // A monitor receives a context and an item but no owner, so the object has to exist before the
    // call for its flag to be found. Holding it in the fixture keeps it alive, and assigning null
    // is how a test takes the owner away.
    m_pTeams = new TeamLogic;
    m_pGenerator = new RandomLandscapeGenerator;
    // This flag is static and outlives the fixture. It is lowered at both ends, so a test that
    // raises it cannot turn up as a change in the next one.
    UserMan::SetControlSchemeChanged(false);
  }
  void TearDown() override {
    UserMan::SetControlSchemeChanged(false);
    m_pGenerator = nullptr;
    m_pTeams = nullptr;
    StopServices();
    SceneTest::TearDown();
  }

 public:
  // The owners, reached by the table's rows (the services' too).
  QebPtr<TeamLogic> m_pTeams;
  QebPtr<RandomLandscapeGenerator> m_pGenerator;
};

// How a raised flag answers: every call until the owner's update, on the
// first call only, or for as long as it is raised.
enum class Kind { kAcknowledged, kTake, kLevel };

// An empty raise marks a row that has no flag to lift and is checked by a single call. ownerUpdate
// is called for kAcknowledged rows and must be set there, since calling an empty std::function
// throws; take rows leave it null just as levels do.
struct MonitorRow {
  const char* pszName;
  cVI2_CBMonitorFn pfn;
  XID context;
  Kind eKind;
  std::function<void(MonitorTest&)> raise;
  std::function<void(MonitorTest&)> ownerUpdate;  // null for a level
};

TEST_F(MonitorTest, EveryMonitorAnswersItsOwnersFlag) {
  const XID none;
  // Both contexts count from one. Slot context 2 answers for the flag raised with
  // MarkSlotChanged(1), and equipment id 6 for the one raised with SetEquipNew(1, 5).
  const XID slot2(13017, 2);
  const XID equip5(ES_Types::GAME_EQUIP, 6);
  // The rows run in order on one fixture, and a level row leaves its flag up. A new row that reads
  // a level raised earlier would fail its flag-down check, so it has to stand before that level's
  // row. The two match list rows share one mark, which works because the first ends with the
  // owner's update.
  const MonitorRow rows[] = {
      {"PlayerControl", &UICallback_PlayerControlMonitor, none, Kind::kLevel,
       [](MonitorTest& t) { t.m_pTurn->SetPlayerInControl(true); }, nullptr},
      {"LobbySlot (slot 1)", &UICallback_LobbySlotMonitor, slot2, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pNetSetup->MarkSlotChanged(1); },
       [](MonitorTest& t) { t.m_pNetSetup->LogicalUpdate(0.0f); }},
      {"LobbySlot (ready-up)", &UICallback_LobbySlotMonitor, none, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pNetSetup->MarkReadyChanged(); },
       [](MonitorTest& t) { t.m_pNetSetup->LogicalUpdate(0.0f); }},
      {"LobbyOptions", &UICallback_LobbyOptionsMonitor, none, Kind::kLevel,
       [](MonitorTest& t) { t.m_pNetSetup->MarkLobbyOptionsChanged(); }, nullptr},
      {"LobbyList", &UICallback_LobbyListMonitor, none, Kind::kTake,
       [](MonitorTest& t) { t.m_pNetSetup->MarkLobbyListChanged(); }, nullptr},
      {"LobbyData", &UICallback_LobbyDataMonitor, none, Kind::kTake,
       [](MonitorTest& t) { t.m_pNetSetup->MarkLobbyDataChanged(); }, nullptr},
      {"News", &UICallback_NewsMonitor, none, Kind::kAcknowledged,
       [](MonitorTest& t) {
         // Storing a list is itself the change here; no separate mark is made.
         t.m_pNews->SetArticles({{1, "a"}});
       },
       [](MonitorTest& t) { t.m_pNews->LogicalUpdate(0.0f); }},
      {"Equipment", &UICallback_EquipmentMonitor, equip5, Kind::kTake,
       [](MonitorTest& t) { t.m_pTeams->SetEquipNew(1, 5); }, nullptr},
      {"LandscapeGenerator", &UICallback_LandscapeGeneratorMonitor, none, Kind::kLevel, nullptr, nullptr},
      {"MatchListA", &UICallback_MatchListMonitorA, none, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pNetSetup->MarkMatchListChanged(); },
       [](MonitorTest& t) { t.m_pNetSetup->LogicalUpdate(0.0f); }},
      {"MatchListB", &UICallback_MatchListMonitorB, none, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pNetSetup->MarkMatchListChanged(); },
       [](MonitorTest& t) { t.m_pNetSetup->LogicalUpdate(0.0f); }},
      {"TurnStats", &UICallback_TurnStatsMonitor, none, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pTurn->MarkChange1(); },
       [](MonitorTest& t) { t.m_pTurn->LogicUpdate(0.0f); }},
      {"LobbyPlayers", &UICallback_LobbyPlayersMonitor, none, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pNetSetup->MarkLobbyPlayersChanged(); },
       [](MonitorTest& t) { t.m_pNetSetup->LogicalUpdate(0.0f); }},
      {"Rank", &UICallback_RankMonitor, none, Kind::kAcknowledged,
       [](MonitorTest& t) {
         // The raise is both calls together. The flag-down check runs before either, so the row
         // does not show what the mark alone would answer.
         t.m_pRank->SetState(NetRank::kState_Ready);
         t.m_pRank->MarkRankChanged();
       },
       [](MonitorTest& t) { t.m_pRank->LogicalUpdate(0.0f); }},
      {"Profile", &UICallback_ProfileMonitor, none, Kind::kTake,
       [](MonitorTest& t) {
         // The mark sits on the profile and not on its manager, so a current profile has to be
         // installed before there is anything to mark.
         t.m_pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(7, 7));
         t.m_pProfiles->GetCurrentProfile()->MarkChanged();
       },
       nullptr},
      {"NuiCache", &UICallback_NuiCacheMonitor, none, Kind::kTake,
       [](MonitorTest&) { NUI_Cache::GetInstance()->RequestRefresh(); }, nullptr},
      {"LobbySlotOrLayout (slot 1)", &UICallback_LobbySlotOrLayoutMonitor, slot2, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pNetSetup->MarkSlotChanged(1); },
       [](MonitorTest& t) { t.m_pNetSetup->LogicalUpdate(0.0f); }},
      {"LobbySlotOrLayout (layout)", &UICallback_LobbySlotOrLayoutMonitor, none, Kind::kLevel,
       [](MonitorTest&) { UserMan::SetControlSchemeChanged(true); }, nullptr},
      {"Chat", &UICallback_ChatMonitor, none, Kind::kAcknowledged,
       [](MonitorTest& t) { t.m_pChat->MarkNewMessage(); },
       [](MonitorTest& t) { t.m_pChat->LogicalUpdate(0.0f); }},
  };
  // The equipment row raises team 1's flag, and the monitor looks at the current team's, so the
  // turn must stand on team 1 before the loop starts.
  m_pTurn->SetCurrentTeamIndex(1);
  for (const MonitorRow& row : rows) {
    SCOPED_TRACE(row.pszName);
    cVI2_2DP* pItem = Caller();
    // A std::function built from nullptr tests false. Such a row skips the flag-down check and the
    // switch, so its eKind is not read.
    if (!row.raise) {
      // The generator with no generation waiting: a refresh on every call.
      EXPECT_EQ(row.pfn(row.context, pItem), 1);
      continue;
    }
    // This 0 ties the later 1 to the raise, and also shows that earlier rows left nothing behind
    // for this monitor.
    EXPECT_EQ(row.pfn(row.context, pItem), 0) << "flag down";
    row.raise(*this);
    switch (row.eKind) {
      case Kind::kAcknowledged:
        EXPECT_EQ(row.pfn(row.context, pItem), 1);
        EXPECT_EQ(row.pfn(row.context, pItem), 1) << "twice before the owner's update";
        // The update gets a time step of 0, so the flag must fall because it was answered, not
        // because time has passed. The whole sequence is 0, raise, 1, 1, update, 0.
        row.ownerUpdate(*this);
        EXPECT_EQ(row.pfn(row.context, pItem), 0) << "after the owner's update";
        break;
      case Kind::kTake:
        // Reading is what lowers the flag: 0, raise, 1, 0, with no update in between.
        EXPECT_EQ(row.pfn(row.context, pItem), 1);
        EXPECT_EQ(row.pfn(row.context, pItem), 0) << "taken";
        break;
      case Kind::kLevel:
        EXPECT_EQ(row.pfn(row.context, pItem), 1);
        EXPECT_EQ(row.pfn(row.context, pItem), 1);
        break;
    }
  }
  // Without their owners every monitor answers 0; monitor 6 refreshes on
  // every call and monitor 4 never does.
  NetSetup::Destroy();
  m_pNetSetup = nullptr;
  m_pNews = nullptr;
  m_pRank = nullptr;
  m_pChat = nullptr;
  m_pProfiles = nullptr;
  m_pTurn = nullptr;
  m_pTeams = nullptr;
  m_pGenerator = nullptr;
  // The cache is a singleton with no pointer in the fixture, so it is destroyed by call for the
  // loop below and created again at the end of the test.
  NUI_Cache::Destroy();
  // Dropping owners cannot lower this static flag, which the layout row left raised; without this
  // line that row would still answer 1.
  UserMan::SetControlSchemeChanged(false);
  // Levels raised above go away with their owners. The generator's row, which answered 1 with its
  // owner present, must now answer 0 as well.
  for (const MonitorRow& row : rows) {
    EXPECT_EQ(row.pfn(row.context, Caller()), 0) << row.pszName << " without its owner";
  }
  EXPECT_EQ(UICallback_Monitor06(none, Caller()), cVI2_CBRegistry::VI2CB_UNIMPLEMENTED);
  EXPECT_EQ(UICallback_NeverChanged04(none, Caller()), 0);
  NUI_Cache::Create();
}

TEST_F(MonitorTest, TheLobbySlotMonitorTakesSlotsOneToSixAndNoContextFollowsTheReadyUp) {
  // With every slot marked, the 0 for context 7 has to come from the context being out of range
  // and not from a flag that is down. Context 6 is the last one accepted and stands for slot index
  // 5.
  for (uint32_t uSlot = 0; uSlot < NetSetup::kMaxSlots; ++uSlot) m_pNetSetup->MarkSlotChanged(uSlot);
  EXPECT_EQ(UICallback_LobbySlotMonitor(XID(13017, 7), Caller()), 0);
  EXPECT_EQ(UICallback_LobbySlotMonitor(XID(13017, 6), Caller()), 1);
  // A slot's change is not the ready-up's.
  EXPECT_EQ(UICallback_LobbySlotMonitor(XID(), Caller()), 0);
  // The same empty context that has just answered 0 now answers 1, so the ready-up mark alone made
  // the difference.
  m_pNetSetup->MarkReadyChanged();
  EXPECT_EQ(UICallback_LobbySlotMonitor(XID(), Caller()), 1);
}

TEST_F(MonitorTest, TheEquipmentMonitorReportsTheTurnChangesFirstThenTheUITeamsNewEquipment) {
  const XID equip5(ES_Types::GAME_EQUIP, 6);
  m_pTurn->SetCurrentTeamIndex(2);
  m_pTeams->SetEquipNew(2, 5);
  // Team 1 is not the current team. Its flag is there to show that the monitor neither takes it
  // nor answers for it.
  m_pTeams->SetEquipNew(1, 5);
  // Three sources are up at once, and each call stops at the first it finds. The first call does
  // not reach the second change flag, so the update that follows lowers the first and leaves the
  // second for the next call. The team's flag is taken on the third call, after two updates.
  m_pTurn->MarkChange1();
  m_pTurn->MarkChange2();
  EXPECT_EQ(UICallback_EquipmentMonitor(equip5, Caller()), 1);
  EXPECT_TRUE(m_pTeams->IsEquipNew(2, 5)) << "the first change flag answers before the team's flag";
  m_pTurn->LogicUpdate(0.0f);
  EXPECT_EQ(UICallback_EquipmentMonitor(equip5, Caller()), 1);
  EXPECT_TRUE(m_pTeams->IsEquipNew(2, 5)) << "then the second";
  m_pTurn->LogicUpdate(0.0f);
  EXPECT_EQ(UICallback_EquipmentMonitor(equip5, Caller()), 1);
  EXPECT_FALSE(m_pTeams->IsEquipNew(2, 5)) << "then the current team's, for equipment index - 1";
  EXPECT_TRUE(m_pTeams->IsEquipNew(1, 5));
  // Team 1's flag is still up at this point, so the 0 shows that another team's new equipment does
  // not count.
  EXPECT_EQ(UICallback_EquipmentMonitor(equip5, Caller()), 0);
  // Not an equipment id: nothing is looked at.
  EXPECT_EQ(UICallback_EquipmentMonitor(XID(ES_Types::GAME_TEAM, 6), Caller()), 0);
}

TEST_F(MonitorTest, ThePadMonitorStoresEachVisitedPadAndStopsAtTheFirstChange) {
  // A restart gives the test a registry without pads, whatever the fixture had set up.
  InputSystem::Shutdown();
  InputSystem::Initialise();
  NUI_Cache* pCache = Cache();
  EXPECT_EQ(UICallback_PadConnectionMonitor(XID(), Caller()), 0) << "no pads";
  for (bool bConnected : pCache->m_bPadConnected) EXPECT_FALSE(bConnected);
  // The count is read after the first call, so the lookup made for the fresh registry is already
  // in it.
  const uint32_t uLookups = PadSourceLookups();
  EXPECT_EQ(UICallback_PadConnectionMonitor(XID(), Caller()), 0);
  EXPECT_EQ(PadSourceLookups(), uLookups) << "the names are not looked up again while the registry stands";

  // Pads 3 and 5 are both connected before the next call, so one pass meets two changes and has to
  // choose where to stop.
  QebPtr<InputSource> pPad3 = new InputSource("GamePad3", InputSystem::FindDevice("GamePad"));
  QebPtr<InputSource> pPad5 = new InputSource("GamePad5", InputSystem::FindDevice("GamePad"));
  pPad3->SetState(InputSource::kState_Connected);
  pPad5->SetState(InputSource::kState_Connected);
  ASSERT_EQ(InputSystem::AddSource(pPad3.Get()), 0);
  ASSERT_EQ(InputSystem::AddSource(pPad5.Get()), 0);
  EXPECT_EQ(UICallback_PadConnectionMonitor(XID(), Caller()), 1);
  EXPECT_EQ(PadSourceLookups(), uLookups + 1) << "a changed registry is looked up again";
  EXPECT_TRUE(pCache->m_bPadConnected[3]);
  EXPECT_FALSE(pCache->m_bPadConnected[5]) << "the loop stopped at pad 3";
  // Pad 3 now matches its stored value, so the loop gets past it and reports pad 5. Two changes
  // therefore take two calls, and the third answers 0.
  EXPECT_EQ(UICallback_PadConnectionMonitor(XID(), Caller()), 1);
  EXPECT_TRUE(pCache->m_bPadConnected[5]);
  EXPECT_EQ(UICallback_PadConnectionMonitor(XID(), Caller()), 0);
  // A state change on a registered source leaves the registry as it was: the monitor sees the
  // disconnection without another lookup.
  pPad3->SetState(InputSource::kState_NotConnected);
  EXPECT_EQ(UICallback_PadConnectionMonitor(XID(), Caller()), 1);
  EXPECT_FALSE(pCache->m_bPadConnected[3]);
  EXPECT_EQ(PadSourceLookups(), uLookups + 1);
  InputSystem::Shutdown();
}

}  // namespace
