// The local lobby's option, scheme, theme and per-player fields over the
// authored schemes and value maps: the quick options' shapes and their
// write-back into the current scheme, the scheme display rule, the team
// colours and AI level pictures of the per-player lists, the theme list,
// the session guard and the fields that ignore it.
#include "LobbyFieldsTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/app/GameState.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/uicallbacks/NDS_LobbyOptions.h"
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "game/uicallbacks/nds_offline_lobby.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"
#include "tests/support/ThemeGroups.h"

#include <chrono>
#include <functional>
#include <thread>

namespace offline_lobby_test {

namespace lobby = NDSInterface_offline_lobby;
using NDS_LobbyOptions::kContextLobbyOption;
using NDS_LobbyOptions::kContextScheme;

constexpr uint16_t kUser = lobby::kContextOfflineLobbyUser;

XID Entry(uint32_t k) { return XID(kContextLobbyOption, static_cast<uint16_t>(k)); }

class OfflineLobbyFieldsTest : public uicbtest::LobbyFieldsTest {
 protected:
  // Seats n computer players.
  void Seat(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(Call(&lobby::NDSPRIMER_OfflineAddComputerPlayer, XID(), true), 1);
  }
  Row MakeRow(uint32_t uSlot) { return LobbyFieldsTest::MakeRow(kUser, uSlot); }
  // The textures the level fields name (the arrows' and the five levels'),
  // in a resource system made afresh.
  static void MakeLevelTextures() {
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->DestroyAllResources();
    pResources->Reset();
    ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
    for (uint16_t uIndex : {141, 307, 308, 309, 310, 311, 312})
      ASSERT_NE(pResources->CreateResource(cRM_System::kTypeTexture, uIndex), nullptr);
  }
};

TEST_F(OfflineLobbyFieldsTest, TheQuickOptionsShowSelectAndWriteTheirRuleIntoTheScheme) {
  struct Case {
    const char* pszWhat;
    int (*pfn)(cNDS_Query*);
    uint32_t uOption;
    uint64_t (*pfnRule)();
  };
  const Case kCases[] = {
      {"turn time", &lobby::NDSPRIMER_OfflineTurnTime, lobby::kOptionTurnTime,
       [] { return uint64_t{SchemeMan::GetCurrentScheme().GetTurnTime()}; }},
      {"round time", &lobby::NDSPRIMER_OfflineRoundTime, lobby::kOptionRoundTime,
       [] { return uint64_t{SchemeMan::GetCurrentScheme().GetRoundTimer()}; }},
      {"rounds", &lobby::NDSPRIMER_OfflineNumRounds, lobby::kOptionNumRounds,
       [] { return uint64_t{SchemeMan::GetCurrentScheme().GetNumberOfRounds()}; }},
      {"creature health", &lobby::NDSPRIMER_OfflineZarnHealth, lobby::kOptionZarnHealth,
       [] { return uint64_t{SchemeMan::GetCurrentScheme().GetZarnHealth()}; }},
      {"teleport-in", &lobby::NDSPRIMER_OfflineTeleportIn, lobby::kOptionTeleportIn,
       [] { return uint64_t{SchemeMan::GetCurrentScheme().GetTeleportIn()}; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    Net().SetCurrentOptionList(1);
    Net().SelectOption(NDS_LobbyOptions::kOptionSchemeModified, 0);
    const uint32_t n = Net().GetOptionCount(c.uOption);
    ASSERT_GE(n, 2u) << "the option is built from its value map";
    // The entry the scheme has is the selected one.
    EXPECT_EQ(Net().GetSelectedOptionValue(c.uOption), c.pfnRule());
    const uint32_t k = Net().GetSelectedOptionIndex(c.uOption) == 0 ? 2 : 1;  // another entry, 1-based
    cNDS_Query query;
    Prepare(query, Entry(k), true);
    Net().SetCurrentOptionList(0);
    EXPECT_EQ(c.pfn(&query), 1);
    EXPECT_EQ(Net().GetCurrentOptionList(), 1u);
    EXPECT_EQ(Net().GetSelectedOptionIndex(c.uOption), static_cast<int32_t>(k - 1));
    EXPECT_EQ(c.pfnRule(), Net().GetOptionValue(c.uOption, k - 1)) << "the mapped value is in the scheme";
    EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), 1);
    EXPECT_EQ(query.m_ResultID, Entry(k));
    const std::string strEntry = Net().GetOptionText(c.uOption, k - 1).c_str();
    const bool bKeyOnly = c.uOption == lobby::kOptionTeleportIn;
    EXPECT_EQ(query.m_TitleToken.c_str() ? query.m_TitleToken.c_str() : "",
              bKeyOnly || c.uOption == lobby::kOptionRoundTime || c.uOption == lobby::kOptionZarnHealth ? strEntry
                                                                                                      : std::string());
    if (!bKeyOnly) {
      EXPECT_EQ(query.m_DisplayText.c_str(), strEntry);
    }
    // Without an entry: the selected entry's text and id.
    cNDS_Query shown;
    Prepare(shown, XID(), false);
    EXPECT_EQ(c.pfn(&shown), 1);
    EXPECT_EQ(shown.m_ResultID, Entry(k));
  }
}

TEST_F(OfflineLobbyFieldsTest, RoundTimeChoiceMarksTheSchemeModifiedButTheListLeavesTheSchemeAlone) {
  const std::string strName = Text(&lobby::NDSPRIMER_OfflineSchemeName);
  EXPECT_EQ(strName.front(), '[') << "a built-in scheme in brackets: " << strName;
  const uint8_t uBefore = SchemeMan::GetCurrentScheme().GetRoundTimer();
  cNDS_Store store;
  cNDS_Query list;
  Prepare(list, Entry(3), true);
  list.m_pStore = &store;
  EXPECT_EQ(lobby::NDSPRIMER_OfflineRoundTimeList(&list), static_cast<int>(Net().GetOptionCount(11)));
  EXPECT_EQ(Net().GetSelectedOptionIndex(11), 2);
  EXPECT_EQ(store.GetCurrentIndex(), 2);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetRoundTimer(), uBefore);
  EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), 0);
  Net().SelectOption(11, 0);
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflineRoundTime, Entry(3), true), 1);
  EXPECT_EQ(Net().GetSelectedOptionIndex(11), 2);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetRoundTimer(), Net().GetOptionValue(11, 2));
  const std::string strModified = Text(&lobby::NDSPRIMER_OfflineSchemeName);
  ASSERT_GE(strModified.size(), 2u);
  EXPECT_EQ(strModified.substr(strModified.size() - 2), " *");
  EXPECT_NE(strModified.front(), '[') << "the modified scheme loses its brackets";
}

TEST_F(OfflineLobbyFieldsTest, AnArrowButtonStepsTheOptionWithinItsEntries) {
  cVI2_2DP* pUp = Item("BTN_TurnTimeUp");
  cVI2_2DP* pDown = Item("BTN_TurnTimeDown");
  const int32_t iLast = static_cast<int32_t>(Net().GetOptionCount(10)) - 1;
  Net().SelectOption(10, static_cast<uint32_t>(iLast));
  Call(&lobby::NDSPRIMER_OfflineTurnTime, XID(), true, pUp);
  EXPECT_EQ(Net().GetSelectedOptionIndex(10), iLast) << "clamped at the last entry";
  EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), 0) << "nothing changed";
  Call(&lobby::NDSPRIMER_OfflineTurnTime, XID(), true, pDown);
  EXPECT_EQ(Net().GetSelectedOptionIndex(10), iLast - 1);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), Net().GetOptionValue(10, static_cast<uint32_t>(iLast - 1)));
  EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), 1);
}

TEST_F(OfflineLobbyFieldsTest, TheListShapesTakeTheActionEachTheirOwnWay) {
  struct Case {
    const char* pszWhat;
    int (*pfn)(cNDS_Query*);
    uint32_t uOption;
    bool bFillsAfterChoice;
  };
  const Case kCases[] = {
      {"turn time", &lobby::NDSPRIMER_OfflineTurnTimeList, 10, true},
      {"round time", &lobby::NDSPRIMER_OfflineRoundTimeList, 11, true},
      {"rounds", &lobby::NDSPRIMER_OfflineNumRoundsList, 12, false},
      {"health", &lobby::NDSPRIMER_OfflineZarnHealthList, 16, false},
      {"teleport-in", &lobby::NDSPRIMER_OfflineTeleportInList, 18, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    const int n = static_cast<int>(Net().GetOptionCount(c.uOption));
    cNDS_Store store;
    cNDS_Query fill;
    Prepare(fill, XID(), false);
    EXPECT_EQ(c.pfn(&fill), 0) << "no store";
    fill.m_pStore = &store;
    EXPECT_EQ(c.pfn(&fill), n);
    EXPECT_EQ(store.GetIDList()->GetCapacity(), n + 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(store.GetID(i), Entry(static_cast<uint32_t>(i + 1)));
    cNDS_Store chosen;
    cNDS_Query pick;
    Prepare(pick, Entry(2), true);
    pick.m_pStore = &chosen;
    EXPECT_EQ(c.pfn(&pick), c.bFillsAfterChoice ? n : 1);
    EXPECT_EQ(Net().GetSelectedOptionIndex(c.uOption), 1);
    EXPECT_EQ(chosen.GetIDList() != nullptr && chosen.GetIDList()->GetCount() > 0, c.bFillsAfterChoice);
    cNDS_Query wrong;
    Prepare(wrong, XID(kUser, 1), true);
    wrong.m_pStore = &chosen;
    EXPECT_EQ(c.pfn(&wrong), 0) << "an action without an entry";
  }
}

TEST_F(OfflineLobbyFieldsTest, PerPlayerListsColoursAndAILevelPictures) {
  Seat(2);
  const Row row = MakeRow(1);
  struct ListCase {
    const char* pszWhat;
    int (*pfn)(cNDS_Query*);
    int32_t (NetSetup::*pfnId)(uint32_t) const;
    int iCount;
  };
  const ListCase kLists[] = {
      {"team size", &lobby::NDSPRIMER_OfflinePlayerTeamSizeList, &NetSetup::GetLobbyPlayerTeamSizeOptionId, 8},
      {"colour", &lobby::NDSPRIMER_OfflinePlayerColourList, &NetSetup::GetLobbyPlayerOptionId, 6},
      {"AI level", &lobby::NDSPRIMER_OfflineAILevelList, &NetSetup::GetLobbyPlayerAILevelOptionId, 5},
  };
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.pszWhat);
    cNDS_Store store;
    cNDS_Query query;
    Prepare(query, XID(), false, row.pField);
    query.m_pStore = &store;
    EXPECT_EQ(c.pfn(&query), c.iCount);
    EXPECT_EQ(store.GetCurrentIndex(), Net().GetSelectedOptionIndex(static_cast<uint32_t>((Net().*c.pfnId)(1))));
    cNDS_Store none;
    cNDS_Query lost;
    Prepare(lost, XID(), false, row.pMiddle);  // two levels up is no row
    lost.m_pStore = &none;
    EXPECT_EQ(c.pfn(&lost), 0);
  }
  // Colours: a list entry, chosen, is the row player's; entry 7 is white.
  struct ColourCase {
    XID context;
    uint32_t uPacked;
  };
  const ColourCase kColours[] = {
      {Entry(3), 0xFFu | (109u << 8) | (192u << 16) | (38u << 24)},
      {Entry(7), 0xFFFFFFFFu},
      {Entry(1), 0xFFu | (225u << 8) | (106u << 16) | (97u << 24)},
  };
  for (const ColourCase& c : kColours) {
    cNDS_Query query;
    Prepare(query, c.context, false);
    EXPECT_EQ(lobby::NDSPRIMER_OfflinePlayerColour(&query), 1);
    EXPECT_EQ(static_cast<uint32_t>(query.m_ColourCode), c.uPacked);
    EXPECT_EQ(query.m_ResultID, c.context);
  }
  Call(&lobby::NDSPRIMER_OfflinePlayerColour, Entry(3), true, row.pField);
  cNDS_Query player;
  Prepare(player, XID(kUser, 2), false);
  EXPECT_EQ(lobby::NDSPRIMER_OfflinePlayerColour(&player), 1);
  EXPECT_EQ(player.m_ResultID, Entry(3));
  EXPECT_EQ(static_cast<uint32_t>(player.m_ColourCode), 0xFFu | (109u << 8) | (192u << 16) | (38u << 24));
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflinePlayerColour, XID(kUser, 0), false), 0);
  // AI level: entry 2 of the row player (three levels up) shows 310; list
  // entry 1 shows 308; a player without a record 307.
  cRM_System* pResources = cRM_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(MakeLevelTextures());
  Call(&lobby::NDSPRIMER_OfflinePlayerAILevel, Entry(3), true, row.pDeep);
  struct Picture {
    XID context;
    uint16_t uTexture;
  };
  for (const Picture& p : {Picture{XID(kUser, 2), 310}, Picture{Entry(1), 308}, Picture{XID(kUser, 5), 307}}) {
    cNDS_Query query;
    Prepare(query, p.context, false);
    EXPECT_EQ(lobby::NDSPRIMER_OfflinePlayerAILevel(&query), 1);
    EXPECT_EQ(query.m_TextureID, XID(cNDS_Query::kTextureType, p.uTexture));
  }
  pResources->DestroyAllResources();
  // Team size: the row player's choice; the shown text is the list's.
  Call(&lobby::NDSPRIMER_OfflinePlayerTeamSize, Entry(6), true, row.pField);
  EXPECT_EQ(Text(&lobby::NDSPRIMER_OfflinePlayerTeamSize, XID(kUser, 2)), "6");
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflinePlayerTeamSize, Entry(2), true, row.pOuter), 0) << "no row player";
}

// A row's arrow buttons step its computer player's level one at a time,
// held at levels 1 and 5; a person's row and a slot nobody sits in keep
// theirs; the level chosen is the one the match gives the computer team.
TEST_F(OfflineLobbyFieldsTest, TheRowsArrowButtonsStepAComputerPlayersLevelOnly) {
  cRM_System* pResources = cRM_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(MakeLevelTextures());
  ASSERT_EQ(Call(&lobby::NDSPRIMER_OfflineAddPlayer, XID(), true), 1);
  Seat(1);
  Net().SetCurrentOptionList(1);
  ASSERT_EQ(Net().GetNumLobbyPlayers(), 2u);
  ASSERT_FALSE(Net().GetLobbyPlayer(0)->bIsComputer);
  ASSERT_TRUE(Net().GetLobbyPlayer(1)->bIsComputer);
  cVI2_2DP* pUp = Item("BTN_PlayerAILevel_up");
  cVI2_2DP* pDown = Item("BTN_PlayerAILevel_down");
  cVI2_2DP* pPicture = Item("TEX_PlayerAILevel");
  auto level = [&](uint32_t uSlot) {
    return Net().GetSelectedOptionIndex(Net().GetLobbyPlayerAILevelOptionId(uSlot));
  };
  ASSERT_EQ(level(1), 2) << "level 3 to begin with";
  struct Step {
    cVI2_2DP* pButton;
    bool bAct;
    int32_t iAfter;  // the computer's level index after the press
  };
  const Step kSteps[] = {{pUp, true, 3},
                         {pUp, true, 4},
                         {pUp, true, 4} /* 5 holds */,
                         {pDown, false, 4} /* shown, not pressed */,
                         {pPicture, true, 4} /* not a button */,
                         {pDown, true, 3},
                         {pDown, true, 2},
                         {pDown, true, 1},
                         {pDown, true, 0},
                         {pDown, true, 0} /* 1 holds */};
  int i = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(i++);
    EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflinePlayerAILevel, XID(kUser, 2), step.bAct, step.pButton), 1);
    EXPECT_EQ(level(1), step.iAfter);
  }
  // The person's row: nothing to step.
  Call(&lobby::NDSPRIMER_OfflinePlayerAILevel, XID(kUser, 1), true, pUp);
  EXPECT_EQ(level(0), 2);
  // No player in the slot, or a context of no player: no harm.
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflinePlayerAILevel, XID(kUser, 6), true, pUp), 1);
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflinePlayerAILevel, XID(kUser, 0), true, pUp), 1);
  EXPECT_EQ(level(1), 0);
  // While an online session is on, the lobby is left alone.
  ASSERT_NO_FATAL_FAILURE(StartOnlineSession());
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflinePlayerAILevel, XID(kUser, 2), true, pUp), 1);
  Net().SetCurrentOptionList(1);
  EXPECT_EQ(level(1), 0);
  pResources->DestroyAllResources();
}

// The rows' level arrows stand under a menu whose activator answers yes
// only for a computer player's row: a person's row, a seat nobody holds, a
// context of another kind and every row while an online session is on
// show none.
TEST_F(OfflineLobbyFieldsTest, OnlyAComputerPlayersRowShowsTheLevelArrows) {
  using UICBInterface_ALL_ACTIVATOR::UICallback_IsComputerLobbyPlayer;
  ASSERT_EQ(Call(&lobby::NDSPRIMER_OfflineAddPlayer, XID(), true), 1);
  Seat(1);
  ASSERT_EQ(Net().GetNumLobbyPlayers(), 2u);
  cVI2_2DP* pCaller = Item("MNU_PlayerAILevelArrows");
  struct Case {
    const char* pszWhat;
    XID context;
    int iShown;
  };
  const Case kOffline[] = {{"the person's row", XID(kUser, 1), 0},
                           {"the computer's row", XID(kUser, 2), 1},
                           {"an empty seat", XID(kUser, 3), 0},
                           {"the last seat, empty", XID(kUser, 6), 0},
                           {"no row", XID(kUser, 0), 0},
                           {"another kind's 2", XID(13017, 2), 0},
                           {"no context", XID(), 0}};
  for (const Case& c : kOffline) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(UICallback_IsComputerLobbyPlayer(c.context, pCaller), c.iShown);
  }
  EXPECT_EQ(UICallback_IsComputerLobbyPlayer(XID(kUser, 2), nullptr), 0) << "no caller";
  // Removing the person moves the computer up to the first row.
  ASSERT_EQ(Call(&lobby::NDSPRIMER_OfflineRemovePlayer, XID(kUser, 1), true), 1);
  ASSERT_EQ(Net().GetNumLobbyPlayers(), 1u);
  EXPECT_EQ(UICallback_IsComputerLobbyPlayer(XID(kUser, 1), pCaller), 1);
  EXPECT_EQ(UICallback_IsComputerLobbyPlayer(XID(kUser, 2), pCaller), 0);
  // An online session's lobby is not this machine's: no arrows at all.
  ASSERT_NO_FATAL_FAILURE(StartOnlineSession());
  EXPECT_EQ(UICallback_IsComputerLobbyPlayer(XID(kUser, 1), pCaller), 0);
}

TEST_F(OfflineLobbyFieldsTest, ThemeListOffersEveryThemeOrOnlyEnglandInTheDemo) {
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  themes.Clear();
  themes.Initialise();
  for (const char* pszName : {"Farm", "England", "Beach"}) themes.AddTheme(pszName);
  for (bool bDemo : {false, true}) {
    SCOPED_TRACE(bDemo ? "demo" : "full");
    GameOptions::SetBool("?DemoMode", bDemo);
    cNDS_Store store;
    cNDS_Query query;
    Prepare(query, XID(), false);
    query.m_pStore = &store;
    const int iCount = lobby::NDSPRIMER_OfflineThemeList(&query);
    ASSERT_EQ(iCount, bDemo ? 1 : 3);
    if (bDemo) {
      EXPECT_EQ(store.GetID(0), Entry(static_cast<uint32_t>(themes.FindThemeIndexByName("england"))));
    }
  }
  themes.Clear();
}

// The theme row's arrows step through the themes the list offers: every
// used theme in a full start (the row's ends hold, an unused id between
// two is passed over), the demo's England alone in the demo, where the
// arrows hold on England and lead to it from a theme the demo does not
// offer.
TEST_F(OfflineLobbyFieldsTest, TheThemeRowsArrowsStepThroughTheThemesTheListOffers) {
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  themes.Clear();
  themes.Initialise();
  for (const char* pszName : {"Farm", "England", "Unused", "Beach"}) themes.AddTheme(pszName);
  const auto id = [&](const char* pszName) { return themes.FindThemeIndexByName(pszName); };
  ASSERT_TRUE(themes.RemoveTheme(themes.GetTheme(static_cast<uint32_t>(id("Unused")))));
  const int32_t iFarm = id("Farm"), iEngland = id("England"), iBeach = id("Beach");
  ASSERT_EQ(iEngland, iFarm + 1);
  ASSERT_EQ(iBeach, iEngland + 2) << "one unused id between England and the beach";
  struct Case {
    bool bDemo;
    int32_t iNow;
    int32_t iStep;
    int32_t iReached;
  };
  for (const Case& c :
       {Case{false, iFarm, 1, iEngland}, Case{false, iEngland, 1, iBeach}, Case{false, iBeach, -1, iEngland},
        Case{false, iBeach, 1, 0}, Case{false, iFarm, -1, 0}, Case{false, 0, 1, iFarm},
        Case{false, iFarm, 0, 0}, Case{true, iEngland, 1, 0}, Case{true, iEngland, -1, 0},
        Case{true, iFarm, 1, iEngland}, Case{true, iBeach, -1, iEngland}, Case{true, iBeach, 1, 0}}) {
    SCOPED_TRACE(::testing::Message()
                 << (c.bDemo ? "demo" : "full") << " from " << c.iNow << " by " << c.iStep);
    EXPECT_EQ(lobby::StepToOfferedTheme(themes, c.iNow, c.iStep, c.bDemo), c.iReached);
  }
  themes.Clear();
}

// The theme's row (a context that is no list entry) shows the title of the
// generator's theme, its value the theme's entry; without a generator, or
// with rules naming no theme, it shows nothing.
TEST_F(OfflineLobbyFieldsTest, TheThemeRowShowsTheGeneratorsThemeByItsTitle) {
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  themes.Clear();
  themes.Initialise();
  for (const char* pszName : {"Farm", "England"}) themes.AddTheme(pszName);
  theme_test::ThemeGroups groups;
  for (const char* pszName : {"Farm", "England"})
    groups.Add(pszName, {{"RLGTemplates:Seed"}})
        ->Insert("Title", (std::string("FE.Theme.") + pszName).c_str());
  cVI2_2DP* pValue = Item("TXT_ValueTheme");
  const auto shown = [&](XID& value) {
    cNDS_Query query;
    Prepare(query, XID(), false, pValue);
    EXPECT_EQ(lobby::NDSPRIMER_OfflineTheme(&query), 1);
    value = query.m_ResultID;
    return std::string(query.m_TitleToken.c_str() ? query.m_TitleToken.c_str() : "");
  };
  XID value;
  EXPECT_EQ(shown(value), "") << "no generator";
  QebPtr<RandomLandscapeGenerator> pGenerator = new RandomLandscapeGenerator;
  for (const char* pszTheme : {"england", "farm", "nowhere"}) {
    SCOPED_TRACE(pszTheme);
    RLGRules rules;
    rules.SetTheme(XString(pszTheme));
    pGenerator->StartFromRules(rules);
    const int32_t iId = themes.FindThemeIndexByName(pszTheme);
    EXPECT_EQ(shown(value), iId > 0 ? ThemeMan::GetThemeTitle(pszTheme).c_str() : "");
    EXPECT_EQ(value, iId > 0 ? Entry(static_cast<uint32_t>(iId)) : XID());
  }
  EXPECT_EQ(ThemeMan::GetThemeTitle("england"), "FE.Theme.England");
  themes.Clear();
}

TEST_F(OfflineLobbyFieldsTest, TheSessionGuardLeavesTheLobbyAloneButResetRemoveAndRoundNumberAct) {
  Seat(2);
  Net().SetRoundCount(2);
  EXPECT_EQ(Text(&lobby::NDSPRIMER_OfflineRoundNumberText).substr(Text(&lobby::NDSPRIMER_OfflineRoundNumberText).size() - 2),
            " 3");
  ASSERT_NO_FATAL_FAILURE(StartOnlineSession());
  const int32_t iTurn = Net().GetSelectedOptionIndex(10);
  for (int (*pfn)(cNDS_Query*) :
       {&lobby::NDSPRIMER_OfflineTurnTime, &lobby::NDSPRIMER_OfflineRoundTime, &lobby::NDSPRIMER_OfflineNumRounds,
        &lobby::NDSPRIMER_OfflineTeleportIn, &lobby::NDSPRIMER_OfflineZarnHealth, &lobby::NDSPRIMER_OfflineTurnTimeList,
        &lobby::NDSPRIMER_OfflineSchemeName, &lobby::NDSPRIMER_OfflineSchemeList, &lobby::NDSPRIMER_OfflineTheme,
        &lobby::NDSPRIMER_OfflineThemeList, &lobby::NDSPRIMER_OfflinePlayerColour, &lobby::NDSPRIMER_OfflineAddPlayer,
        &lobby::NDSPRIMER_OfflineAILevelList, &lobby::NDSPRIMER_OfflinePlayerTeamName}) {
    cNDS_Query query;
    Prepare(query, Entry(1), true);
    EXPECT_EQ(pfn(&query), 1);
    EXPECT_EQ(query.m_ResultID, XID()) << "nothing filled";
  }
  EXPECT_EQ(Net().GetSelectedOptionIndex(10), iTurn);
  // In a session the lobby's slots are the session's rivals: the remove
  // of a rival's slot leaves them and the players added here alone; the
  // reset ignores the session and drops the players added here.
  const auto CountLocal = [] {
    uint32_t n = 0;
    for (uint32_t i = 0; i < NetSetup::kMaxLobbyPlayers; ++i) n += Net().GetLocalPlayer(i).used ? 1u : 0u;
    return n;
  };
  Net().RefreshLobbySlots();  // as the lobby's update does
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 2u);
  EXPECT_FALSE(Net().GetSlotFlag(1)) << "a rival's slot";
  EXPECT_EQ(CountLocal(), 2u);
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflineRemovePlayer, XID(kUser, 2), true), 1);
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 2u);
  EXPECT_EQ(CountLocal(), 2u);
  EXPECT_NE(Text(&lobby::NDSPRIMER_OfflineRoundNumberText), "");
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflineResetLobby, XID(), true), 1);
  EXPECT_EQ(CountLocal(), 0u) << "the reset ignores the session";
  UserMan::ProcessPeepRemovals();
}

TEST_F(OfflineLobbyFieldsTest, ChoosingASchemeTakesItsOptionsAndClearsTheModifiedMark) {
  Net().SelectOption(NDS_LobbyOptions::kOptionSchemeModified, 1);
  const uint32_t uPro = static_cast<uint32_t>(SchemeMan::FindScheme("Pro"));
  EXPECT_EQ(Call(&lobby::NDSPRIMER_OfflineSchemeName, XID(kContextScheme, static_cast<uint16_t>(uPro + 1)), true), 1);
  EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), 0);
  EXPECT_EQ(Net().GetOptionText(NetSetup::kOption_Scheme, 0), SchemeMan::GetScheme(uPro).GetDisplayName());
  EXPECT_EQ(Net().GetSelectedOptionValue(10), SchemeMan::GetScheme(uPro).GetTurnTime());
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), SchemeMan::GetScheme(uPro).GetTurnTime());
  cNDS_Store store;
  cNDS_Query list;
  Prepare(list, XID(), false);
  list.m_pStore = &store;
  EXPECT_EQ(lobby::NDSPRIMER_OfflineSchemeList(&list), static_cast<int>(SchemeMan::GetNumSchemes()));
  EXPECT_EQ(store.GetCurrentIndex(), static_cast<int32_t>(uPro));
}

}  // namespace offline_lobby_test

namespace offline_lobby_test {

// A selector's step is the player's choice (its query carries the step, 1
// back or 2 on, and no action flag): the turn time takes the entry and
// writes the scheme, and a team selector in a player's row gives that
// player the team. A refresh without a step, or a step reported by an item
// that is no selector, chooses nothing.
TEST_F(OfflineLobbyFieldsTest, ASelectorsStepChoosesTheTurnTimeAndTheTeamOfItsRowsPlayer) {
  Seat(2);
  UserTeam second(UserMan::GetPrimaryPeep());
  second.SetTeamName("B");
  UserTeamMan::GetInstance()->AddTeam(second);
  const Row row = MakeRow(1);
  cVI2_2DP* pSelector = Item("SEL", row.pOuter, VI2UI_TYPE_PC_SELECTOR);
  cVI2_2DP* pPoly = Item("POLY", row.pOuter);
  struct Case {
    const char* pszWhat;
    cVI2_2DP* pItem;
    int32_t iStep;
    bool bChosen;
  };
  const Case kCases[] = {
      {"no step", pSelector, 0, false},
      {"a poly's step", pPoly, 2, false},
      {"an unknown step", pSelector, 3, false},
      {"a step on", pSelector, 2, true},
      {"a step back", pSelector, 1, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    Net().SetCurrentOptionList(1);
    Net().SelectOption(lobby::kOptionTurnTime, 0);
    Net().SelectOption(NDS_LobbyOptions::kOptionSchemeModified, 0);
    Net().SetLobbyOptionTeam(1, 0, UserTeamMan::GetInstance()->GetTeam(0));
    const uint8_t uTurnBefore = SchemeMan::GetCurrentScheme().GetTurnTime();
    cNDS_Query turn;
    Prepare(turn, Entry(3), false, c.pItem);
    turn.m_ExtraValue = c.iStep;
    EXPECT_EQ(lobby::NDSPRIMER_OfflineTurnTime(&turn), 1);
    EXPECT_EQ(turn.m_DisplayText.c_str(), std::string(Net().GetOptionText(lobby::kOptionTurnTime, 2).c_str()));
    EXPECT_EQ(Net().GetSelectedOptionIndex(lobby::kOptionTurnTime), c.bChosen ? 2 : 0);
    EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(),
              c.bChosen ? Net().GetOptionValue(lobby::kOptionTurnTime, 2) : uTurnBefore);
    EXPECT_EQ(Net().GetSelectedOptionIndex(NDS_LobbyOptions::kOptionSchemeModified), c.bChosen ? 1 : 0);
    cNDS_Query team;
    Prepare(team, XID(NDS_LobbyOptions::kContextUserTeam, 2), false, c.pItem);
    team.m_ExtraValue = c.iStep;
    EXPECT_EQ(lobby::NDSPRIMER_OfflinePlayerTeamName(&team), 1);
    EXPECT_STREQ(team.m_DisplayText.c_str(), "B");
    EXPECT_EQ(std::string(Net().GetLobbyOptionTeam(1, 0).GetTeamName().c_str()), c.bChosen ? "B" : "A");
    EXPECT_EQ(std::string(Net().GetLobbyOptionTeam(0, 0).GetTeamName().c_str()), "A") << "another row's player";
  }
}

}  // namespace offline_lobby_test
