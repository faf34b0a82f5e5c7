// The matchmaking search screen's fields over the set-up's matchmaking
// status: which slots the player list shows before and after the matching
// is complete, what a slot in use but not yet found shows, the exclusive
// player-count switches, and the texts of a status or request that names no
// count, no scheme or a negative time.
#include "game/uicallbacks/nds_matchmaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/CNUI_GameTypeManagement.h"
#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace NDSInterface_matchmaking;

// Drives the matchmaking primers by writing the set-up's match status and quick-match request
// directly, then reading what each primer leaves in a query. Each test starts from a newly created
// NetSetup, and several rely on its status and request naming nothing at first. Status slots count
// from 0 while the ids given to the primers count from 1, so Seat(0, ...) is read back through
// Entry(1).
class NdsMatchmakingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CNUI_GameTypeManagement::GetInstance(), nullptr);
    NetSetup::Create();
  }
  void TearDown() override {
    NetSetup::Destroy();
    CNUI_GameTypeManagement::Destroy();
  }
  static NetSetup& Net() { return *NetSetup::GetInstance(); }
  // A reference into the set-up's own state, so a write shows in the next primer call. It must not
  // be used once NetSetup is destroyed.
  static NetSetup::MatchStatus& Status() { return Net().EditLobbyState(); }
  static void Seat(uint32_t i, bool bInUse, bool bFound, const char* pszName, uint64_t uCode) {
    NetSetup::MatchStatusPlayer& entry = Status().Players[i];
    entry.SlotInUse = bInUse ? 1 : 0;
    entry.PlayerFound = bFound ? 1 : 0;
    entry.PlayerName = pszName;
    entry.ConfabCode = uCode;
  }
  // Runs the list primer on a store of its own and returns the listed ids' indices, which are slot
  // numbers plus one. The primer answers 1 here, not the number of players. The checks are EXPECTs
  // because a fatal ASSERT cannot be used in a function that returns a value.
  static std::vector<uint16_t> Listed() {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    EXPECT_EQ(NDSPRIMER_MatchmakingPlayerList(&query), 1);
    std::vector<uint16_t> indices;
    if (cVUZ_Filter* pList = store.GetIDList())
      for (int32_t i = 0; i < pList->GetCount(); ++i) {
        EXPECT_EQ(pList->GetAt(i).GetType(), GAME_MATCHMAKING_PLAYER);
        indices.push_back(pList->GetAt(i).GetIndex());
      }
    return indices;
  }
  static XID Entry(uint16_t uIndex) { return XID(GAME_MATCHMAKING_PLAYER, uIndex); }
  // Being a fixture member, it exists before SetUp runs and until after TearDown.
  QebAssertCapture m_Asserts;
};

TEST_F(NdsMatchmakingTest, TheListShowsEverySlotInUseUntilTheMatchingIsCompleteAndThenOnlyTheFoundPlayers) {
  Seat(0, true, true, "Me", 0x10);
  Seat(1, true, false, "", 0);
  Seat(2, false, true, "Gone", 0x30);  // found but no longer in use: never listed
  Seat(3, true, true, "Rival", 0x40);
  Status().MatchingComplete = 0;
  // Slots 0, 1 and 3 are in use. The indices keep the slot numbers and do not close up over the
  // gap, so Rival is 4 and not 3.
  EXPECT_EQ(Listed(), (std::vector<uint16_t>{1, 2, 4}));
  Status().MatchingComplete = 1;
  // Slot 1 drops out because it was not found, and slot 2 still fails the in-use test.
  EXPECT_EQ(Listed(), (std::vector<uint16_t>{1, 4}));
}

TEST_F(NdsMatchmakingTest, ASlotNotYetFoundShowsSearchingWithTheDefaultPictureAndAFoundOneItsShortenedName) {
  // The default picture is a resource of the front end's.
  cRM_System* pResources = cRM_System::GetInstance();
  // The resource system is shared by the whole process, so it is emptied before being set up here
  // and again once the picture checks are done.
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  cRM_Resource* pDefault = pResources->CreateResource(cRM_System::kTypeTexture, 436);
  ASSERT_NE(pDefault, nullptr);
  // The slot has a name although its player is not found, which shows that the name field goes by
  // the found flag and not by whether a name is present.
  Seat(0, true, false, "Hidden", 0x10);
  Seat(1, true, true, "AVeryLongPlayerNameIndeed", 0x20);
  Seat(2, true, true, "%s%n%s", 0x30);

  cNDS_Query searching;
  searching.m_ContextID = Entry(1);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerName(&searching), 1);
  EXPECT_STREQ(searching.m_DisplayText.c_str(), GuiTextLib::GetText("Gui.Common.Searching").c_str());
  EXPECT_TRUE(searching.m_bDisplayTextLiteral);
  EXPECT_STREQ(searching.m_TitleToken.c_str(), "");
  cNDS_Query picture;
  picture.m_ContextID = Entry(1);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerAvatar(&picture), 1);
  EXPECT_EQ(picture.m_TextureID, XID(cNDS_Query::kTextureType, 436));

  cNDS_Query found;
  found.m_ContextID = Entry(2);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerName(&found), 1);
  // The 25 characters are cut to the first 16 and three dots are added.
  EXPECT_STREQ(found.m_DisplayText.c_str(), "AVeryLongPlayerN...");
  // Another player's name is shown as it stands, never as a format.
  cNDS_Query format;
  format.m_ContextID = Entry(3);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerName(&format), 1);
  EXPECT_STREQ(format.m_DisplayText.c_str(), "%s%n%s");
  // A found player whose picture has not come (none is asked for without
  // a platform) shows the default too.
  cNDS_Query pending;
  pending.m_ContextID = Entry(2);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerAvatar(&pending), 1);
  EXPECT_EQ(pending.m_TextureID, XID(cNDS_Query::kTextureType, 436));
  pResources->DestroyAllResources();
  pResources->Reset();

  // Contexts of another type, or index 0, answer 1 untouched; an entry
  // past the six does not resolve.
  for (const XID context : {XID(ES_Types::GAME_TEAM, 1), Entry(0)}) {
    cNDS_Query other;
    other.m_ContextID = context;
    EXPECT_EQ(NDSPRIMER_MatchmakingPlayerName(&other), 1);
    EXPECT_STREQ(other.m_DisplayText.c_str(), "-");
  }
  // Index 7 would be slot 6, the first one past the end. Unlike index 0 it answers 0.
  cNDS_Query beyond;
  beyond.m_ContextID = Entry(7);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerName(&beyond), 0);
}

TEST_F(NdsMatchmakingTest, ThePlayerCountSwitchesAreExclusiveAndLeaveTheOtherRequestBytesAlone) {
  uint8_t* pRequest = Net().EditQuickMatchRequest();
  // The first three bytes are the player-count switches and start at 0. The rest are set to 1 so
  // that a stray write of 0 to them would show.
  for (uint32_t i = 0; i < NetSetup::kQuickMatchRequestSize; ++i) pRequest[i] = i >= 3 ? 1 : 0;
  struct Row {
    int (*pfn)(cNDS_Query*);
    // The byte that belongs to the switch: 0 for two players, 1 for four, 2 for six.
    uint32_t uOwn;
  } const kRows[] = {{&NDSPRIMER_QuickMatchFourPlayers, 1},
                     {&NDSPRIMER_QuickMatchTwoPlayers, 0},
                     {&NDSPRIMER_QuickMatchSixPlayers, 2}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.uOwn);
    // Without the user's action each only reports its own byte.
    cNDS_Query read;
    read.m_ContextID = XID(13002, 1);
    EXPECT_EQ(row.pfn(&read), 1);
    EXPECT_EQ(read.m_Value, 0);
    EXPECT_EQ(read.m_ResultID, read.m_ContextID);
    cNDS_Query press;
    press.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(row.pfn(&press), 1);
    EXPECT_EQ(press.m_Value, 1);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pRequest[i], i == row.uOwn ? 1 : 0) << i;
    for (uint32_t i = 3; i < NetSetup::kQuickMatchRequestSize; ++i) EXPECT_EQ(pRequest[i], 1) << i;
    // Puts the switch back, so the next row also starts with all three off and its read finds 0.
    pRequest[row.uOwn] = 0;
  }
}

TEST_F(NdsMatchmakingTest, TheCountSchemeAndTimeFieldsSayWhenTheStatusOrRequestNamesNothing) {
  cNDS_Query count;
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerCount(&count), 1);
  EXPECT_STREQ(count.m_DisplayText.c_str(), "NO PLAYERS SELECTED");
  EXPECT_EQ(count.m_Value, 0);
  // With both counts flagged, the field shows the larger one, 4.
  Status().NumPlayers2 = 1;
  Status().NumPlayers4 = 1;
  cNDS_Query four;
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerCount(&four), 1);
  EXPECT_STREQ(four.m_TitleToken.c_str(), "FE.Multiplayer.4Players");
  EXPECT_EQ(four.m_Value, 4);

  cNDS_Query none;
  EXPECT_EQ(NDSPRIMER_MatchmakingScheme(&none), 1);
  EXPECT_STREQ(none.m_DisplayText.c_str(), "no scheme set");
  // The title still names the beginner scheme while the text says that none is set.
  EXPECT_STREQ(none.m_TitleToken.c_str(), "Scheme.Deathmatch.Beginner");
  // With request bytes 8 and 9 both at 1, the field names the intermediate scheme instead.
  Net().EditQuickMatchRequest()[9] = 1;
  Net().EditQuickMatchRequest()[8] = 1;
  cNDS_Query intermediate;
  EXPECT_EQ(NDSPRIMER_MatchmakingScheme(&intermediate), 1);
  EXPECT_STREQ(intermediate.m_TitleToken.c_str(), "FE.Scheme.Intermediate");

  struct Row {
    float fTime;
    int32_t iValue;
    const char* pszText;
  } const kRows[] = {{-1.0f, -1, " "}, {-0.5f, 0, "0"}, {42.9f, 42, "42"}, {-7.0f, -7, " "}, {3.0e10f, -1, " "}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.fTime);
    Status().Time = row.fTime;
    cNDS_Query time;
    EXPECT_EQ(NDSPRIMER_MatchmakingTime(&time), 1);
    EXPECT_EQ(time.m_Value, row.iValue);
    EXPECT_STREQ(time.m_DisplayText.c_str(), row.pszText);
  }
}

TEST_F(NdsMatchmakingTest, AFoundPlayersTeamIsItsLobbySlotAndEveryFieldAnswersZeroWithoutTheSetUp) {
  Net().SetSlot(0, 0x10, true);
  Net().SetSlot(1, 0x20, false);
  Net().SetNumOccupiedSlots(2);
  // The player sits in status slot 0 but has the code of lobby slot 1. The team comes from the
  // matching code, so it is team 2 (slot 1 plus one) and not team 1.
  Seat(0, true, true, "Me", 0x20);
  Seat(1, true, false, "", 0);
  cNDS_Query team;
  team.m_ContextID = Entry(1);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerTeam(&team), 1);
  EXPECT_EQ(team.m_ResultID, XID(ES_Types::GAME_TEAM, 2));
  EXPECT_EQ(team.m_Value, 1);
  cNDS_Query searching;
  searching.m_ContextID = Entry(2);
  EXPECT_EQ(NDSPRIMER_MatchmakingPlayerTeam(&searching), 1);
  // A player not yet found has no team, so the result stays the entry's own id.
  EXPECT_EQ(searching.m_ResultID, Entry(2));
  EXPECT_EQ(searching.m_Value, 0);

  // TearDown calls Destroy again after this, so a second call has to be harmless. Net and Status
  // must not be used from here on.
  NetSetup::Destroy();
  // Walking the primer table covers every field in it. The store and context are filled in, so the
  // missing set-up is what makes the first call answer 0.
  for (const NDS_PrimerRow& row : NDSInterface_matchmaking::kPrimers) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    query.m_ContextID = Entry(1);
    EXPECT_EQ(row.pfn(&query), 0) << row.uIndex;
    EXPECT_EQ(row.pfn(nullptr), 0) << row.uIndex;
  }
}

}  // namespace
