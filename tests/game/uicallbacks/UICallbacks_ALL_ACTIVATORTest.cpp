// The activators, one table per group: each row arranges the game state
// for a "yes" and for a "no" (arrange returns the id handed over and may
// set the caller's own context), and every activator answers its probe (a
// null caller) with 0. The edge cases the groups name have rows of their
// own; the activators that wait for a service that is not built answer as
// without it, and the stubs answer VI2CB_UNIMPLEMENTED.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/RawInputTranslator.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/uicallbacks/FrontEndServicesSupport.h"
#include "tests/game/uicallbacks/UICBSceneTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace UICBInterface_ALL_ACTIVATOR;

// The values below are the first part of an XID, the kind of thing meant. The second part is an
// index that counts from 1 in these tests: XID(kGamerId, 2) stands for lobby slot 1, and an index
// of 0 makes the id invalid, as the first row of the first table shows.
constexpr uint16_t kGamerId = 13017;
constexpr uint16_t kRival = 13041;
constexpr uint16_t kActivatorRewardTypeContext = 13038;
constexpr uint16_t kActivatorRewardContext = 13037;
constexpr uint16_t kNewsArticle = 13039;
constexpr uint16_t kDialog = 13024;

// Gives the activators what they read besides their two arguments: a scene with one menu as the
// caller, the front-end services, round statistics and an open match of three teams. The inherited
// pointers to the services are what the rows use to arrange state.
class ActivatorTest : public uicbtest::SceneTest, public uicbtest::FrontEndServices {
 protected:
  // The scene base comes first and the menu last, since Item needs the scene. Round statistics and
  // match are made once the services run, and TearDown takes these down in roughly the reverse
  // order.
  void SetUp() override {
    SceneTest::SetUp();
    StartServices();
    m_pRound = new BaseRoundStats;
    OpenMatch(3);
    m_pMenu = Item("MNU_Test", nullptr, VI2UI_TYPE_MENU);
  }
  // The dismantle flag and the last device kind are globals that outlive the fixture. The rows
  // leave them at their "yes" values (true and 3), so without these resets they would carry over
  // into later tests.
  void TearDown() override {
    g_bDismantleSelected = false;
    RawInputTranslator::SetLastDeviceKind(0);
    // The round statistics are released while the services still run, before StopServices.
    m_pRound = nullptr;
    StopServices();
    MatchSpec::Kill();
    SceneTest::TearDown();
  }
  // Each team gets one creature and an alliance of its own: team t is the only member of alliance
  // t. With uTeams = 3 the valid team indices are 0 to 2, which the rows name by the ids GAME_TEAM
  // 1 to 3.
  static void OpenMatch(uint32_t uTeams) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(uTeams);
    MatchSpec::SetNumAlliances(uTeams);
    for (uint32_t t = 0; t < uTeams; ++t) {
      MatchSpec::SetTeamZarnCount(t, 1);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
    }
  }

 public:
  // Public, like the members below, because RunTable is a free function and the rows' lambdas work
  // through an ActivatorTest reference. A TEST_F body belongs to a derived class, which may not
  // use protected members through a reference to its base.
  void SetContext(XID id) { m_pMenu->SetNDSGlobalContext(id.ToU32()); }

  // The activators get only an id and a menu, so the statistics they judge have to exist for the
  // whole test. The fixture holds them here, and the rows change them in place.
  QebPtr<BaseRoundStats> m_pRound;
  cVI2_2DP* m_pMenu = nullptr;
};

// One activator with the way to bring about both of its answers. The arrange function must set
// everything that differs between "yes" and "no", because nothing is reset between the two calls
// or between rows.
struct ActivatorRow {
  const char* pszName;
  cVI2_CBActivatorFn pfn;
  // Arranges "yes" (true) or "no" (false); returns the id handed over.
  std::function<XID(ActivatorTest&, bool)> arrange;
};

// Runs each row as probe, "no", then "yes". State is not reset in between, so a row starts from
// the "yes" of the row before it; some rows rely on that, and reordering or inserting rows can
// change what they test.
void RunTable(ActivatorTest& test, const ActivatorRow* pRows, size_t uCount) {
  for (size_t i = 0; i < uCount; ++i) {
    const ActivatorRow& row = pRows[i];
    SCOPED_TRACE(row.pszName);
    // The probe runs before the row arranges anything, on whatever the previous row left, so the 0
    // has to come from the null caller and not from a prepared "no".
    EXPECT_EQ(row.pfn(XID(), nullptr), 0) << "the probe";
    const XID no = row.arrange(test, false);
    EXPECT_EQ(row.pfn(no, test.m_pMenu), 0) << "no";
    // Arranged second, so a row whose "yes" cannot be undone, such as leaving a session, still
    // gets its "no" first.
    const XID yes = row.arrange(test, true);
    EXPECT_EQ(row.pfn(yes, test.m_pMenu), 1) << "yes";
  }
}

TEST_F(ActivatorTest, MatchResultsMissionsAndLobby) {
  const ActivatorRow rows[] = {
      {"1 HasValidId", &UICallback_HasValidId,
       [](ActivatorTest&, bool b) { return b ? XID(5, 1) : XID(5, 0); }},
      {"2 IsLeadingTeam", &UICallback_IsLeadingTeam,
       [](ActivatorTest& t, bool b) {
         // Team healths of 80, 50 and 20: id index 1 is team 0 with the highest health and answers
         // 1, while index 2 is team 1 with 50 and answers 0.
         t.m_pRound->SetTeamHealth(0, 80);
         t.m_pRound->SetTeamHealth(1, 50);
         t.m_pRound->SetTeamHealth(2, 20);
         return XID(ES_Types::GAME_TEAM, b ? 1 : 2);
       }},
      {"2 IsLeadingTeam (a tie at the top)", &UICallback_IsLeadingTeam,
       [](ActivatorTest& t, bool b) {
         t.m_pRound->SetTeamHealth(0, 80);
         // At 80 to 80 team 0 shares the top and does not count as leading; at 80 to 50 it leads
         // alone. Team 2 still has the 20 set by the row above.
         t.m_pRound->SetTeamHealth(1, b ? 50 : 80);
         return XID(ES_Types::GAME_TEAM, 1);
       }},
      {"2 IsLeadingTeam (a highest of 0)", &UICallback_IsLeadingTeam,
       [](ActivatorTest& t, bool b) {
         // With every team at 0 there is no leader, even though team 2 equals the highest value. A
         // single point of health for team 2 (id index 3) makes it the leader.
         for (int32_t i = 0; i < 3; ++i) t.m_pRound->SetTeamHealth(i, 0);
         if (b) t.m_pRound->SetTeamHealth(2, 1);
         return XID(ES_Types::GAME_TEAM, 3);
       }},
      {"3 IsHotSeatTime", &UICallback_IsHotSeatTime,
       [](ActivatorTest& t, bool b) {
         t.m_pTurn->SetInHotSeatTime(b);
         return XID();
       }},
      {"4 IsLanguage0", &UICallback_IsLanguage0,
       [](ActivatorTest&, bool b) {
         GameOptions::SetUint("GameLanguage", b ? 0 : 4);
         return XID();
       }},
      {"5 IsLanguage4", &UICallback_IsLanguage4,
       [](ActivatorTest&, bool b) {
         GameOptions::SetUint("GameLanguage", b ? 4 : 0);
         return XID();
       }},
      {"6 TeamNotRanked3", &UICallback_TeamNotRanked3,
       [](ActivatorTest& t, bool b) {
         // The ranking is stored under the zero-based team 1, while the id handed over names the
         // same team as index 2.
         t.m_pRound->SetTeamRanking(1, b ? 1 : 3);
         return XID(ES_Types::GAME_TEAM, 2);
       }},
      {"12 IsMatchType2", &UICallback_IsMatchType2,
       [](ActivatorTest&, bool b) {
         MatchSpec::SetType(static_cast<eMatchType>(b ? 2 : 1));
         return XID();
       }},
      {"13 IsMatchType1", &UICallback_IsMatchType1,
       [](ActivatorTest&, bool b) {
         MatchSpec::SetType(static_cast<eMatchType>(b ? 1 : 2));
         return XID();
       }},
      {"14 IsMatchType3Or4", &UICallback_IsMatchType3Or4,
       [](ActivatorTest&, bool b) {
         MatchSpec::SetType(b ? kMatchType_Bonus : kMatchType_Normal);
         return XID();
       }},
      {"15 IsMissionFailed", &UICallback_IsMissionFailed,
       [](ActivatorTest&, bool b) {
         NUI_Cache::GetInstance()->SetMissionFailed(b);
         return XID();
       }},
      {"16 BeatGoldTime", &UICallback_BeatGoldTime,
       [](ActivatorTest& t, bool b) {
         // The row before ends with the mission marked as failed, and a failed mission beats no
         // time, so the mark is taken away before the times are compared.
         NUI_Cache::GetInstance()->SetMissionFailed(false);
         NUI_Cache::GetInstance()->m_GoldTime = 30.0f;
         // The comparison is strict: 29 seconds beat a gold time of 30, exactly 30 do not.
         t.m_pRound->SetRoundTime(b ? 29.0f : 30.0f);
         return XID();
       }},
      {"16 BeatGoldTime (a failed mission)", &UICallback_BeatGoldTime,
       [](ActivatorTest& t, bool b) {
         // Uses the gold time of 30 left by the row above. One second would beat it easily, so the
         // failed mission alone accounts for the "no".
         NUI_Cache::GetInstance()->SetMissionFailed(!b);
         t.m_pRound->SetRoundTime(1.0f);
         return XID();
       }},
      {"17 BeatSilverTime (a failed mission)", &UICallback_BeatSilverTime,
       [](ActivatorTest& t, bool b) {
         // Only the failure mark changes between the two answers. The row sets no silver time
         // itself, so its "yes" needs the value already in the cache to be one that 1 second
         // beats.
         NUI_Cache::GetInstance()->SetMissionFailed(!b);
         t.m_pRound->SetRoundTime(1.0f);
         return XID();
       }},
      {"18 BeatBronzeTime (a failed mission)", &UICallback_BeatBronzeTime,
       [](ActivatorTest& t, bool b) {
         NUI_Cache::GetInstance()->SetMissionFailed(!b);
         t.m_pRound->SetRoundTime(1.0f);
         return XID();
       }},
      {"22 LobbySlotFlag", &UICallback_LobbySlotFlag,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->SetNumOccupiedSlots(2);
         t.m_pNetSetup->SetSlot(1, 77, b);
         // The empty id returned below makes the activator take the slot from the caller's
         // context: index 2, so slot 1, the second of the two occupied slots.
         t.SetContext(XID(kGamerId, 2));
         return XID();
       }},
      {"22 LobbySlotFlag (beyond the occupied slots)", &UICallback_LobbySlotFlag,
       [](ActivatorTest& t, bool b) {
         // Slot 2 is flagged in both cases and only the occupied count moves. With 2 occupied,
         // slot 2 lies just past the end and its flag is ignored; with 3 it is the last one in
         // use.
         t.m_pNetSetup->SetSlot(2, 77, true);
         t.m_pNetSetup->SetNumOccupiedSlots(b ? 3 : 2);
         t.SetContext(XID(kGamerId, 3));
         return XID();
       }},
      {"30 NetBusy", &UICallback_NetBusy,
       [](ActivatorTest& t, bool b) {
         // Leaving the session is what makes the service busy. Nothing ends that again here, and
         // the rows after this one do not depend on the lobby service.
         if (b) t.m_pNetSetup->LeaveSession();
         return XID();
       }},
      {"35 NuiFlag35", &UICallback_NuiFlag35,
       [](ActivatorTest&, bool b) {
         NUI_Cache::GetInstance()->m_bActivatorFlag = b ? 1 : 0;
         return XID();
       }},
      {"37 IsMatchType0", &UICallback_IsMatchType0,
       [](ActivatorTest&, bool b) {
         MatchSpec::SetType(static_cast<eMatchType>(b ? 0 : 2));
         return XID();
       }},
      {"38 HasValidContext", &UICallback_HasValidContext,
       [](ActivatorTest& t, bool b) {
         // The id handed over is valid in both cases, so the answer can only come from the
         // caller's own context.
         t.SetContext(b ? XID(7, 1) : XID(7, 0));
         return XID(7, 1);
       }},
  };
  RunTable(*this, rows, std::size(rows));
  // "?UnlockLevels" true: no mission is locked, whatever the mission.
  GameOptions::SetBool("UnlockLevels", true);
  for (uint16_t uMission = 0; uMission < 4; ++uMission) {
    // The context keeps its last value after the loop, index 3, and the check that follows the
    // option's reset uses it: the same mission is locked once the option is off.
    SetContext(XID(13004, uMission));
    EXPECT_EQ(UICallback_IsMissionLocked(XID(), m_pMenu), 0) << uMission;
  }
  GameOptions::SetBool("UnlockLevels", false);
  EXPECT_EQ(UICallback_IsMissionLocked(XID(), m_pMenu), 1);
  // Only dialog slots 0 and 1 are looked at: context index 3 answers 0.
  SetContext(XID(kDialog, 3));
  EXPECT_EQ(UICallback_DialogHasText1(XID(), m_pMenu), 0);
  // Stub.
  EXPECT_EQ(UICallback_Activator11(XID(), m_pMenu), cVI2_CBRegistry::VI2CB_UNIMPLEMENTED);
}

TEST_F(ActivatorTest, CraftingRewardsNewsAndOnlineState) {
  const ActivatorRow rows[] = {
      {"48 IsDismantleFocused", &UICallback_IsDismantleFocused,
       [](ActivatorTest&, bool b) {
         g_bDismantleSelected = b;
         return XID();
       }},
      {"49 RankComparisonIs1", &UICallback_RankComparisonIs1,
       [](ActivatorTest& t, bool b) {
         // The thresholds fall from level to level. In the "yes" case 150 and 100 both lie from
         // 100 up to below 200, the same step of the table; in the "no" case the second value is
         // 0, which only the last step covers.
         const uint32_t thresholds[NetRank::kNumLevels] = {900, 800, 700, 600, 500, 400, 300, 200, 100, 0};
         NetRank::SetThresholds(thresholds);
         NetRank::SetPoints(150, b ? 100 : 0);
         t.m_pRank->SetState(NetRank::kState_Ready);
         return XID();
       }},
      {"50 LobbySlotFlag2", &UICallback_LobbySlotFlag2,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->SetNumOccupiedSlots(1);
         t.m_pNetSetup->SetLobbySlotFlag2(0, b);
         return XID(kGamerId, 1);
       }},
      {"51 MatchesInputPlatform \"[PC]\"", &UICallback_MatchesInputPlatform,
       [](ActivatorTest& t, bool b) {
         // The tag in the name is matched without regard to case: "[Pc]" is found as "[PC]". A
         // name with no tag gives the "no".
         t.m_pMenu->SetName(b ? "MNU_Keys[Pc]" : "MNU_Keys");
         return XID();
       }},
      {"51 MatchesInputPlatform \"[xbox]\"", &UICallback_MatchesInputPlatform,
       [](ActivatorTest& t, bool b) {
         t.m_pMenu->SetName("MNU_Pad[XBOX]");
         // The tag stays in the name both times; the kind of the last input device decides, 3
         // matching the tag and 2 not.
         RawInputTranslator::SetLastDeviceKind(b ? 3 : 2);
         return XID();
       }},
      {"54 IsVoiceActive (a slot's mute)", &UICallback_IsVoiceActive,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->SetNumOccupiedSlots(2);
         // A muted slot is the "yes" here. Slot 1 is reached through the caller's context, index
         // 2.
         t.m_pNetSetup->SetSlotVoiceMuted(1, b);
         t.SetContext(XID(kGamerId, 2));
         return XID();
       }},
      {"56 IsPrivateLobby", &UICallback_IsPrivateLobby,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->SetPrivate(b);
         return XID(3, 1);
       }},
      {"57 NewsKind1", &UICallback_NewsKind1,
       [](ActivatorTest& t, bool b) {
         // Index 2 picks the second article. The first has kind 2 in both cases, so an activator
         // that looked at the wrong entry would never answer 1.
         t.m_pNews->SetArticles({{2, "two"}, {b ? 1 : 3, "one"}});
         return XID(kNewsArticle, 2);
       }},
      {"61 NewsKind5", &UICallback_NewsKind5,
       [](ActivatorTest& t, bool b) {
         t.m_pNews->SetArticles({{b ? 5 : 4, "five"}});
         return XID(kNewsArticle, 1);
       }},
      {"64 IsOthersTurn (an AI team's turn, offline)", &UICallback_IsOthersTurn,
       [](ActivatorTest& t, bool b) {
         // A non-empty AI character name makes team 1 an AI team, and an empty one a human team.
         // Team 1 is the current team in both cases, so only the name decides.
         MatchSpec::SetTeamAICharacter(1, XString(b ? "Hard" : ""));
         t.m_pTurn->SetCurrentTeamIndex(1);
         return XID();
       }},
      {"70 FirstStatisticOver100", &UICallback_FirstStatisticOver100,
       [](ActivatorTest& t, bool b) {
         // "Over 100" excludes 100 itself. The other statistic stays 0, so reading the wrong one
         // of the pair would fail the "yes".
         t.m_pProfiles->SetStatistics(b ? 101 : 100, 0);
         return XID();
       }},
      {"71 SecondStatisticOver100", &UICallback_SecondStatisticOver100,
       [](ActivatorTest& t, bool b) {
         t.m_pProfiles->SetStatistics(0, b ? 101 : 100);
         return XID();
       }},
  };
  RunTable(*this, rows, std::size(rows));
  // A rival index past the session's rival list answers 1.
  SetContext(XID(kRival, 9));
  EXPECT_EQ(UICallback_IsVoiceActive(XID(), m_pMenu), 1);
  // Creature placement: another's turn in every kind of match.
  m_pTurn->SetInPlacement(true);
  for (eMatchType eType : {kMatchType_Normal, kMatchType_Campaign, kMatchType_Bonus}) {
    MatchSpec::SetType(eType);
    EXPECT_EQ(UICallback_IsOthersTurn(XID(), m_pMenu), 1) << eType;
  }
  // Reward-type index 10 lies past the nine categories; an unknown reward
  // counts as seen and as outside categories 1, 2 and 4.
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  // pRewards is only held and not read, so that a rewards manager exists while these calls run.
  EXPECT_EQ(UICallback_IsRewardOrTypeSeen(XID(kActivatorRewardTypeContext, 10), m_pMenu), 0);
  EXPECT_EQ(UICallback_IsRewardOrTypeSeen(XID(kActivatorRewardContext, 40), m_pMenu), 1);
  // The same unknown reward as above, this time through the caller's context with an empty id.
  SetContext(XID(kActivatorRewardContext, 40));
  EXPECT_EQ(UICallback_RewardNotInCategory124(XID(), m_pMenu), 1);
  // Stubs.
  EXPECT_EQ(UICallback_Activator63(XID(), m_pMenu), cVI2_CBRegistry::VI2CB_UNIMPLEMENTED);
  EXPECT_EQ(UICallback_Activator68(XID(), m_pMenu), cVI2_CBRegistry::VI2CB_UNIMPLEMENTED);
  EXPECT_EQ(UICallback_Activator69(XID(), m_pMenu), cVI2_CBRegistry::VI2CB_UNIMPLEMENTED);
}

TEST_F(ActivatorTest, LobbySlotsQuickMatchProfileAndSettings) {
  const ActivatorRow rows[] = {
      {"74 LobbySlotNotFlagged", &UICallback_LobbySlotNotFlagged,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->SetNumOccupiedSlots(1);
         // The flag is set to the opposite of the wanted answer, since this activator reports a
         // slot whose flag is off.
         t.m_pNetSetup->SetSlot(0, 5, !b);
         return XID(kGamerId, 1);
       }},
      {"77 ProfileBusy", &UICallback_ProfileBusy,
       [](ActivatorTest& t, bool b) {
         // Each call puts in a new profile, so no busy mark is carried from the "no" to the "yes".
         t.m_pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(9, 9));
         t.m_pProfiles->GetCurrentProfile()->SetBusy(b);
         t.m_pProfiles->SetBusy(!b);  // the record's flag wins over the manager's
         return XID();
       }},
      {"80 LobbySlotEntryFlag", &UICallback_LobbySlotEntryFlag,
       [](ActivatorTest& t, bool b) {
         // Players counts from 0 and the id from 1, so index 6 means entry 5.
         t.m_pNetSetup->EditLobbyState().Players[5].PlayerFound = b ? 1 : 0;
         return XID(3, 6);
       }},
      {"88 IsListedEquipment", &UICallback_IsListedEquipment,
       [](ActivatorTest&, bool b) { return XID(ES_Types::GAME_EQUIP, b ? 100 : 36); }},
      {"91 DemoEvent1", &UICallback_DemoEvent1,
       [](ActivatorTest&, bool b) {
         GameOptions::SetUint("DemoEvent", b ? 1 : 2);
         return XID();
       }},
      {"93 DemoEvent3", &UICallback_DemoEvent3,
       [](ActivatorTest&, bool b) {
         GameOptions::SetUint("DemoEvent", b ? 3 : 0);
         return XID();
       }},
      {"94 SearchFlagSet", &UICallback_SearchFlagSet,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->EditLobbyState().ShowCancelButton = b ? 1 : 0;
         return XID();
       }},
      {"97 IsNetworkGame", &UICallback_IsNetworkGame,
       [](ActivatorTest&, bool b) {
         MatchSpec::SetIsNetworkGame(b);
         return XID();
       }},
      {"98 NuiValue98", &UICallback_NuiValue98,
       [](ActivatorTest&, bool b) {
         NUI_Cache::GetInstance()->m_uPartialMatch = b ? 1 : 0;
         return XID();
       }},
      {"99 SearchStateIs2", &UICallback_SearchStateIs2,
       [](ActivatorTest& t, bool b) {
         t.m_pNetSetup->SetSearchState(b ? 2 : 1);
         return XID();
       }},
      {"101 HasOption55", &UICallback_HasOption55,
       [](ActivatorTest& t, bool b) {
         // Both choices stay the same in the two cases; only the last argument moves, from 0 to 1.
         t.m_pNetSetup->SetOption(1, 55, {{"a", 0}, {"b", 9}}, b ? 1 : 0);
         return XID();
       }},
      {"102 ChatFlag", &UICallback_ChatFlag,
       [](ActivatorTest& t, bool b) {
         if (b)
           t.m_pChat->MarkNewMessage();
         else
           t.m_pChat->ClearNewMessage2();
         return XID();
       }},
      {"103 IsVideoSettingsChanged (the changed flag)", &UICallback_IsVideoSettingsChanged,
       [](ActivatorTest&, bool b) {
         NUI_Cache::GetInstance()->m_bDisplayChanged = b;
         return XID();
       }},
  };
  RunTable(*this, rows, std::size(rows));
  // Equipment 35 and 126 are never listed; the five listed ids are.
  for (uint16_t uEquip : {35, 126, 98, 100})
    EXPECT_EQ(UICallback_IsListedEquipment(XID(ES_Types::GAME_EQUIP, uEquip + 1), m_pMenu), 0) << uEquip;
  // The id index is the equipment number plus one, so 99 is handed over as 100. Checking its
  // neighbours 98 and 100 above makes a slip by one show up as a wrong answer.
  for (uint16_t uEquip : {99, 104, 108, 112, 113})
    EXPECT_EQ(UICallback_IsListedEquipment(XID(ES_Types::GAME_EQUIP, uEquip + 1), m_pMenu), 1) << uEquip;
  // Without a session option list 1 is selected.
  m_pNetSetup->SetCurrentOptionList(0);
  // Called for its side effect, so the result is ignored. The list was set to 0 first, so the 1
  // read afterwards must come from this call.
  UICallback_HasOption55(XID(), m_pMenu);
  EXPECT_EQ(m_pNetSetup->GetCurrentOptionList(), 1u);
  // No render manager: the v-sync test cannot be made.
  NUI_Cache::GetInstance()->m_bDisplayChanged = false;
  // The last row of the table left the changed flag true, which alone would answer 1. With it
  // cleared, only the v-sync option could, and that needs the render manager.
  NUI_Cache::GetInstance()->GetOptions().m_bVSync = true;
  EXPECT_EQ(UICallback_IsVideoSettingsChanged(XID(), m_pMenu), 0);
  // No valid sibling of the primary user: the welcome dialog is needed.
  EXPECT_EQ(UICallback_NeedsWelcomeDialog(XID(), m_pMenu), 1);
  // After flow question 39: bytes 0 and 4 of the quick-match request.
  cVI2_RFlowQuestion question;
  // Unlike the table rows, which arrange state by hand, this lets the real flow callback fill in
  // the request, so the checks below cover how question and activators agree.
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_SetupQuickMatchSearchA(nullptr, &question), 1);
  const std::pair<cVI2_CBActivatorFn, int> bytes[] = {
      {&UICallback_QuickMatchByte0, 1}, {&UICallback_QuickMatchByte4, 1}, {&UICallback_QuickMatchByte1, 0},
      {&UICallback_QuickMatchByte2, 0}, {&UICallback_QuickMatchByte8, 0}, {&UICallback_QuickMatchByte9, 0}};
  for (const auto& [pfn, iWant] : bytes) EXPECT_EQ(pfn(XID(), m_pMenu), iWant);
  EXPECT_EQ(m_pNetSetup->GetWantedPlayerCount(), 2u);
  EXPECT_EQ(m_pNetSetup->GetSearchMode(), 3u);
  // Activator 101 without the lobby set-up: reported, answers 0.
  NetSetup::Destroy();
  // Cleared so that nothing later in the test or in TearDown goes through the destroyed set-up.
  m_pNetSetup = nullptr;
  // Drops earlier reports, so the count of 1 below belongs to this single call.
  m_Asserts.Clear();
  EXPECT_EQ(UICallback_HasOption55(XID(), m_pMenu), 0);
  // An assertion that stops the test, because the next line reads record 0 and must not do so when
  // the list is empty.
  ASSERT_EQ(m_Asserts.Count(), 1u);
  EXPECT_EQ(m_Asserts.Records()[0].strExpression, "pNetSetup != NULL");
  // The report was expected, so it is removed before the fixture is torn down.
  m_Asserts.Clear();
  // Never active.
  EXPECT_EQ(UICallback_AlwaysInactive78(XID(1, 1), m_pMenu), 0);
  // Both the id and the caller are valid here, so the 0 is not merely the answer to a probe.
  EXPECT_EQ(UICallback_AlwaysInactive100(XID(1, 1), m_pMenu), 0);
}

}  // namespace
