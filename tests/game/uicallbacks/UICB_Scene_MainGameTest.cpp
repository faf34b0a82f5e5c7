// The in-match HUD scene: its element cache, the order of its update, the
// state machine that follows the turns, the timers, the wind indicator,
// the commentary line and the team health cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HudSceneFile.h"
#include "UICBSceneTestSupport.h"
#include "VI2FlowSceneSupport.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DChatBox.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTabButton.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_ChatStore.h"
#include "common/ui/cVI2_ColourSet.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowProcessor.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/uicallbacks/nds_crafting.h"
#include "game/vehicles/CraftingRecipe.h"
#include "game/vehicles/CraftingTask.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/SourceData.h"

namespace {

using namespace UICB_Scene_MainGame;

class UICBMainGameTest : public uicbtest::SceneTest {
 protected:
  // The shipped HUD over an online session: two devices of one confab
  // (this device the first, each with one gamer) and the chat service, the
  // match started and the scene entered.
  struct OnlineHud {
    cNDS_System fields;
    QebPtr<NetChat> pChat;
    std::unique_ptr<lobby_support::Devices> pDevices;
  };
  void EnterShippedHudOnline(OnlineHud& online) {
    ASSERT_TRUE(uicbtest::LoadShippedFields(online.fields));
    std::string strErrors;
    ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
    m_pScene->ActivateAll(0.0f);
    NetSetup::Destroy();
    NetSetup* pSetup = NetSetup::Create();
    online.pChat = new NetChat;
    online.pDevices = std::make_unique<lobby_support::Devices>(std::vector<uint32_t>{1, 1});
    online.pDevices->Play(0);
    pSetup->UpdateRivalRoster();
    ASSERT_TRUE(NetSetup::IsSessionActive());
    StartMatch();
    Enter();
  }
  void SetUp() override {
    SceneTest::SetUp();
    UICB_Scene_MainGame::ResetData();
    OpenMatch(2, {100, 100});
  }
  void TearDown() override {
    UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
    m_pCrafting = nullptr;
    if (m_bRecipesLoaded) EquipData::Unload();
    m_pTeams = nullptr;
    m_pZarns = nullptr;
    m_pTurnEnder = nullptr;
    m_pRoundEnder = nullptr;
    m_pRound = nullptr;
    m_pTurn = nullptr;
    m_pComments = nullptr;
    MatchSpec::Kill();
    SceneTest::TearDown();
  }
  // A match of n teams of one creature each, with the creature's health
  // (of a match type, 0 an ordinary match).
  static void OpenMatch(uint32_t uTeams, std::vector<uint32_t> health, bool bCrafting = false, uint32_t uType = 0) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetType(static_cast<eMatchType>(uType));
    MatchSpec::SetCraftingEnabled(bCrafting);
    MatchSpec::SetNumTeams(uTeams);
    MatchSpec::SetNumAlliances(uTeams);
    for (uint32_t t = 0; t < uTeams; ++t) {
      MatchSpec::SetTeamZarnCount(t, 1);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
      MatchSpec::SetZarnHealth(t, 0, health[t]);
    }
    MatchSpec::SetTurnTimeSecs(45);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
  }
  // The commentary panel (its text, its hide and show animations) with the
  // commentary manager, the scene entered.
  struct CommentaryPanel {
    cVI2_2DP* pText;
    cVI2_2DEvent* pHide;
    cVI2_2DEvent* pShow;
  };
  CommentaryPanel EnterWithCommentaryPanel() {
    cVI2_2DP* pPanel = Item("MNU_Commentary_01");
    const CommentaryPanel panel{Text("TXT_Commentary_01", pPanel), Event(pPanel, UICB_SceneSupport::kEvent_User1),
                                Event(pPanel, UICB_SceneSupport::kEvent_User2)};
    m_pComments = new CommentaryMan;
    Enter();
    return panel;
  }
  // The managers the update reads.
  void StartMatch() {
    m_pTurn = new BaseTurnStats;
    m_pRound = new BaseRoundStats;
    m_pRoundEnder = new BaseRoundEnder;
    m_pTurnEnder = new BaseTurnEnder;
  }
  // The shipped HUD (every item active, as the toolkit makes an entered
  // scene's) over a started match of two teams of 100 that may craft, its
  // team logic running.
  void StartShippedHudMatch() {
    std::string strErrors;
    ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
    m_pScene->ActivateAll(0.0f);
    MatchSpec::Kill();
    OpenMatch(2, {100, 100}, true);
    StartMatch();
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
  }
  void Enter() { UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1); }
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i) UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2);
  }
  int32_t State() const { return gUICB_MainGame_DATA.m_iHudState; }
  cVI2_2DP* Text(const char* pszName, cVI2_2DP* pParent = nullptr) {
    return Item(pszName, pParent, VI2UI_TYPE_TEXT);
  }
  static std::string TextOf(const cVI2_2DP* pItem) {
    return static_cast<const cVI2_2DTxt*>(pItem)->GetText().c_str();
  }
  // The recipes of the shipped equipment (let go at the test's end).
  void LoadShippedRecipes() {
    // (A test before may have made the root a storage of several already:
    // the alias goes on it, as that test's own do.)
    if (IXStorage* pRoot = QebGetDefaultFileSystem(); dynamic_cast<XMultiStorage*>(pRoot) != nullptr) {
      pRoot->RemoveAlias("scripts");
      pRoot->AddAlias("scripts", equiptest::DataFolder().c_str(), nullptr);
    } else {
      equiptest::MountScripts();
    }
    // No reward weapons this turn (they would stand for the plain ones).
    EquipEnum::SetRewardBazookaActive(false);
    EquipEnum::SetRewardGrenadeActive(false);
    // (The data is read at the first load only: one a test before left
    // loaded without these files is let go first.)
    while (EquipData::GetLoadCount() > 0) EquipData::Unload();
    EquipData::Load();
    m_bRecipesLoaded = true;
  }
  // The shipped HUD entered over a match that may craft, with the shipped
  // fields, recipes and crafting, team 0's turn.
  void StartShippedCraftingPage(cNDS_System& fields) {
    ASSERT_TRUE(uicbtest::LoadShippedFields(fields));
    ASSERT_NO_FATAL_FAILURE(StartShippedHudMatch());
    LoadShippedRecipes();
    m_pCrafting = new CraftingMan;
    m_pCrafting->Initialize();
    m_pTurn->SetCurrentTeamIndex(0);
    Enter();
  }
  int Reports(const char* pszExpression) const {
    int n = 0;
    for (const QebAssertRecord& r : m_Asserts.Records()) n += r.strExpression == pszExpression ? 1 : 0;
    return n;
  }

  QebPtr<BaseTurnStats> m_pTurn;
  QebPtr<BaseRoundStats> m_pRound;
  QebPtr<BaseRoundEnder> m_pRoundEnder;
  QebPtr<BaseTurnEnder> m_pTurnEnder;
  QebPtr<ZarnMan> m_pZarns;
  QebPtr<TeamLogic> m_pTeams;
  QebPtr<CommentaryMan> m_pComments;
  QebPtr<CraftingMan> m_pCrafting;
  bool m_bRecipesLoaded = false;
};

TEST_F(UICBMainGameTest, EnteringFindsEveryElementAfreshAndReadsThePanelsShownPlaces) {
  cVI2_2DP* pWeapons = Item("MNU_WeaponsPanel");
  cVI2_2DP* pPlayers = Item("MNU_Players");
  cVI2_2DP* pCell = Item("MNU_Player_01", pPlayers);
  pWeapons->SetPosition(1500.0f, 300.0f);
  pPlayers->SetPosition(40.0f, 600.0f);
  Enter();
  EXPECT_EQ(gUICB_MainGame_DATA.m_pWeaponsPanel, pWeapons);
  EXPECT_EQ(gUICB_MainGame_DATA.m_pPlayerHealthPanels[0], pCell);
  EXPECT_EQ(gUICB_MainGame_DATA.m_fWeaponsPanelShownX, 1500.0f);
  EXPECT_EQ(gUICB_MainGame_DATA.m_fWeaponsPanelTargetX, 2150.0f);
  EXPECT_EQ(gUICB_MainGame_DATA.m_fTeamPanelShownX, 40.0f);
  EXPECT_EQ(gUICB_MainGame_DATA.m_fTeamPanelTargetX, -610.0f);
  EXPECT_EQ(gUICB_MainGame_DATA.m_iNumTeams, 2);
  // A missing element is reported by its own text and left null.
  EXPECT_EQ(gUICB_MainGame_DATA.m_pWindQEB, nullptr);
  EXPECT_EQ(Reports("Failed to find QEB_Wind!"), 1);
  EXPECT_EQ(Reports("Failed to find weapon cell!"), 40);
  EXPECT_EQ(Reports("Failed to find MNU_Variation Menu in HUD!"), 1);
  // Entered again without an exit: the elements and places are read anew.
  pWeapons->SetPosition(1200.0f, 300.0f);
  cVI2_2DP* pWind = Item("QEB_Wind");
  Enter();
  EXPECT_EQ(gUICB_MainGame_DATA.m_pWindQEB, pWind);
  EXPECT_EQ(gUICB_MainGame_DATA.m_fWeaponsPanelShownX, 1200.0f);
  EXPECT_EQ(Reports("Failed to find QEB_Wind!"), 1);
}

// The shipped HUD holds every element the scene looks for.
TEST_F(UICBMainGameTest, TheShippedSceneHoldsEveryElement) {
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
  Enter();
  // (Texts report that no font is loaded here; no element is missing.)
  for (const QebAssertRecord& r : m_Asserts.Records())
    EXPECT_TRUE(r.strExpression.find("Failed to find") == std::string::npos &&
                r.strExpression.find("Missing") == std::string::npos)
        << r.strExpression;
  for (cVI2_2DP* pCell : gUICB_MainGame_DATA.m_pWeaponElements) EXPECT_NE(pCell, nullptr);
  // The crafting slots are the last five weapon cells.
  EXPECT_EQ(gUICB_MainGame_DATA.m_pCraftingSlots[0], gUICB_MainGame_DATA.m_pWeaponElements[35]);
  EXPECT_EQ(gUICB_MainGame_DATA.m_pCraftingSlots[4], gUICB_MainGame_DATA.m_pWeaponElements[39]);
  EXPECT_EQ(gUICB_MainGame_DATA.m_pVariations->GetUserData(), XID(13010, 1));
  // The commentary panel's two animations end where the scene waits.
  EXPECT_NE(UICB_SceneSupport::GetEvent(gUICB_MainGame_DATA.m_pCommentaryPanel, UICB_SceneSupport::kEvent_User2),
            nullptr);
  // A match played under it: the HUD follows the turn.
  StartMatch();
  Cache()->m_bTurnStarted = true;
  m_pTurn->SetPlayerInControl(true);
  m_pTurn->SetTurnTime(12.2f);
  Update(3);
  EXPECT_EQ(State(), kHudState_InTurn);
  // The HUD shows: its timers and the team's names and healths are texts
  // under a panel that is on, and the turn timer shows the clock.
  for (cVI2_2DP* pItem : {gUICB_MainGame_DATA.m_pHUD, gUICB_MainGame_DATA.m_pTurnTimer,
                          gUICB_MainGame_DATA.m_pRoundTimer, gUICB_MainGame_DATA.m_pPlayerHealthPanels[0],
                          gUICB_MainGame_DATA.m_pPlayerHealthBars[0]})
    EXPECT_TRUE(pItem->IsActiveWithParents()) << pItem->GetName();
  for (const char* pszText : {"TXT_TurnTime_01", "TXT_RoundTime_01", "TXT_TeamName_01", "TXT_TeamHealth_01",
                              "TXT_Commentary_01", "TXT_HotseatName_01", "TXT_HotseatTime_01"}) {
    const cVI2_2DP* pItem = m_pScene->FindItemByName(pszText);
    ASSERT_NE(pItem, nullptr) << pszText;
    EXPECT_EQ(pItem->GetType(), VI2UI_TYPE_TEXT) << pszText;
  }
  // (The timers are set before the state moves: one update more.)
  Update();
  EXPECT_EQ(TextOf(gUICB_MainGame_DATA.m_pTurnTimer), "13");
}

// Every item of the shipped HUD that draws (it has a size) lies inside a
// 16:9 view of the UI's 1920 x 1080 once the panels are where they show
// (a 4:3 view is 1920 x 1440: the items near its top and bottom are
// anchored to their edge and stay inside it).
TEST_F(UICBMainGameTest, TheShippedHudDrawsInsideTheView) {
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
  Enter();
  m_pScene->Update(0.0, 1.0f / 60.0f);
  // The items under a panel.
  auto subtree = [](const cVI2_2DP* pTop) {
    std::vector<const cVI2_2DP*> items, pending = {pTop};
    while (!pending.empty()) {
      const cVI2_2DP* pItem = pending.back();
      pending.pop_back();
      items.push_back(pItem);
      for (const cVI2_2DP* pChild = pItem->GetFirstChild(); pChild; pChild = pChild->GetNext())
        pending.push_back(pChild);
    }
    return items;
  };
  auto sized = [](const cVI2_2DP* pItem) { return pItem->GetRect()[2] != 0.0f || pItem->GetRect()[3] != 0.0f; };
  const cVI2_2DP* pHud = m_pScene->FindItemByName("MNU_HUD");
  const cVI2_2DP* pPause = m_pScene->FindItemByName("MNU_Pause");
  ASSERT_NE(pHud, nullptr);
  ASSERT_NE(pPause, nullptr);
  std::vector<const cVI2_2DP*> shown = subtree(pHud);
  for (const cVI2_2DP* pItem : subtree(pPause)) shown.push_back(pItem);
  size_t uDrawn = 0;
  // (The weapons panel stands at its shown place until the first update
  // parks it.)
  for (const cVI2_2DP* pItem : shown) {
    if (!sized(pItem)) continue;
    ++uDrawn;
    // The item's quad about its place; a bar grows from its left end.
    const XMatrix4f& m = pItem->GetWorldMatrix();
    const float fHalfW = pItem->GetRect()[2] * std::fabs(pItem->GetScale().x) / 2.0f;
    const float fHalfH = pItem->GetRect()[3] / 2.0f;
    const float fCentreX = m.m41 + (pItem->GetSideLockX() == 1 ? fHalfW : 0.0f);
    EXPECT_GE(fCentreX - fHalfW, -960.0f) << pItem->GetName();
    EXPECT_LE(fCentreX + fHalfW, 960.0f) << pItem->GetName();
    EXPECT_GE(m.m42 - fHalfH, -540.0f) << pItem->GetName();
    EXPECT_LE(m.m42 + fHalfH, 540.0f) << pItem->GetName();
  }
  // The six team cells (plate, bar, name, health), the timers and their
  // plate, the wind (plate, bar, middle), the commentary (plate, text) and
  // the hot seat (plate, prompt, countdown), the weapons panel (plate, 35
  // cells with their ammunition, delay and glow, the focus frame and the
  // name)
  // and the pause menu (plate, title and five options); the five crafting
  // slots (cell, plate, icon, ammunition, delay, cog, glow), the two tabs (tab,
  // plate, title) and the weapons page's mark; the crafting page (plate,
  // title, hint, mark, nine craft and dismantle buttons, the variation
  // menu's backing and the cancel button, the costs and the dismantle
  // yields with a caption each and four per ingredient, and the four
  // ingredients' stars); the pause menu's three dialogs (plate, question,
  // "Yes" and "No"); the controls list beside it (plate, title, the list
  // with its row and focus templates, a row's name and key); the three
  // intro panels (plate, kind and title, the training's also its gold
  // medal's caption and time); the chat (its box, scroll bar and entry, and
  // their two plates).
  EXPECT_EQ(uDrawn, 6u * 4u + 3u + 3u + 2u + 3u + 1u + 35u * 4u + 2u + 7u + 5u * 7u + 2u * 3u + 1u + 4u + 9u +
                        1u + 1u + 2u * 5u + 4u + 3u * 4u + 7u + 3u * 3u + 2u + 5u);
}

// The shipped weapons panel as a player reads it: each cell's ammunition
// and delay as the panel's fields give them (nothing for none left or
// infinite, a delay only while it counts), the focused weapon's name on
// the plate and the gold frame over the focused cell, all following the
// focus; and no text of the panel is a shape that draws no letters.
TEST_F(UICBMainGameTest, TheShippedPanelShowsEachCellsNumbersAndTheFocusedWeaponsNameAndFrame) {
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
  // (The toolkit makes every item of an entered scene active.)
  m_pScene->ActivateAll(0.0f);
  StartMatch();
  m_pTeams = new TeamLogic;
  m_pTeams->Initialize();
  m_pTurn->SetCurrentTeamIndex(0);
  Enter();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  for (const char* pszText :
       {"TXT_WeaponName", "TXT_AmmoCount_01", "TXT_Delay_35", "TXT_AmmoCount_36", "TXT_Delay_40"}) {
    const cVI2_2DP* pItem = m_pScene->FindItemByName(pszText);
    ASSERT_NE(pItem, nullptr) << pszText;
    EXPECT_EQ(pItem->GetType(), VI2UI_TYPE_TEXT) << pszText;
  }
  for (int i = 0; i < UICB_MainGameData::kPanelCellCount; ++i) {
    ASSERT_NE(data.m_pWeaponAmmos[i], nullptr) << i;
    ASSERT_NE(data.m_pWeaponDelays[i], nullptr) << i;
    EXPECT_EQ(data.m_pWeaponAmmos[i]->GetParent(), data.m_pWeaponElements[i]) << i;
  }
  // The focus frame's two pictures.
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  for (uint16_t u : {cNDS_Query::kBlankTextureIndex, uint16_t{4}, uint16_t{170}})
    ASSERT_NE(pResources->CreateResource(cRM_System::kTypeTexture, u), nullptr);
  // The turn is the player's (the HUD in its turn).
  Cache()->m_bTurnStarted = true;
  m_pTurn->SetPlayerInControl(true);
  Update(4);
  ASSERT_EQ(State(), kHudState_InTurn);
  RefreshPanelEquipment();
  // The cells' equipment: the first three.
  int32_t e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = data.m_pWeaponElements[i]->GetUserData().GetIndex() - 1;
    ASSERT_GE(e[i], 0) << i;
  }
  m_pTeams->SetAmmo(0, e[0], 255);
  m_pTeams->SetAmmo(0, e[1], 3);
  m_pTeams->SetEquipDelay(0, e[1], 2);
  m_pTeams->SetAmmo(0, e[2], 0);
  m_pTeams->SetEquipDelay(0, e[2], 4);
  OpenWeaponsPanel();
  for (int n = 0; n < 200 && data.m_iWeaponsPanelState != 1; ++n) Update();
  ASSERT_EQ(data.m_iWeaponsPanelState, 1);
  struct Numbers {
    int iCell;
    const char* pszAmmo;
    const char* pszDelay;
  };
  for (const Numbers& c : {Numbers{0, " ", " "}, Numbers{1, "3", "2"}, Numbers{2, " ", " "}}) {
    EXPECT_EQ(TextOf(data.m_pWeaponAmmos[c.iCell]), c.pszAmmo) << c.iCell;
    EXPECT_EQ(TextOf(data.m_pWeaponDelays[c.iCell]), c.pszDelay) << c.iCell;
    EXPECT_TRUE(data.m_pWeaponAmmos[c.iCell]->IsActiveWithParents()) << c.iCell;
  }
  // The first cell takes the focus as the panel arrives: its name shows
  // and the frame stands over it.
  cVI2_2DP* pName = data.m_pWeaponName;
  cVI2_2DP* pFrame = data.m_pFocusHighlight;
  ASSERT_TRUE(pName && pFrame);
  EXPECT_EQ(TextOf(pName), EquipEnum::GetDisplayName(e[0]).c_str());
  EXPECT_TRUE(pName->IsActiveWithParents());
  EXPECT_TRUE(pFrame->IsActiveWithParents());
  EXPECT_EQ(pFrame->GetResID(), XID(cNDS_Query::kTextureType, 4).ToU32());
  EXPECT_FLOAT_EQ(pFrame->GetX(), data.m_pWeaponElements[0]->GetX());
  EXPECT_FLOAT_EQ(pFrame->GetY(), data.m_pWeaponElements[0]->GetY());
  // The keys move the focus to the second cell: name and frame follow.
  cVI2_2DSystem::PeekNavigation()->SetFocusedItem(data.m_pWeaponElements[1]);
  Update();
  EXPECT_EQ(TextOf(pName), EquipEnum::GetDisplayName(e[1]).c_str());
  EXPECT_FLOAT_EQ(pFrame->GetX(), data.m_pWeaponElements[1]->GetX());
  EXPECT_FLOAT_EQ(pFrame->GetY(), data.m_pWeaponElements[1]->GetY());
  // Off the cells (the cancel button) the frame goes and the name stays.
  cVI2_2DSystem::PeekNavigation()->SetFocusedItem(data.m_pCancelButton);
  Update();
  EXPECT_FALSE(pFrame->IsActiveWithParents());
  EXPECT_EQ(TextOf(pName), EquipEnum::GetDisplayName(e[1]).c_str());
  // The numbers follow the team's state at the next refill.
  m_pTeams->SetEquipDelay(0, e[1], 0);
  m_pTeams->SetAmmo(0, e[1], 2);
  RefreshPanelEquipment();
  EXPECT_EQ(TextOf(data.m_pWeaponAmmos[1]), "2");
  EXPECT_EQ(TextOf(data.m_pWeaponDelays[1]), " ");
  pResources->DestroyAllResources();
}

// The shipped weapons panel's two tabs: the scene starts on the weapons
// tab with the crafting page hidden; the panel's tab key (26) selects the
// crafting tab (the page shows, crafting mode follows and the keys' focus
// goes to the cancel button) and a second press the weapons tab; a panel
// closed on its crafting tab comes back on its weapons tab; and where the
// team may not craft the crafting tab goes and the key does nothing.
TEST_F(UICBMainGameTest, TheShippedPanelsTabKeySwitchesToTheCraftingPageAndAClosedPanelReturnsToItsWeapons) {
  ASSERT_NO_FATAL_FAILURE(StartShippedHudMatch());
  QebPtr<CraftingMan> pCrafting = new CraftingMan;
  pCrafting->Initialize();
  m_pTurn->SetCurrentTeamIndex(0);
  Enter();
  cVI2_2DTabButton::SelectFirstTabs(*m_pScene);
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  ASSERT_TRUE(data.m_pWeaponsTab && data.m_pCraftingTab && data.m_pCraftingPanel && data.m_pCancelButton);
  ASSERT_EQ(data.m_pWeaponsTab->GetType(), VI2UI_TYPE_TABBUTTON);
  ASSERT_EQ(data.m_pCraftingTab->GetType(), VI2UI_TYPE_TABBUTTON);
  auto* pWeapons = static_cast<cVI2_2DTabButton*>(data.m_pWeaponsTab);
  auto* pCraft = static_cast<cVI2_2DTabButton*>(data.m_pCraftingTab);
  EXPECT_EQ(pCraft->GetTabPage(), data.m_pCraftingPanel);
  cVI2_2DP* pWeaponsPage = pWeapons->GetTabPage();
  ASSERT_NE(pWeaponsPage, nullptr);
  auto pageShown = [](const cVI2_2DP* pPage) { return pPage->HasFlags(cVI2_2DP::kFlagActive); };
  EXPECT_FALSE(pageShown(data.m_pCraftingPanel));
  EXPECT_TRUE(pageShown(pWeaponsPage));
  auto key = [this](int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
    UICB_SceneSupport::SetLastInputCode(0);
  };
  auto focused = [] { return cVI2_2DSystem::PeekNavigation()->GetFocusedItem(); };
  Cache()->m_bTurnStarted = true;
  m_pTurn->SetPlayerInControl(true);
  Update(4);
  ASSERT_EQ(State(), kHudState_InTurn);
  auto open = [&] {
    OpenWeaponsPanel();
    for (int n = 0; n < 200 && data.m_iWeaponsPanelState != 1; ++n) Update();
    ASSERT_EQ(data.m_iWeaponsPanelState, 1);
  };
  open();
  key(26);
  EXPECT_TRUE(pageShown(data.m_pCraftingPanel));
  EXPECT_FALSE(pageShown(pWeaponsPage));
  Update();
  EXPECT_TRUE(g_bCraftingMode);
  EXPECT_EQ(focused(), data.m_pCancelButton);
  EXPECT_TRUE(data.m_pCancelButton->IsActiveWithParents());
  key(26);
  EXPECT_FALSE(pageShown(data.m_pCraftingPanel));
  EXPECT_TRUE(pageShown(pWeaponsPage));
  EXPECT_FALSE(data.m_pCancelButton->IsActiveWithParents());
  Update();
  EXPECT_FALSE(g_bCraftingMode);
  // Closed on the crafting tab.
  key(26);
  ASSERT_TRUE(pageShown(data.m_pCraftingPanel));
  CloseWeaponsPanel(-1);
  for (int n = 0; n < 200 && data.m_iWeaponsPanelState != 0; ++n) Update();
  ASSERT_EQ(data.m_iWeaponsPanelState, 0);
  EXPECT_FALSE(pageShown(data.m_pCraftingPanel));
  EXPECT_TRUE(pageShown(pWeaponsPage));
  EXPECT_FALSE(g_bCraftingMode);
  EXPECT_EQ(pWeapons->GetState(), cVI2_2DTabButton::kSelected);
  EXPECT_EQ(pCraft->GetState(), cVI2_2DTabButton::kNotSelected);
  // No crafting: the tab goes as the panel opens, and its key does nothing.
  pCrafting = nullptr;
  open();
  EXPECT_FALSE(data.m_pCraftingTab->IsActiveWithParents());
  key(26);
  EXPECT_FALSE(pageShown(data.m_pCraftingPanel));
  EXPECT_TRUE(pageShown(pWeaponsPage));
}

// The pointer focuses only what the scene's focus list holds: once the
// crafting tab is selected the page's craft, dismantle and cancel buttons
// are in it (a click on one crafts or dismantles), and back on the weapons
// page they are out of it again, the first cell focused.
TEST_F(UICBMainGameTest, TheCraftingTabPutsItsButtonsInTheFocusListAndTheWeaponsTabTakesThemOut) {
  cNDS_System fields;
  ASSERT_NO_FATAL_FAILURE(StartShippedCraftingPage(fields));
  cVI2_2DTabButton::SelectFirstTabs(*m_pScene);
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  ASSERT_TRUE(data.m_pCraftingTab && data.m_pCraftingPanel && data.m_pCancelButton);
  std::vector<cVI2_2DP*> buttons(std::begin(data.m_pCraftButtons), std::end(data.m_pCraftButtons));
  buttons.insert(buttons.end(), std::begin(data.m_pDismantleButtons), std::end(data.m_pDismantleButtons));
  buttons.push_back(data.m_pCancelButton);
  const cVI2_FocusSystem& focus = m_pScene->GetFocusSystem();
  auto listed = [&focus](const cVI2_2DP* pItem) {
    for (int32_t i = 0; i < focus.GetNavigationCount(); ++i)
      if (focus.GetNavigationItem(i) == pItem) return true;
    return false;
  };
  auto key = [this](int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
    UICB_SceneSupport::SetLastInputCode(0);
  };
  Cache()->m_bTurnStarted = true;
  m_pTurn->SetPlayerInControl(true);
  Update(4);
  OpenWeaponsPanel();
  for (int n = 0; n < 200 && data.m_iWeaponsPanelState != 1; ++n) Update();
  ASSERT_EQ(data.m_iWeaponsPanelState, 1);
  EXPECT_TRUE(listed(data.m_pWeaponElements[0]));
  for (const cVI2_2DP* p : buttons) EXPECT_FALSE(listed(p)) << p->GetName();
  key(26);
  Update();
  ASSERT_TRUE(g_bCraftingMode);
  for (const cVI2_2DP* p : buttons) {
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsActiveWithParents()) << p->GetName();
    EXPECT_TRUE(listed(p)) << p->GetName();
  }
  // The cells stay in it: a click on one chooses what the page crafts.
  EXPECT_TRUE(listed(data.m_pWeaponElements[0]));
  key(26);
  Update();
  ASSERT_FALSE(g_bCraftingMode);
  for (const cVI2_2DP* p : buttons) EXPECT_FALSE(listed(p)) << p->GetName();
  EXPECT_EQ(cVI2_2DSystem::PeekNavigation()->GetFocusedItem(), data.m_pWeaponElements[0]);
}

// The shipped crafting page's buttons name their weapons: the variation
// list under the page holds the chosen weapon's base and its variations,
// each craft button shows the weapon of its row (the 2-, 3- and 4-button
// rows read rows 0, 0-1 and 0-2) in the colour of what the team may craft,
// and the dismantle buttons take the chosen weapon itself. A crafted
// variant's list starts with its base; a new choice shows at the next
// refresh; a button past the list's weapons shows "-" and crafts nothing.
TEST_F(UICBMainGameTest, TheShippedCraftButtonsShowTheChosenWeaponsBaseAndVariations) {
  cNDS_System fields;
  ASSERT_NO_FATAL_FAILURE(StartShippedCraftingPage(fields));
  CraftingMan* pCrafting = m_pCrafting.Get();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  ASSERT_NE(data.m_pCraftVariationList, nullptr);
  ASSERT_EQ(data.m_pCraftVariationList->GetType(), VI2UI_TYPE_LIST);
  EXPECT_TRUE(data.m_pCraftVariationList->IsDescendantOf(data.m_pCraftingPanel));
  auto refresh = [&] {
    data.m_pCraftVariationList->RefreshData();
    for (cVI2_2DP* p : data.m_pCraftButtons) p->RefreshData();
    for (cVI2_2DP* p : data.m_pDismantleButtons) p->RefreshData();
  };
  auto key = [](int32_t e) { return std::string(EquipEnum::GetPromptTextKey(e).c_str()); };
  // Buttons 0-2 are the 4-button row, 3-4 the 3-button row, 5 the 2-button
  // row; the row each reads.
  constexpr int kRowOf[UICB_MainGameData::kCraftButtons] = {0, 1, 2, 0, 1, 0};
  auto expectShows = [&](int32_t e, const std::vector<int32_t>& rows) {
    SCOPED_TRACE(EquipEnum::GetEquipName(e));
    for (int i = 0; i < UICB_MainGameData::kCraftButtons; ++i) {
      if (kRowOf[i] >= static_cast<int>(rows.size())) continue;
      // (The token is looked up as the text is drawn.)
      const auto* pButton = static_cast<const cVI2_2DTxt*>(data.m_pCraftButtons[i]);
      EXPECT_EQ(std::string(pButton->GetLocaliseToken().c_str()), key(rows[kRowOf[i]])) << pButton->GetName();
      EXPECT_EQ(data.m_pCraftButtons[i]->GetNDSGlobalContext(), XID(ES_Types::GAME_EQUIP, rows[kRowOf[i]] + 1).ToU32());
    }
    for (cVI2_2DP* p : data.m_pDismantleButtons)
      EXPECT_EQ(p->GetNDSGlobalContext(), XID(ES_Types::GAME_EQUIP, e + 1).ToU32()) << p->GetName();
  };
  // The page starts on the first weapon.
  refresh();
  const CraftingRecipe& bazooka = pCrafting->GetRecipe(EquipEnum::kEquip_Bazooka);
  std::vector<int32_t> rows = {EquipEnum::kEquip_Bazooka};
  for (uint32_t v = 0; v < bazooka.GetVariationCount() && v < 2; ++v) rows.push_back(bazooka.GetVariation(v));
  ASSERT_GE(rows.size(), 2u) << "the bazooka has a variation";
  expectShows(EquipEnum::kEquip_Bazooka, rows);
  // The 4-button row's third button has no weapon of the bazooka's: it
  // shows the field's "-", names no weapon, and pressing it crafts nothing.
  if (rows.size() == 2u) {
    auto* pEmpty = static_cast<cVI2_2DTxt*>(data.m_pCraftButtons[2]);
    EXPECT_EQ(TextOf(pEmpty), "-");
    EXPECT_STREQ(pEmpty->GetLocaliseToken().c_str(), "");
    pEmpty->RefreshDataAsUserAction();
    EXPECT_FALSE(pCrafting->IsTaskActive(0));
  }
  // A crafted variant: the list starts with its base; dismantling takes
  // the variant.
  ChooseCraftSelection(rows[1]);
  refresh();
  expectShows(rows[1], rows);
  // A weapon of two variations fills the 4-button row.
  int32_t iTwo = -1;
  for (int32_t e = 0; e < EquipEnum::kEquip_Max && iTwo < 0; ++e)
    if (!EquipEnum::IsCraftedVariant(e) && pCrafting->GetRecipe(e).GetVariationCount() >= 2) iTwo = e;
  ASSERT_GE(iTwo, 0);
  ChooseCraftSelection(iTwo);
  refresh();
  const CraftingRecipe& two = pCrafting->GetRecipe(iTwo);
  expectShows(iTwo, {iTwo, two.GetVariation(0), two.GetVariation(1)});
  // A team without ingredients may not craft a variation that costs some:
  // its button is red; the colour follows the team's state.
  const int32_t iVariant = two.GetVariation(0);
  const uint32_t uBits = pCrafting->CanCraftWeapon(0, iVariant);
  cVI2_2DP* pVariantButton = data.m_pCraftButtons[1];
  const uint32_t uWant = NDSInterface_crafting::ButtonColour(uBits, false);
  ASSERT_NE(uWant, NDS_PanelEquip::kColourWhite) << "the variation costs nothing";
  EXPECT_TRUE(pVariantButton->GetColours().Equals(cVI2_ColourSet::FromPacked(uWant))) << std::hex << uBits;
  ChooseCraftSelection(EquipEnum::kEquip_Bazooka);
  refresh();
  expectShows(EquipEnum::kEquip_Bazooka, rows);
}

// The shipped HUD's mission intro: as the round starts (HUD state 0) the
// panel of the match's type shows, with the mission's title, and no other;
// an ordinary match and a bonus mission show none; the first hot seat
// hides it, and so does a turn that starts without one.
TEST_F(UICBMainGameTest, TheShippedIntroPanelOfTheMissionsKindShowsUntilItsFirstTurn) {
  const struct {
    uint32_t uType;
    const char* pszShown;  // null: none
    bool bHotSeat;
  } kCases[] = {{0, nullptr, true},
                {1, "MNU_TrainingIntro", true},
                {2, "MNU_ChallengeIntro", false},
                {3, "MNU_CampaignIntro", true},
                {4, nullptr, false}};
  cNDS_System fields;
  ASSERT_TRUE(uicbtest::LoadShippedFields(fields));
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uType);
    m_pScene->ActivateAll(0.0f);
    MatchSpec::Kill();
    OpenMatch(2, {100, 100}, false, c.uType);
    Cache()->SetMissionText("FE.Mission.Training1");
    Cache()->m_bTurnStarted = false;
    StartMatch();
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    ResetData();
    Enter();
    UICB_MainGameData& data = gUICB_MainGame_DATA;
    cVI2_2DP* const apIntros[] = {data.m_pTrainingIntro, data.m_pChallengeIntro, data.m_pCampaignIntro};
    auto shown = [&apIntros] {
      std::string strShown;
      for (cVI2_2DP* p : apIntros)
        if (p != nullptr && p->HasFlags(cVI2_2DP::kFlagActive)) strShown += p->GetName();
      return strShown;
    };
    for (cVI2_2DP* p : apIntros) ASSERT_NE(p, nullptr);
    Update();
    EXPECT_EQ(shown(), c.pszShown ? c.pszShown : "");
    if (c.pszShown != nullptr) {
      cVI2_2DP* pTitle = m_pScene->FindItemByName(c.uType == 1 ? "TXT_TrainingTitle"
                                                  : c.uType == 2 ? "TXT_ChallengeTitle"
                                                                 : "TXT_CampaignTitle");
      ASSERT_NE(pTitle, nullptr);
      pTitle->RefreshData();
      EXPECT_STREQ(static_cast<cVI2_2DTxt*>(pTitle)->GetLocaliseToken().c_str(), "FE.Mission.Training1");
    }
    // The round opens and the first turn begins, with or without a hot seat.
    Cache()->m_bTurnStarted = true;
    m_pTurn->SetInHotSeatTime(c.bHotSeat);
    m_pTurn->SetPlayerInControl(!c.bHotSeat);
    Update(3);
    EXPECT_EQ(shown(), "") << "state " << State();
    UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  }
}

// The shipped crafting slots' cogs and the ingredients' stars, engine
// objects of the UI's meshes 102 (the cog) and 105, 104, 106, 103 (the red,
// green, yellow and blue stars): a slot whose weapon is being crafted shows
// its cog turning ("Go", looped, not restarted while it turns), an empty
// slot its cog still ("Stop", once), a slot holding its weapon no cog; an
// ingredient the team has just gained plays its own stars' "Go" once and
// the mark is taken.
TEST_F(UICBMainGameTest, TheShippedCraftingSlotsTurnTheirCogsWhileCraftingAndNewIngredientsBurstIntoStars) {
  ASSERT_NO_FATAL_FAILURE(StartShippedHudMatch());
  m_pTurn->SetCurrentTeamIndex(0);
  Enter();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  auto qeb = [](cVI2_2DP* pItem) {
    EXPECT_TRUE(pItem != nullptr && pItem->GetType() == VI2UI_TYPE_QEB);
    return static_cast<cVI2_2DQeb*>(pItem);
  };
  for (cVI2_2DP* pCog : data.m_pCraftingCogs) ASSERT_NE(qeb(pCog), nullptr);
  const uint32_t uCog = XID(cRM_System::kTypeScene, 102).ToU32();
  auto plays = [&](cVI2_2DQeb* pItem, uint32_t uResource, const char* pszClip, bool bLoop) {
    EXPECT_EQ(pItem->GetDataResourceID(), uResource) << pItem->GetName();
    EXPECT_EQ(pItem->GetAnimationQueue(), (std::vector<std::string>{pszClip})) << pItem->GetName();
    EXPECT_EQ(pItem->IsDataLooping(), bLoop) << pItem->GetName();
  };
  // Slot 0 crafts the bazooka, the others are empty.
  m_pTeams->AddUpgradedWeapon(0, EquipEnum::kEquip_Bazooka);
  UpdateCraftingSlots();
  cVI2_2DQeb* pTurning = qeb(data.m_pCraftingCogs[0]);
  EXPECT_TRUE(pTurning->HasFlags(cVI2_2DP::kFlagActive));
  plays(pTurning, uCog, "Go", true);
  for (int k = 1; k < UICB_MainGameData::kCraftingSlots; ++k) {
    cVI2_2DQeb* pStill = qeb(data.m_pCraftingCogs[k]);
    EXPECT_TRUE(pStill->HasFlags(cVI2_2DP::kFlagActive)) << k;
    plays(pStill, uCog, "Stop", false);
  }
  // Neither is played again while it plays.
  for (cVI2_2DP* pCog : data.m_pCraftingCogs) qeb(pCog)->SetDataPending(false);
  UpdateCraftingSlots();
  for (cVI2_2DP* pCog : data.m_pCraftingCogs) EXPECT_FALSE(qeb(pCog)->IsDataPending()) << pCog->GetName();
  // The weapon is made: the slot shows it, without its cog.
  m_pTeams->CompleteUpgradedWeapon(0, EquipEnum::kEquip_Bazooka);
  UpdateCraftingSlots();
  EXPECT_FALSE(pTurning->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_TRUE(data.m_pCraftingTextures[0]->HasFlags(cVI2_2DP::kFlagActive));
  // The stars: each kind its own, once.
  constexpr uint16_t kStars[TeamLogic::kIngredientTypes] = {105, 104, 106, 103};
  for (uint32_t kind = 0; kind < TeamLogic::kIngredientTypes; ++kind) {
    SCOPED_TRACE(kind);
    for (cVI2_2DP* pStars : data.m_pCraftingIngredientFX) qeb(pStars)->SetDataPending(false);
    m_pTeams->SetIngredientNew(0, kind);
    UpdateCraftingSlots();
    EXPECT_FALSE(m_pTeams->IsIngredientNew(0, kind));
    for (uint32_t other = 0; other < TeamLogic::kIngredientTypes; ++other) {
      cVI2_2DQeb* pStars = qeb(data.m_pCraftingIngredientFX[other]);
      EXPECT_EQ(pStars->IsDataPending(), other == kind) << pStars->GetName();
    }
    plays(qeb(data.m_pCraftingIngredientFX[kind]), XID(cRM_System::kTypeScene, kStars[kind]).ToU32(), "Go", false);
  }
}

// A weapon whose crafting completes is the team's pending one for the
// panel: the panel marks its cell the first time it stands open and lets
// it go; a dismantle leaves none, and a closed panel keeps it waiting.
TEST_F(UICBMainGameTest, ACraftedWeaponWaitsForTheOpenPanelToMarkItsCellOnce) {
  cNDS_System fields;
  ASSERT_NO_FATAL_FAILURE(StartShippedCraftingPage(fields));
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), TeamLogic::kEquip_Nothing);
  m_pCrafting->CraftImmediately(0, EquipEnum::kEquip_Bazooka);
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), EquipEnum::kEquip_Bazooka);
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(1), TeamLogic::kEquip_Nothing) << "the crafting team's only";
  Cache()->m_bTurnStarted = true;
  m_pTurn->SetPlayerInControl(true);
  Update(4);
  ASSERT_EQ(data.m_iWeaponsPanelState, 0);
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), EquipEnum::kEquip_Bazooka) << "the closed panel marks nothing";
  OpenWeaponsPanel();
  Update();
  ASSERT_EQ(data.m_iWeaponsPanelState, 2);
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), EquipEnum::kEquip_Bazooka) << "nor the sliding one";
  for (int n = 0; n < 200 && data.m_iWeaponsPanelState != 1; ++n) Update();
  ASSERT_EQ(data.m_iWeaponsPanelState, 1);
  // Each of the 35 cells has its glow, dark until the mark.
  std::vector<cVI2_2DP*> glows;
  for (int n = 1; n <= 35; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "PLT_CellGlow_%02d", n);
    cVI2_2DP* pGlow = m_pScene->FindItemByName(szName);
    ASSERT_NE(pGlow, nullptr) << szName;
    EXPECT_TRUE(pGlow->GetColours().IsTransparent()) << szName;
    EXPECT_FALSE(pGlow->IsEventActive(UICB_SceneSupport::kEvent_User1)) << szName;
    glows.push_back(pGlow);
  }
  cVI2_2DP* pCell = UICB_Scene_MainGame::FindWeaponCell(EquipEnum::kEquip_Bazooka);
  ASSERT_NE(pCell, nullptr);
  cVI2_2DP* pMark = nullptr;
  for (cVI2_2DP* pGlow : glows)
    if (pGlow->GetParent() == pCell) pMark = pGlow;
  ASSERT_NE(pMark, nullptr) << "the bazooka's cell has a glow";
  Update();
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), TeamLogic::kEquip_Nothing);
  // The bazooka's cell flashes gold, alone, and goes dark again.
  for (cVI2_2DP* pGlow : glows)
    EXPECT_EQ(pGlow->IsEventActive(UICB_SceneSupport::kEvent_User1), pGlow == pMark) << pGlow->GetName();
  float fBrightest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    m_pScene->Update(0.0, 1.0f);
    Update();
    fBrightest = std::max(fBrightest, pMark->GetColours().GetCorner(0).a);
    for (cVI2_2DP* pGlow : glows) {
      if (pGlow == pMark) continue;
      EXPECT_TRUE(pGlow->GetColours().IsTransparent()) << pGlow->GetName() << " at " << frame;
    }
  }
  EXPECT_GT(fBrightest, 0.5f) << "the flash shows";
  EXPECT_TRUE(pMark->GetColours().IsTransparent()) << "and fades out";
  EXPECT_FALSE(pMark->IsEventActive(UICB_SceneSupport::kEvent_User1)) << "once";
  // A dismantle completes with no weapon to show.
  CraftingTask task;
  task.Start(CraftingTask::kType_Dismantle, m_pCrafting->GetRecipe(EquipEnum::kEquip_Bazooka), true);
  task.Complete();
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), TeamLogic::kEquip_Nothing);
}

// A crafted variation has no cell among the 35: the crafting slot that
// holds it names it, as a weapon cell names its weapon, and that slot is
// the one marked. An empty slot names nothing.
TEST_F(UICBMainGameTest, ACraftedVariationIsMarkedInTheCraftingSlotThatHoldsIt) {
  cNDS_System fields;
  ASSERT_NO_FATAL_FAILURE(StartShippedCraftingPage(fields));
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  constexpr int32_t kVariation = EquipEnum::kEquip_HomingClustile;
  ASSERT_TRUE(EquipEnum::IsCraftedVariant(kVariation));
  m_pCrafting->CraftImmediately(0, kVariation);
  ASSERT_EQ(m_pTeams->GetPendingFocusEquip(0), kVariation);
  int32_t iSlot = -1;
  for (uint32_t k = 0; k < UICB_MainGameData::kCraftingSlots; ++k)
    if (m_pTeams->GetUpgradeSlotEquip(0, k) == kVariation) iSlot = static_cast<int32_t>(k);
  ASSERT_GE(iSlot, 0) << "the variation sits in a crafting slot";
  Cache()->m_bTurnStarted = true;
  m_pTurn->SetPlayerInControl(true);
  OpenWeaponsPanel();
  for (int n = 0; n < 200 && data.m_iWeaponsPanelState != 1; ++n) Update();
  ASSERT_EQ(data.m_iWeaponsPanelState, 1);
  Update();
  EXPECT_EQ(m_pTeams->GetPendingFocusEquip(0), TeamLogic::kEquip_Nothing);
  for (int32_t k = 0; k < UICB_MainGameData::kCraftingSlots; ++k) {
    const XID named = data.m_pCraftingSlots[k]->GetUserData();
    EXPECT_EQ(named.GetType(), ES_Types::GAME_EQUIP) << k;
    EXPECT_EQ(named.GetIndex(), k == iSlot ? kVariation + 1 : 0) << k;
  }
  cVI2_2DP* pSlot = data.m_pCraftingSlots[iSlot];
  EXPECT_EQ(UICB_Scene_MainGame::FindWeaponCell(kVariation), pSlot);
  // Only the slot's glow flashes, of every cell's and slot's.
  for (int n = 1; n <= UICB_MainGameData::kWeaponCells; ++n) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "PLT_CellGlow_%02d", n);
    const cVI2_2DP* pGlow = m_pScene->FindItemByName(szName);
    ASSERT_NE(pGlow, nullptr) << szName;
    EXPECT_EQ(pGlow->IsEventActive(UICB_SceneSupport::kEvent_User1), pGlow->GetParent() == pSlot) << szName;
  }
  const std::string strSlotGlow = "PLT_CellGlow_" + std::to_string(36 + iSlot);
  ASSERT_NE(m_pScene->FindItemByName(strSlotGlow.c_str()), nullptr);
  EXPECT_EQ(m_pScene->FindItemByName(strSlotGlow.c_str())->GetParent(), pSlot);
}

// The shipped crafting page's figures and cancel button take the chosen
// weapon: each ingredient's column shows what crafting it costs against
// what the team has (red where the team is short) and what dismantling it
// gives back, a new choice or a gain of ingredients shows at the next
// refresh, and the cancel button stops the team's running crafting task.
TEST_F(UICBMainGameTest, TheShippedCraftingPagesFiguresAndCancelButtonTakeTheChosenWeapon) {
  cNDS_System fields;
  ASSERT_NO_FATAL_FAILURE(StartShippedCraftingPage(fields));
  CraftingMan* pCrafting = m_pCrafting.Get();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  for (cVI2_2DP* p : data.m_pCraftFigures) ASSERT_NE(p, nullptr);
  ASSERT_NE(data.m_pCancelButton, nullptr);
  // A weapon that costs some ingredients and gives some back.
  int32_t e = -1;
  for (int32_t i = 0; i < EquipEnum::kEquip_Max && e < 0; ++i) {
    const CraftingRecipe& recipe = pCrafting->GetRecipe(i);
    uint32_t uCost = 0, uYield = 0;
    for (int32_t t = 0; t < 4; ++t) {
      uCost += recipe.GetIngredients().GetCount(t);
      uYield += recipe.GetDismantleIngredients().GetCount(t);
    }
    if (uCost != 0 && uYield != 0) e = i;
  }
  ASSERT_GE(e, 0);
  const CraftingRecipe& recipe = pCrafting->GetRecipe(e);
  // (The ingredients' names as the text table gives them.)
  std::string kNames[4];
  for (int32_t t = 0; t < 4; ++t) {
    static const char* const kKeys[] = {"FE.Crafting.Sauce", "FE.Crafting.Paste", "FE.Crafting.Seeds",
                                        "FE.Crafting.Tears"};
    kNames[t] = GuiTextLib::GetText(kKeys[t]).c_str();
  }
  auto expectFigures = [&](const char* pszWhen) {
    SCOPED_TRACE(pszWhen);
    for (cVI2_2DP* p : data.m_pCraftFigures) p->RefreshData();
    uint32_t auHave[TeamLogic::kIngredientTypes] = {};
    m_pTeams->GetCraftingIngredients(0, auHave);
    for (int32_t t = 0; t < 4; ++t) {
      const uint32_t uNeed = recipe.GetIngredients().GetCount(t), uBack = recipe.GetDismantleIngredients().GetCount(t);
      cVI2_2DP* pCost = data.m_pCraftFigures[t];
      const cVI2_2DP* pYield = data.m_pCraftFigures[4 + t];
      EXPECT_EQ(TextOf(pCost), std::to_string(auHave[t]) + "/" + std::to_string(uNeed) + " " + kNames[t]);
      EXPECT_TRUE(pCost->GetColours().Equals(cVI2_ColourSet::FromPacked(
          auHave[t] < uNeed ? NDS_PanelEquip::kColourRed : NDS_PanelEquip::kColourWhite)))
          << pCost->GetName();
      EXPECT_EQ(TextOf(pYield), (uBack != 0 ? "+" : "") + std::to_string(uBack) + " " + kNames[t]);
    }
  };
  ChooseCraftSelection(e);
  for (cVI2_2DP* p : data.m_pCraftFigures) EXPECT_EQ(p->GetNDSID().m_ID, XID(ES_Types::GAME_EQUIP, e + 1)) << p->GetName();
  EXPECT_EQ(data.m_pCancelButton->GetNDSID().m_ID, XID(ES_Types::GAME_EQUIP, e + 1));
  expectFigures("the team has nothing");
  // The team gains what the recipe costs: the stars' update refreshes it.
  uint32_t auCost[TeamLogic::kIngredientTypes] = {};
  for (int32_t t = 0; t < 4; ++t) auCost[t] = recipe.GetIngredients().GetCount(t);
  m_pTeams->AddIngredients(0, auCost);
  m_pTeams->SetIngredientNew(0, 0);
  UpdateCraftingSlots();
  for (cVI2_2DP* p : data.m_pCraftFigures) EXPECT_TRUE(p->GetDirtyFlags() & cVI2_2DP::kDirtyData) << p->GetName();
  expectFigures("the team has the cost");
  // Crafting it runs a task; the cancel button stops it.
  ASSERT_EQ(pCrafting->CanCraftWeapon(0, e), 0u);
  pCrafting->CraftWeapon(0, e, false);
  ASSERT_TRUE(pCrafting->IsTaskActive(0));
  data.m_pCancelButton->RefreshData();
  EXPECT_TRUE(pCrafting->IsTaskActive(0)) << "a refresh alone is no press";
  EXPECT_TRUE(data.m_pCancelButton->GetColours().Equals(cVI2_ColourSet::FromPacked(NDS_PanelEquip::kColourWhite)));
  data.m_pCancelButton->RefreshDataAsUserAction();
  EXPECT_FALSE(pCrafting->IsTaskActive(0));
}

// The shipped HUD's chat in an online session (two devices of one confab
// stand for it): put away as the scene starts, its key shows the session's
// messages in the chat box on its plate, the scroll bar beside it, and the
// entry under it typing; what is typed goes to the session as the entry is
// accepted; the key again puts the chat away.
TEST_F(UICBMainGameTest, TheShippedChatShowsTheSessionsMessagesAndSendsWhatIsTyped) {
  OnlineHud online;
  ASSERT_NO_FATAL_FAILURE(EnterShippedHudOnline(online));
  QebPtr<NetChat>& pChat = online.pChat;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  ASSERT_TRUE(data.m_pChatBox && data.m_pChatEntry && data.m_pChatScrollbar && data.m_pChatMenu);
  ASSERT_EQ(data.m_pChatBox->GetType(), VI2UI_TYPE_CHAT_BOX);
  ASSERT_EQ(data.m_pChatEntry->GetType(), VI2UI_TYPE_TEXT_ENTRY);
  ASSERT_EQ(data.m_pChatScrollbar->GetType(), VI2UI_TYPE_SCROLLBAR);
  auto* pBox = static_cast<cVI2_2DChatBox*>(data.m_pChatBox);
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(data.m_pChatEntry);
  EXPECT_FALSE(data.m_pChatMenu->IsActiveWithParents()) << "put away as the scene starts";
  // A line of the session's, sent and come back.
  pChat->SendChat("hello");
  pChat->LogicalUpdate(1.0f / 60.0f);
  pChat->LogicalUpdate(1.0f / 60.0f);
  ASSERT_EQ(pChat->GetMessages().GetCount(), 1u);
  auto key = [this](int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
    UICB_SceneSupport::SetLastInputCode(0);
  };
  key(32);
  ASSERT_TRUE(data.m_bChatShown);
  EXPECT_TRUE(data.m_pChatMenu->IsActiveWithParents());
  EXPECT_TRUE(pEntry->IsEditing());
  // The box reads the session's messages; its bar scrolls it.
  EXPECT_EQ(cVI2_ChatStore::GetCurrent(), &pChat->GetMessages());
  EXPECT_EQ(static_cast<cVI2_2DScrollBar*>(data.m_pChatScrollbar)->GetControlled(), pBox);
  m_pScene->Update(0.0, 1.0f);
  // Each shows inside the view, the box and the entry over plates of their
  // size, the bar at the box's right.
  float afBox[4], afEntry[4], afBar[4];
  pBox->GetWorldRect(afBox);
  pEntry->GetWorldRect(afEntry);
  data.m_pChatScrollbar->GetWorldRect(afBar);
  for (const float* r : {afBox, afEntry, afBar}) {
    EXPECT_GT(r[2], 0.0f);
    EXPECT_GT(r[3], 0.0f);
    EXPECT_GE(r[0], -960.0f);
    EXPECT_LE(r[0] + r[2], 960.0f);
    EXPECT_LE(r[1], 540.0f);
    EXPECT_GE(r[1] - r[3], -540.0f);
  }
  EXPECT_LT(afEntry[1], afBox[1] - afBox[3]) << "the entry under the messages";
  EXPECT_NEAR(afBar[0], afBox[0] + afBox[2], 30.0f) << "the bar at the box's right";
  for (const char* pszPlate : {"PLT_ChatBack", "PLT_ChatEntry"}) {
    const cVI2_2DP* pPlate = m_pScene->FindItemByName(pszPlate);
    ASSERT_NE(pPlate, nullptr) << pszPlate;
    EXPECT_EQ(pPlate->GetParent(), data.m_pChatMenu) << pszPlate;
    EXPECT_TRUE(pPlate->IsActiveWithParents()) << pszPlate;
    EXPECT_LT(pPlate->GetLayer(), pBox->GetLayer()) << pszPlate;
  }
  // Typed and accepted: the line goes to the session, the entry empties.
  pEntry->SetText("good luck", true);
  pEntry->RefreshDataAsUserAction();
  EXPECT_EQ(pChat->GetQueuedCount(), 1u);
  EXPECT_TRUE(pEntry->GetText().empty());
  key(32);
  EXPECT_FALSE(data.m_bChatShown);
  EXPECT_FALSE(data.m_pChatMenu->IsActiveWithParents());
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  pEntry->EndEditFromScene();
  pChat = nullptr;
  Platform::SetConfab(QebPlatform::Confab());
  NetSetup::Destroy();
}

// What the shipped HUD's chat box shows goes to the log as the player sees
// it: the lines it holds as it opens, then each line another device says
// while it stands, told once; a line that comes while it is put away is
// told only when it opens again.
TEST_F(UICBMainGameTest, TheChatBoxLogsTheLinesItShowsAsItOpensAndAsTheyComeWhileItStands) {
  OnlineHud online;
  ASSERT_NO_FATAL_FAILURE(EnterShippedHudOnline(online));
  QebPtr<NetChat>& pChat = online.pChat;
  lobby_support::Devices& devices = *online.pDevices;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  // The other device's player says a line; this device's chat takes it in.
  const auto say = [&](const char* pszText) {
    devices.confabs[1].Send(
        NetChat::MakeLinePage(devices.confabs[1], lobby_support::Devices::Code(1, 0), pszText));
    pChat->LogicalUpdate(1.0f / 60.0f);
  };
  const auto key = [this](int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
    UICB_SceneSupport::SetLastInputCode(0);
  };
  const auto logOf = [](const std::function<void()>& act) {
    testing::internal::CaptureStdout();
    act();
    return testing::internal::GetCapturedStdout();
  };
  const auto told = [](const std::string& strLog) {
    std::string strLines;
    for (size_t uAt = strLog.find("HUD chat: "); uAt != std::string::npos;
         uAt = strLog.find("HUD chat: ", uAt + 1))
      strLines += strLog.substr(uAt, strLog.find('\n', uAt) + 1 - uAt);
    return strLines;
  };
  say("[colour=#FF0000]Bob:[/colour] first");
  ASSERT_EQ(pChat->GetMessages().GetCount(), 1u);
  EXPECT_EQ(told(logOf([&] { Update(); })), "") << "put away: nothing is shown";
  EXPECT_EQ(told(logOf([&] {
              key(32);
              Update();
            })),
            "HUD chat: the chat box opens: 1 line(s), the last \"Bob: first\"\n")
      << "the line that came before is shown with the box, and not told again";
  ASSERT_TRUE(data.m_bChatShown);
  EXPECT_EQ(told(logOf([&] {
              say("[colour=#FF0000]Bob:[/colour] second");
              Update();
              Update();
            })),
            "HUD chat: a line comes into the shown chat box: 2 line(s), the last \"Bob: second\"\n");
  // Put away while typing: a line then is told only as the box opens.
  key(32);
  ASSERT_FALSE(data.m_bChatShown);
  EXPECT_EQ(told(logOf([&] {
              say("[colour=#FF0000]Bob:[/colour] third");
              Update();
              key(32);
              Update();
            })),
            "HUD chat: the chat box opens: 3 line(s), the last \"Bob: third\"\n");
  key(32);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  if (auto* pEntry = static_cast<cVI2_2DTextEntry*>(data.m_pChatEntry)) pEntry->EndEditFromScene();
  pChat = nullptr;
  Platform::SetConfab(QebPlatform::Confab());
  NetSetup::Destroy();
}

// The shipped pause menu's restart, surrender and quit ask first: the
// entry's accept opens its dialog over the menu with the focus on "No" (the
// entry itself runs no field any more: its dialog's "Yes" holds the pause
// field the entry had); "No" and back close the dialog, the match still
// paused and the focus back on the entry, and while a dialog stands back
// and the pause key leave the menu as it is. Resume still acts at once.
TEST_F(UICBMainGameTest, TheShippedPausesRestartSurrenderAndQuitAskFirstAndNoOrBackReturnToTheMenu) {
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
  m_pScene->ActivateAll(0.0f);
  StartMatch();
  Enter();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  Cache()->m_bGameLogicActive = true;
  auto key = [this](int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
    UICB_SceneSupport::SetLastInputCode(0);
  };
  auto focused = [] { return cVI2_2DSystem::PeekNavigation()->GetFocusedItem(); };
  auto focus = [](cVI2_2DP* pItem) { cVI2_2DSystem::PeekNavigation()->SetFocusedItem(pItem); };
  // The items the keys move the focus between.
  auto navigable = [this] {
    std::vector<const cVI2_2DP*> items;
    const cVI2_FocusSystem& system = m_pScene->GetFocusSystem();
    for (int32_t i = 0; i < system.GetNavigationCount(); ++i) items.push_back(system.GetNavigationItem(i));
    std::sort(items.begin(), items.end());
    return items;
  };
  auto sorted = [](std::vector<const cVI2_2DP*> items) {
    std::sort(items.begin(), items.end());
    return items;
  };
  Update();
  key(22);
  ASSERT_TRUE(Cache()->m_bPaused);
  ASSERT_EQ(focused(), data.m_pResumeButton);
  EXPECT_TRUE(data.m_pResumeButton->HasDataBinding());
  // "Options" leaves through the scene's third link, dropping what the
  // options had not applied (the options' revert field).
  cVI2_2DP* pOptionsEntry = m_pScene->FindItemByName("TXT_PauseOptions");
  ASSERT_NE(pOptionsEntry, nullptr);
  EXPECT_EQ(pOptionsEntry->GetNDSID().m_FieldID.ToU32(), 0x2EE20213u);
  EXPECT_EQ(pOptionsEntry->GetNDSID().m_ExitID.ToU32(), XID(FLOW_TYPE_LINK, 3).ToU32());
  struct Question {
    const char* pszEntry;
    cVI2_2DP* pDialog;
    uint32_t uField;
  };
  const Question questions[] = {{"TXT_PauseRestart", data.m_pRestartGameDialog, 0x2EE2009Du},
                                {"TXT_PauseSurrender", data.m_pSurrenderDialog, 0x2EE2009Eu},
                                {"TXT_PauseQuit", data.m_pExitGameDialog, 0x2EE2009Fu}};
  for (int i = 0; i < UICB_MainGameData::kPauseQuestions; ++i) {
    SCOPED_TRACE(questions[i].pszEntry);
    const UICB_MainGameData::PauseQuestion& question = data.m_PauseQuestions[i];
    ASSERT_NE(question.m_pDialog, nullptr);
    ASSERT_EQ(question.m_pDialog, questions[i].pDialog);
    ASSERT_STREQ(question.m_pEntry->GetName(), questions[i].pszEntry);
    EXPECT_FALSE(question.m_pEntry->HasDataBinding());
    EXPECT_EQ(question.m_pYes->GetNDSID().m_FieldID.ToU32(), questions[i].uField);
    EXPECT_FALSE(question.m_pNo->HasDataBinding());
    EXPECT_TRUE(question.m_pYes->IsDescendantOf(question.m_pDialog));
    EXPECT_TRUE(question.m_pNo->IsDescendantOf(question.m_pDialog));
    for (cVI2_2DP* pCloser : {static_cast<cVI2_2DP*>(nullptr), question.m_pNo}) {
      focus(question.m_pEntry);
      key(11);
      EXPECT_TRUE(question.m_pDialog->IsActiveWithParents());
      EXPECT_TRUE(IsPauseDialogOpen());
      EXPECT_EQ(focused(), question.m_pNo);
      // Only the dialog's answers take the focus.
      EXPECT_EQ(navigable(), sorted({question.m_pYes, question.m_pNo}));
      // The pause key does nothing while it stands.
      key(22);
      EXPECT_TRUE(Cache()->m_bPaused);
      EXPECT_TRUE(question.m_pDialog->IsActiveWithParents());
      if (pCloser == nullptr) {
        key(12);
      } else {
        focus(pCloser);
        key(11);
      }
      EXPECT_FALSE(question.m_pDialog->IsActiveWithParents());
      EXPECT_TRUE(Cache()->m_bPaused);
      EXPECT_TRUE(data.m_pPause->IsActiveWithParents());
      EXPECT_EQ(focused(), question.m_pEntry);
      EXPECT_EQ(navigable(), sorted({data.m_pResumeButton, data.m_PauseQuestions[0].m_pEntry,
                                     data.m_PauseQuestions[1].m_pEntry, data.m_PauseQuestions[2].m_pEntry,
                                     pOptionsEntry, data.m_pControllerRemapList}));
    }
  }
  // A dialog taken away under its focus gives the focus back to its entry.
  UICB_MainGameData::PauseQuestion& surrender = data.m_PauseQuestions[1];
  focus(surrender.m_pEntry);
  key(11);
  ASSERT_EQ(focused(), surrender.m_pNo);
  surrender.m_pDialog->SetActive(false);
  Update();
  EXPECT_EQ(focused(), surrender.m_pEntry);
  // Back with no dialog closes the pause, and closing it takes any dialog
  // away.
  key(11);
  ASSERT_TRUE(surrender.m_pDialog->IsActiveWithParents());
  ClosePause();
  EXPECT_FALSE(surrender.m_pDialog->HasFlags(cVI2_2DP::kFlagActive));
  key(22);
  ASSERT_TRUE(Cache()->m_bPaused);
  key(12);
  EXPECT_FALSE(Cache()->m_bPaused);
}

// The shipped pause menu's controls list: opening the pause takes the
// player's bindings afresh from the save (here with Jump rebound to J) and
// the list shows one row per remappable action, its name and its key, as
// many rows as its box holds; a list longer than its box scrolls with the
// focus, and the bindings are read again at the next opening.
TEST_F(UICBMainGameTest, TheShippedPauseMenusControlsListShowsThePlayersBindingsAndScrolls) {
  constexpr uint64_t kGamer = 0x0110000100000157ull;
  SaveGameMan::GetInstance()->Clear();
  ASSERT_TRUE(savetest::StartWithProgramTemplate());
  SaveGame::AddGamer(kGamer);
  SaveGameHelper::SetPrimaryGamer(kGamer);
  UserMan::GetInstance()->Clear();
  const Sibling player(QebPlatform::Gamer::CreateLocal(kGamer), 0);
  UserMan::GetInstance()->SetPeep(0, true, player);
  UserMan::SetPrimaryPeep(0);
  std::string strBinder = "Binder = {\n  Jump = Get { Source = Keyboard; Action = J; }\n";
  for (int i = 1; i < 20; ++i)
    strBinder += "  Action" + std::to_string(i) + " = Get { Source = Keyboard; Action = F" + std::to_string(i) + "; }\n";
  strBinder += "}\n";
  const QebPtr<QebScript::Datum> pSaved =
      QebScript::Datum::Parse("map", strBinder.c_str(), strBinder.c_str() + strBinder.size());
  ASSERT_TRUE(pSaved);
  SaveGameHelper::SetBinder(player, pSaved->GetChildCount() == 1 ? pSaved->GetChild(0) : pSaved.Get());
  // The game's fields over the shipped data-binding database, which the
  // list and its rows are bound to.
  cNDS_System fields;
  ASSERT_TRUE(uicbtest::LoadShippedFields(fields));
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedHud(*m_pScene, strErrors)) << strErrors;
  m_pScene->ActivateAll(0.0f);
  StartMatch();
  Enter();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  ASSERT_NE(data.m_pControllerRemapList, nullptr);
  ASSERT_EQ(data.m_pControllerRemapList->GetType(), VI2UI_TYPE_LIST);
  auto* pList = static_cast<cVI2_2DList*>(data.m_pControllerRemapList);
  EXPECT_TRUE(pList->IsDescendantOf(data.m_pControllerRemapMenu));
  EXPECT_TRUE(data.m_pControllerRemapMenu->IsDescendantOf(data.m_pPause));
  // The scene's refresh of the list's data (this test scene is not the
  // flow's current one): the list, then its rows' fields.
  auto refresh = [&pList] {
    pList->RefreshData();
    for (cVI2_2DP* pRow : pList->GetRows())
      for (cVI2_2DP* pChild = pRow->GetFirstChild(); pChild; pChild = pChild->GetNext()) pChild->RefreshData();
  };
  Cache()->m_bGameLogicActive = true;
  Update();
  UICB_SceneSupport::SetLastInputCode(22);
  Update();
  UICB_SceneSupport::SetLastInputCode(0);
  ASSERT_TRUE(Cache()->m_bPaused);
  ASSERT_NE(Cache()->GetKeyBindingEdit(), nullptr);
  EXPECT_EQ(Cache()->GetKeyBindingEdit()->GetChildCount(), 20u);
  refresh();
  EXPECT_TRUE(data.m_pControllerRemapMenu->IsActiveWithParents());
  ASSERT_TRUE(pList->AreRowsBuilt());
  // The rows the box holds (400 high, rows of 40), fewer than the actions.
  const std::vector<cVI2_2DP*>& rows = pList->GetRows();
  ASSERT_GE(rows.size(), 10u);
  ASSERT_LT(rows.size(), 20u);
  auto rowText = [](const cVI2_2DP* pRow, const char* pszName) {
    for (const cVI2_2DP* pChild = pRow->GetFirstChild(); pChild; pChild = pChild->GetNext())
      if (std::strncmp(pChild->GetName(), pszName, std::strlen(pszName)) == 0) return TextOf(pChild);
    return std::string("(no ") + pszName + ")";
  };
  EXPECT_EQ(rowText(rows[0], "TXT_ActionName"), "Gui.Controls.Jump");
  EXPECT_EQ(rowText(rows[0], "TXT_ActionBinding"), "J");
  EXPECT_EQ(rowText(rows[1], "TXT_ActionName"), "Gui.Controls.Action1");
  EXPECT_EQ(rowText(rows[1], "TXT_ActionBinding"), "Gui.Keyboard.F1");
  // Down from the box's last row scrolls: the first row shows the second
  // action.
  // (One row more than the box holds is built, for the scrolling.)
  const size_t uShown = rows.size() - 1;
  for (size_t i = 0; i < uShown; ++i) {
    pList->StepDown(false, 1);
    refresh();
  }
  EXPECT_EQ(pList->GetCurrentElement(), static_cast<int32_t>(uShown));
  EXPECT_EQ(rowText(pList->GetRows()[0], "TXT_ActionName"), "Gui.Controls.Action1") << pList->GetCurrentElement();
  // A binding changed meanwhile shows at the next opening.
  UICB_SceneSupport::SetLastInputCode(22);
  Update();
  UICB_SceneSupport::SetLastInputCode(0);
  ASSERT_FALSE(Cache()->m_bPaused);
  pSaved->Find("Binder.Jump.Action") ? pSaved->Find("Binder.Jump.Action")->SetValueText("K")
                                     : pSaved->Find("Jump.Action")->SetValueText("K");
  SaveGameHelper::SetBinder(player, pSaved->GetChildCount() == 1 ? pSaved->GetChild(0) : pSaved.Get());
  Update();
  UICB_SceneSupport::SetLastInputCode(22);
  Update();
  UICB_SceneSupport::SetLastInputCode(0);
  ASSERT_TRUE(Cache()->m_bPaused);
  refresh();
  // (The list keeps its place: back up to its first row.)
  for (size_t i = 0; i < uShown; ++i) {
    pList->StepUp(false, 1);
    refresh();
  }
  EXPECT_EQ(pList->GetCurrentElement(), 0);
  EXPECT_EQ(rowText(pList->GetRows()[0], "TXT_ActionName"), "Gui.Controls.Jump");
  EXPECT_EQ(rowText(pList->GetRows()[0], "TXT_ActionBinding"), "K");
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  UserMan::GetInstance()->Clear();
  SaveGameHelper::SetPrimaryGamer(0);
  SaveGameMan::GetInstance()->Clear();
}

TEST_F(UICBMainGameTest, WithoutTurnStatisticsTheUpdateStopsAndTheHideRequestHidesTheMaster) {
  cVI2_2DP* pMaster = Item("MNU_Master");
  cVI2_2DP* pSurrender = Item("MNU_SurrenderDialog");
  Enter();
  Update(3);
  EXPECT_EQ(State(), kHudState_Start);
  EXPECT_EQ(Reports("TeamLogic::GetInstance()"), 0);
  StartMatch();
  // Offline, placement takes the surrender dialog away.
  m_pTurn->SetInPlacement(true);
  Update();
  EXPECT_FALSE(pSurrender->IsActiveWithParents());
  EXPECT_EQ(State(), kHudState_WaitForOpen);
  // The hide request ends the update before the state machine.
  Cache()->m_bHideZarnHUD = true;
  Cache()->m_bTurnStarted = true;
  Update(2);
  EXPECT_FALSE(pMaster->IsActiveWithParents());
  EXPECT_EQ(State(), kHudState_WaitForOpen);
  Cache()->m_bHideZarnHUD = false;
  Update();
  EXPECT_TRUE(pMaster->IsActiveWithParents());
  EXPECT_EQ(State(), kHudState_BetweenTurns);
}

TEST_F(UICBMainGameTest, TheStateMachineFollowsTurnsHotSeatsAndTheRoundsEnd) {
  Enter();
  StartMatch();
  // Each step: what the match does, then the state after one update.
  struct Step {
    const char* pszWhat;
    std::function<void()> act;
    int32_t iState;
  };
  BaseTurnStats* t = nullptr;
  const std::vector<Step> kSteps = {
      {"entered", [] {}, kHudState_WaitForOpen},
      {"still closed", [] {}, kHudState_WaitForOpen},
      {"open", [this] { Cache()->m_bTurnStarted = true; }, kHudState_BetweenTurns},
      {"no control yet", [] {}, kHudState_BetweenTurns},
      {"control", [&t] { t->SetPlayerInControl(true); }, kHudState_TurnStart},
      {"turn start", [] {}, kHudState_InTurn},
      {"gadget", [&t] { t->SignalGadgetDone(); }, kHudState_GadgetDone},
      {"after gadget", [] {}, kHudState_AfterGadget},
      {"clock left", [&t] { t->SetTurnTime(3.0f); }, kHudState_AfterGadget},
      {"turn over", [&t] { t->SetPlayerInControl(false), t->SetTurnTime(0.0f); }, kHudState_TurnOver},
      {"between", [] {}, kHudState_BetweenTurns},
      {"hot seat", [&t] { t->SetInHotSeatTime(true); }, kHudState_HotSeatStart},
      {"hot seat runs", [] {}, kHudState_HotSeat},
      {"hot seat waits", [] {}, kHudState_HotSeat},
      {"hot seat taken", [&t] { t->SetInHotSeatTime(false), t->SetPlayerInControl(true); }, kHudState_TurnStart},
      {"second turn", [&t] { t->AcknowledgeGadgetDone(); }, kHudState_InTurn},
      {"turn ends", [this] { m_pTurnEnder->Signal(BaseFlowEnder::kEnd_Ended); }, kHudState_TurnEnding},
      {"after end", [] {}, kHudState_AfterTurnEnd},
      {"hot seat after end", [&t] { t->SetPlayerInControl(false), t->SetInHotSeatTime(true), t->SetTurnTime(2.0f); },
       kHudState_HotSeatStart},
      {"hot seat again", [] {}, kHudState_HotSeat},
      {"round ends", [this, &t] { t->SetInHotSeatTime(false), m_pRoundEnder->Signal(BaseFlowEnder::kEnd_Ended); },
       kHudState_RoundOver},
      {"round over", [] {}, kHudState_RoundOverWaiting},
      {"waits", [] {}, kHudState_RoundOverWaiting},
  };
  t = m_pTurn.Get();
  testing::internal::CaptureStdout();
  for (const Step& step : kSteps) {
    // (The gadget's signal is the turn statistics' own pulse: the HUD only
    // reads it, so a test clears it as the turn logic would.)
    if (std::string(step.pszWhat) == "second turn") {
      QebPtr<BaseTurnStats> pFresh = new BaseTurnStats;
      m_pTurn = nullptr;
      m_pTurn = pFresh;
      t = m_pTurn.Get();
      t->SetPlayerInControl(true);
      t->SetTurnTime(10.0f);
    }
    step.act();
    Update();
    EXPECT_EQ(State(), step.iState) << step.pszWhat;
  }
  const std::string strLog = testing::internal::GetCapturedStdout();
  // The log names every change of state.
  EXPECT_NE(strLog.find("HUD state 0 -> 1\n"), std::string::npos);
  EXPECT_NE(strLog.find("HUD state 3 -> 4\n"), std::string::npos);
  EXPECT_NE(strLog.find("HUD state 7 -> 10\n"), std::string::npos);
  EXPECT_NE(strLog.find("HUD state 11 -> 12\n"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("HUD state 13 ->"), std::string::npos) << strLog;
}

// Hot-seat time sends the HUD to its hot-seat start from the turn (3),
// after a gadget (5), after a turn's end (7) and between turns (9); a turn
// that starts without one goes from between turns straight to its start.
TEST_F(UICBMainGameTest, HotSeatTimeStartsTheHotSeatFromEachStateThatWaitsOnTheTurn) {
  Enter();
  StartMatch();
  Update();
  const struct {
    int32_t iFrom;
    bool bHotSeat;
    int32_t iTo;
  } kCases[] = {{kHudState_InTurn, true, kHudState_HotSeatStart},
                {kHudState_AfterGadget, true, kHudState_HotSeatStart},
                {kHudState_AfterTurnEnd, true, kHudState_HotSeatStart},
                {kHudState_BetweenTurns, true, kHudState_HotSeatStart},
                {kHudState_BetweenTurns, false, kHudState_TurnStart}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.iFrom << (c.bHotSeat ? " in hot seat" : " in control"));
    m_pTurn->SetInHotSeatTime(c.bHotSeat);
    m_pTurn->SetPlayerInControl(!c.bHotSeat);
    m_pTurn->SetTurnTime(20.0f);
    gUICB_MainGame_DATA.m_iHudState = c.iFrom;
    UpdateHudState();
    EXPECT_EQ(State(), c.iTo);
  }
}

TEST_F(UICBMainGameTest, TheTurnAndRoundTimersShowTheirClocksPulseAtTheEndAndKeepAnUnchangedText) {
  cVI2_2DP* pTurnTimer = Text("TXT_TurnTime_01");
  cVI2_2DP* pRoundTimer = Text("TXT_RoundTime_01");
  Enter();
  StartMatch();
  gUICB_MainGame_DATA.m_iHudState = kHudState_InTurn;
  struct Case {
    float fClock;
    const char* pszText;
    float fScale;  // the pulse's scale
    float fGreen;  // the pulse's green (and blue), of 1
  };
  const Case kCases[] = {
      {4.3f, "05", 1.0f, 255.0f / 255.0f},  // f 0.3: below the half, no swelling
      {4.75f, "05", 1.25f, 127.0f / 255.0f},
      {5.0f, "06", 1.0f, 1.0f},
      {0.05f, "01", 1.0f, 1.0f},  // below a tenth: no pulse
      {20.0f, "21", 1.0f, 1.0f},
  };
  for (const Case& c : kCases) {
    m_pTurn->SetTurnTime(c.fClock);
    UpdateTimers();
    EXPECT_EQ(TextOf(pTurnTimer), c.pszText) << c.fClock;
    EXPECT_FLOAT_EQ(pTurnTimer->GetScale().x, c.fScale) << c.fClock;
    EXPECT_NEAR(pTurnTimer->GetColours().GetCorner(0).g, c.fGreen, 1e-6f) << c.fClock;
  }
  // Outside the turn the scheme's turn time shows, grey-blue.
  gUICB_MainGame_DATA.m_iHudState = kHudState_BetweenTurns;
  UpdateTimers();
  EXPECT_EQ(TextOf(pTurnTimer), "45");
  EXPECT_NEAR(pTurnTimer->GetColours().GetCorner(0).r, 125.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(pTurnTimer->GetColours().GetCorner(0).b, 157.0f / 255.0f, 1e-6f);
  // The same text is not set again.
  const uint32_t uSet = gUICB_MainGame_DATA.m_uTimerTextsSet;
  UpdateTimers();
  UpdateTimers();
  EXPECT_EQ(gUICB_MainGame_DATA.m_uTimerTextsSet, uSet);

  // The round clock: the time left, a blank when unlimited; a match of
  // type 1 counts the elapsed time with hundredths.
  const struct {
    uint32_t uType;
    uint8_t uMinutes;
    float fRoundTime;
    const char* pszText;
  } kRounds[] = {{0, 5, 90.0f, "01:30"}, {0, 5, 0.0f, "00:00"}, {0, 255, 3600.0f, " "}, {1, 5, 65.5f, "01:05.50"},
                 {1, 5, 0.0f, "00:00.00"}};
  for (const auto& r : kRounds) {
    MatchSpec::Kill();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetType(static_cast<eMatchType>(r.uType));
    MatchSpec::SetRoundTimeMins(r.uMinutes);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pRound->SetRoundTime(r.fRoundTime);
    UpdateTimers();
    EXPECT_EQ(TextOf(pRoundTimer), r.pszText) << r.fRoundTime;
  }
}

TEST_F(UICBMainGameTest, TheWindPicksItsAnimationByLevelAndRestartsItOnlyWhenTheLevelChanges) {
  auto* pWindItem = static_cast<cVI2_2DQeb*>(Item("QEB_Wind", nullptr, VI2UI_TYPE_QEB));
  ASSERT_NE(pWindItem, nullptr);
  Enter();
  StartMatch();
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  // Without its resource the indicator is reported and names nothing.
  m_pTurn->SetWind(0.5f);
  UpdateWindIndicator();
  EXPECT_EQ(Reports("targetResource != NULL && \"Missing HU_WindIndicator_01.xDesc!\""), 1);
  EXPECT_STREQ(gUICB_MainGame_DATA.m_szWindAnimation, "");
  EXPECT_FALSE(pWindItem->IsDataPending());
  cRM_Resource* pWind = pResources->CreateResource(cRM_System::kTypeScene, -1);
  ASSERT_NE(pWind, nullptr);
  pWind->SetFileName(kWindResource);
  ASSERT_NE(pResources->FindResource(kWindResource, cRM_System::kTypeScene), nullptr);
  // Each new level gives the engine object the indicator's resource and
  // the level's animation alone, looped, from its start at its next draw;
  // the same level again leaves it playing.
  const struct {
    float fWind;
    const char* pszAnimation;
    uint32_t uRestarts;
  } kCases[] = {{0.95f, "WindSpeedr09", 1}, {0.91f, "WindSpeedr09", 1}, {-0.05f, "WindSpeed00", 2},
                {-0.35f, "WindSpeedl03", 3}, {2.0f, "WindSpeedr10", 4},  {3.5f, "WindSpeedr10", 4},
                {0.0f, "WindSpeed00", 5},    {-1.5f, "WindSpeedl10", 6}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fWind);
    pWindItem->SetDataPending(false);
    pWindItem->AddAnimation("Leftover");
    m_pTurn->SetWind(c.fWind);
    UpdateWindIndicator();
    EXPECT_STREQ(gUICB_MainGame_DATA.m_szWindAnimation, c.pszAnimation);
    EXPECT_EQ(gUICB_MainGame_DATA.m_uWindRestarts, c.uRestarts);
    const bool bRestarted = pWindItem->IsDataPending();
    EXPECT_EQ(bRestarted, pWindItem->GetAnimationQueue().size() == 1u) << "a restart empties the queue first";
    if (!bRestarted) continue;
    EXPECT_EQ(pWindItem->GetAnimationQueue(), (std::vector<std::string>{c.pszAnimation}));
    EXPECT_EQ(pWindItem->GetQueueIndex(), 0u);
    EXPECT_EQ(pWindItem->GetDataResourceID(), pWind->GetID().ToU32());
    EXPECT_TRUE(pWindItem->IsDataLooping());
  }
  pResources->DestroyAllResources();
}

TEST_F(UICBMainGameTest, CommentaryShowsPriorityLinesFirstOneAtATime) {
  const CommentaryPanel panel = EnterWithCommentaryPanel();
  // The panel starts near the end of its hide animation.
  EXPECT_TRUE(panel.pHide->IsActive());
  EXPECT_FLOAT_EQ(panel.pHide->GetTime(), kCommentaryStartTime);
  m_pComments->AddTimedMessage("queued one", 1.0f, false);
  m_pComments->AddTimedMessage("queued two", 1.0f, false);
  m_pComments->ShowPriorityMessage("priority", 0.5f);
  std::vector<std::string> shown;
  // Play the panel's animations as the toolkit would: 2 per update.
  for (int i = 0; i < 400 && shown.size() < 3; ++i) {
    const int32_t iBefore = gUICB_MainGame_DATA.m_iCommentaryState;
    UpdateCommentaryPanel();
    if (iBefore == 0 && gUICB_MainGame_DATA.m_iCommentaryState == 2) shown.push_back(TextOf(panel.pText));
    for (cVI2_2DEvent* pEvent : {panel.pHide, panel.pShow})
      if (pEvent->IsActive()) pEvent->SetTimes(pEvent->GetTime() + 2.0f, pEvent->GetTime());
    // The HUD's clock moves one logic step per scene update.
    Update();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"priority", "queued one", "queued two"}));
}

// A priority line that comes while a line shows cuts it short without its
// hide animation, and is shown next. The panel's events play as the
// toolkit plays them: an event that reaches its end stops and rewinds to 0,
// so the hide animation that never started is not at its end either.
TEST_F(UICBMainGameTest, APriorityLineCutsTheShownLineShortAndTheLinesAfterItStillShow) {
  const CommentaryPanel panel = EnterWithCommentaryPanel();
  // 2 a update, 40 long; then the HUD's clock moves one logic step.
  const auto PlayEvents = [&] {
    for (cVI2_2DEvent* pEvent : {panel.pHide, panel.pShow}) {
      if (!pEvent->IsActive()) continue;
      pEvent->SetTimes(pEvent->GetTime() + 2.0f, pEvent->GetTime());
      if (pEvent->GetTime() >= 40.0f) pEvent->StopAndRewind();
    }
    Update();
  };
  for (const int32_t iCutIn : {2, 1}) {
    SCOPED_TRACE(iCutIn == 2 ? "while showing" : "while shown");
    m_pComments->AddTimedMessage("first", 5.0f, false);
    std::vector<std::string> shown;
    bool bCutIn = false;
    for (int i = 0; i < 2000 && shown.size() < 3; ++i) {
      const int32_t iBefore = gUICB_MainGame_DATA.m_iCommentaryState;
      UpdateCommentaryPanel();
      if (iBefore == 0 && gUICB_MainGame_DATA.m_iCommentaryState == 2) shown.push_back(TextOf(panel.pText));
      if (!bCutIn && !shown.empty() && gUICB_MainGame_DATA.m_iCommentaryState == iCutIn) {
        m_pComments->ShowPriorityMessage("cut in", 0.5f);
        // A line queued after it waits for its turn.
        m_pComments->AddTimedMessage("after", 0.5f, false);
        bCutIn = true;
      }
      PlayEvents();
    }
    EXPECT_TRUE(bCutIn);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "cut in", "after"}));
    // Let the last line go before the next case.
    for (int i = 0; i < 2000 && gUICB_MainGame_DATA.m_iCommentaryState != 0; ++i) {
      UpdateCommentaryPanel();
      PlayEvents();
    }
  }
}

TEST_F(UICBMainGameTest, TeamCellsTakeTheBottomSlotsWithTheHealthierAboveAndEqualHealthsInTeamOrder) {
  cVI2_2DP* pPlayers = Item("MNU_Players");
  cVI2_2DP* apCells[6];
  cVI2_2DP* apBars[6];
  for (int i = 0; i < 6; ++i) {
    char acName[24];
    std::snprintf(acName, sizeof(acName), "MNU_Player_%02d", i + 1);
    apCells[i] = Item(acName, pPlayers);
    apCells[i]->SetPosition(20.0f, 100.0f + 50.0f * static_cast<float>(i));
    std::snprintf(acName, sizeof(acName), "PLY_HealthBar_%02d", i + 1);
    apBars[i] = Item(acName, apCells[i]);
  }
  const struct {
    std::vector<uint32_t> health;
    std::vector<float> y;  // the target y of each team's cell
    int32_t iLeader;       // the round statistics' leading team
  } kCases[] = {
      // Two teams: the two bottom slots (350 and 300), the healthier above.
      {{40, 90}, {350.0f, 300.0f}, 1},
      {{90, 40}, {300.0f, 350.0f}, 0},
      // Equal healths: the lower team index in the lower slot, the higher
      // on top, leading.
      {{60, 60}, {350.0f, 300.0f}, 1},
      {{10, 30, 20}, {350.0f, 250.0f, 300.0f}, 1},
  };
  for (const auto& c : kCases) {
    UICB_Scene_MainGame::ResetData();
    m_pTeams = nullptr;
    m_pZarns = nullptr;
    MatchSpec::Kill();
    OpenMatch(static_cast<uint32_t>(c.health.size()), c.health);
    StartMatch();
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    for (uint32_t t = 0; t < c.health.size(); ++t)
      m_pRound->SetTeamHealth(static_cast<int32_t>(t), static_cast<int32_t>(c.health[t]));
    Enter();
    EXPECT_EQ(m_pRound->GetLeadingTeam(), -1);
    UpdateTeamHealthPanel();
    for (size_t t = 0; t < c.y.size(); ++t)
      EXPECT_EQ(gUICB_MainGame_DATA.m_afCellTargets[t][1], c.y[t]) << c.health[0] << " team " << t;
    EXPECT_EQ(m_pRound->GetLeadingTeam(), c.iLeader) << c.health[0];
    // Cells past the teams are put away.
    EXPECT_FALSE(apCells[5]->IsActiveWithParents());
    // The cells glide to their targets and the bars ease to the fractions.
    for (int i = 0; i < 200; ++i) UpdateTeamHealthPanel();
    for (size_t t = 0; t < c.y.size(); ++t) {
      EXPECT_NEAR(apCells[t]->GetY(), c.y[t], 0.5f) << t;
      uint32_t uLargest = 0;
      for (uint32_t h : c.health) uLargest = h > uLargest ? h : uLargest;
      EXPECT_NEAR(apBars[t]->GetScale().x, static_cast<float>(c.health[t]) / static_cast<float>(uLargest), 1e-3f);
    }
    // They move with the panel.
    HideTeamPanel();
    for (int i = 0; i < 200; ++i) UpdateTeamHealthPanel();
    EXPECT_EQ(gUICB_MainGame_DATA.m_iTeamPanelState, 0);
    EXPECT_FALSE(pPlayers->IsActiveWithParents());
    ShowTeamPanel();
    for (int i = 0; i < 200; ++i) UpdateTeamHealthPanel();
    EXPECT_EQ(gUICB_MainGame_DATA.m_iTeamPanelState, 1);
    EXPECT_NEAR(pPlayers->GetX(), 0.0f, 1.0f);
    UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  }
}

// During a turn the team panel comes back only when a creature asks for it
// (its health changed): the request shows the panel, re-sorts the cells by
// the new healths and is served once; without it a hidden panel stays away.
TEST_F(UICBMainGameTest, ACreaturesRequestBringsTheHiddenTeamPanelBackResortedOnce) {
  cVI2_2DP* pPlayers = Item("MNU_Players");
  for (int i = 0; i < 6; ++i) {
    char acName[24];
    std::snprintf(acName, sizeof(acName), "MNU_Player_%02d", i + 1);
    Item(acName, pPlayers)->SetPosition(20.0f, 100.0f + 50.0f * static_cast<float>(i));
  }
  MatchSpec::Kill();
  OpenMatch(2, {100, 100});
  StartMatch();
  m_pZarns = new ZarnMan;
  m_pZarns->Initialize();
  m_pTeams = new TeamLogic;
  m_pTeams->Initialize();
  m_pRound->SetTeamHealth(0, 100);
  m_pRound->SetTeamHealth(1, 90);
  Enter();
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  data.m_iHudState = kHudState_InTurn;
  UpdateTeamHealthPanel();
  // Team 0 is the healthier: the upper of the two bottom slots.
  EXPECT_EQ(data.m_afCellTargets[0][1], 300.0f);
  HideTeamPanel();
  for (int i = 0; i < 200; ++i) UpdateTeamHealthPanel();
  ASSERT_EQ(data.m_iTeamPanelState, 0);
  // Team 0 is hurt below team 1; nothing asks yet: the panel stays away and
  // the cells keep their places.
  m_pRound->SetTeamHealth(0, 40);
  for (int i = 0; i < 5; ++i) UpdateTeamHealthPanel();
  EXPECT_EQ(data.m_iTeamPanelState, 0);
  EXPECT_EQ(data.m_afCellTargets[0][1], 300.0f);
  m_pTurn->RequestTeamPanelRefresh();
  UpdateTeamHealthPanel();
  EXPECT_FALSE(m_pTurn->IsTeamPanelRefreshRequested());
  EXPECT_EQ(data.m_iTeamPanelState, 2);
  EXPECT_TRUE(pPlayers->IsActiveWithParents());
  EXPECT_EQ(data.m_afCellTargets[0][1], 350.0f);
  EXPECT_EQ(data.m_afCellTargets[1][1], 300.0f);
  EXPECT_NEAR(data.m_afHealthFractions[0], 0.4f, 1e-6f);
  // Served once: hidden again, it stays hidden.
  for (int i = 0; i < 200; ++i) UpdateTeamHealthPanel();
  HideTeamPanel();
  for (int i = 0; i < 200; ++i) UpdateTeamHealthPanel();
  EXPECT_EQ(data.m_iTeamPanelState, 0);
}

TEST_F(UICBMainGameTest, AStaleOnlineSessionIsLeftOnceAndALocalMatchNeverLeaves) {
  NetSetup::Create();
  NetSetup* pSetup = NetSetup::GetInstance();
  Enter();
  StartMatch();
  const struct {
    uint32_t uLobby;
    uint32_t uSlots;
    uint32_t uLeaves;
  } kCases[] = {{NetSetup::kLobbyType_Local, 2, 0}, {NetSetup::kLobbyType_None, 2, 0},
                {NetSetup::kLobbyType_Public, 2, 1}, {NetSetup::kLobbyType_RankedTwoPlayer, 0, 0}};
  for (const auto& c : kCases) {
    pSetup->SetLobbyKind(c.uLobby);
    pSetup->SetNumOccupiedSlots(c.uSlots);
    const uint32_t uLeavesBefore = pSetup->GetLeaveCount();
    Update(5);
    EXPECT_EQ(pSetup->GetLeaveCount() - uLeavesBefore, c.uLeaves) << c.uLobby;
  }
  NetSetup::Destroy();
}

// The HUD as the flow's current scene: one input action is handled in one
// update, so the update clears the toolkit's last input code; a HUD scene
// that is not the flow's current one leaves the code to the scene that is.
class UICBMainGameFlowTest : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    FlowSceneTest::SetUp();
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    NUI_Cache::Create();
    UICB_Scene_MainGame::ResetData();
    m_pTurn = new BaseTurnStats;
  }
  void TearDown() override {
    m_pTurn = nullptr;
    NUI_Cache::Destroy();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
    FlowSceneTest::TearDown();
  }
  QebPtr<BaseTurnStats> m_pTurn;
  QebAssertCapture m_Asserts;
};

TEST_F(UICBMainGameFlowTest, TheInputCodeIsClearedOnlyWhileTheHudIsTheCurrentScene) {
  UICBInterface_ALL_SCENE::UICallback_MainGame(m_pScene->GetRoot(), 1);
  // (An earlier suite of this program that re-roots the UI's files leaves
  // the one-scene flow unable to find its scene file; alone, or before it,
  // the flow's scene loads.)
  if (m_pScene->GetFlowNode() == nullptr) GTEST_SKIP() << "the flow's scene file was not found";
  ASSERT_NE(gUICB_MainGame_DATA.m_pFlowScene, nullptr);
  UICB_SceneSupport::SetLastInputCode(11);
  UICBInterface_ALL_SCENE::UICallback_MainGame(m_pScene->GetRoot(), 2);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  UICBInterface_ALL_SCENE::UICallback_MainGame(m_pScene->GetRoot(), 3);
  // A scene of its own, outside the flow.
  cVI2_2DScene loose;
  loose.Initialise(0);
  UICBInterface_ALL_SCENE::UICallback_MainGame(loose.GetRoot(), 1);
  UICB_SceneSupport::SetLastInputCode(11);
  UICBInterface_ALL_SCENE::UICallback_MainGame(loose.GetRoot(), 2);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 11);
  UICBInterface_ALL_SCENE::UICallback_MainGame(loose.GetRoot(), 3);
  UICB_SceneSupport::SetLastInputCode(0);
}

// A scene the pause menu leads to (the audio options) stands over the
// paused HUD: the back and pause inputs are that scene's, and the pause
// stays open under it. Once the HUD is the current scene again, what was
// released while it was covered and the release of a back key pressed
// while it was covered (the back that left the scene on top) are dropped;
// the next back is the pause menu's own and closes it.
class UICBMainGameCoverTest : public UICBMainGameFlowTest {
 protected:
  void SetUp() override {
    UICBMainGameFlowTest::SetUp();
    m_Dir.Write("b.scn", kEmptyScene);
    gRFlowSystem.Shutdown();
    std::string strFlow = OneSceneFlow();
    const std::string strSceneB = "{\"m_id\": " + std::to_string(XID(FLOW_TYPE_SCENE, 3).ToU32()) +
                                  ", \"m_Name\": \"B\", \"m_MenuFilename\": \"" + m_Dir.Path("b.scn") +
                                  "\", \"m_MusicName\": \"None\"}";
    const size_t uLoop = strFlow.find("\"loopMax\": 2");
    ASSERT_NE(uLoop, std::string::npos);
    strFlow.replace(uLoop, 12, "\"loopMax\": 3");
    strFlow.insert(strFlow.size() - 2, ", \"2\": " + strSceneB);
    ASSERT_TRUE(gRFlowSystem.InitialiseFromText(strFlow, "system.flw")) << gRFlowSystem.GetError();
    ASSERT_NE(gRFlowSystem.GetTopScene(), nullptr);
    m_pScene = gRFlowSystem.GetTopScene()->GetScene();
    ASSERT_NE(m_pScene, nullptr);
  }
  void Update() { UICBInterface_ALL_SCENE::UICallback_MainGame(m_pScene->GetRoot(), 2); }
};

TEST_F(UICBMainGameCoverTest, TheBackAndPauseInputsOfAScenePutOverThePausedHudAreThatScenes) {
  UICBInterface_ALL_SCENE::UICallback_MainGame(m_pScene->GetRoot(), 1);
  if (m_pScene->GetFlowNode() == nullptr) GTEST_SKIP() << "the flow's scene file was not found";
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->m_bGameLogicActive = true;
  WS_System* pWorld = WS_System::GetInstance();
  OpenPause();
  ASSERT_TRUE(pCache->m_bPaused);
  EXPECT_TRUE(pWorld->IsPaused()) << "the world is marked paused with the menu";
  cVI2_RFlowProcessor& processor = gRFlowSystem.GetProcessor();
  ASSERT_NE(gRFlowSystem.EnterItem(XID(FLOW_TYPE_SCENE, 3), nullptr, XID()), nullptr);
  for (int32_t iCode : {12, 22}) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
    EXPECT_TRUE(pCache->m_bPaused) << iCode;
    EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), iCode) << "left to the scene on top";
  }
  // The scene on top leaves while its back key is still down; the pause
  // key's release of before is dropped.
  cVI2_InputAction& back = m_p2D->GetInputSystem().GetUser(0)->GetAction(12);
  back.m_State = cVI2_InputAction::kHeld;
  ASSERT_TRUE(processor.RemoveItem(processor.FindLive(XID(FLOW_TYPE_SCENE, 3))));
  Update();
  EXPECT_TRUE(pCache->m_bPaused);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  // The back key let go.
  back.m_State = cVI2_InputAction::kReleased;
  UICB_SceneSupport::SetLastInputCode(12);
  Update();
  EXPECT_TRUE(pCache->m_bPaused);
  // The next back closes the pause.
  back.m_State = cVI2_InputAction::kIdle;
  UICB_SceneSupport::SetLastInputCode(12);
  Update();
  EXPECT_FALSE(pCache->m_bPaused);
  EXPECT_FALSE(pWorld->IsPaused());
  // Covered with nothing held, the next release is the HUD's again.
  OpenPause();
  ASSERT_NE(gRFlowSystem.EnterItem(XID(FLOW_TYPE_SCENE, 3), nullptr, XID()), nullptr);
  Update();
  ASSERT_TRUE(processor.RemoveItem(processor.FindLive(XID(FLOW_TYPE_SCENE, 3))));
  Update();
  UICB_SceneSupport::SetLastInputCode(12);
  Update();
  EXPECT_FALSE(pCache->m_bPaused);
  UICBInterface_ALL_SCENE::UICallback_MainGame(m_pScene->GetRoot(), 3);
  UICB_SceneSupport::SetLastInputCode(0);
  WS_System::DestroyInstance();
}

}  // namespace

namespace {

using namespace UICB_Scene_MainGame;

// The weapons panel and the pause menu over a standalone scene: the panel's
// slide and its reversal, whose presses count, and the pause's keys.
class UICBMainGamePanelsTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    UICB_Scene_MainGame::ResetData();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pTurn = new BaseTurnStats;
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    m_pPanel = Item("MNU_WeaponsPanel");
    m_pPanel->SetPosition(500.0f, 40.0f);
    m_pHud = Item("MNU_HUD");
    m_pPause = Item("MNU_Pause");
    m_pDialog = Item("MNU_ExitGameDialog", m_pPause);
    UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  }
  void TearDown() override {
    UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
    while (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
    m_pTeams = nullptr;
    m_pTurn = nullptr;
    MatchSpec::Kill();
    SceneTest::TearDown();
  }
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i) UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2);
  }
  void Key(int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    Update();
  }
  static int32_t PanelState() { return gUICB_MainGame_DATA.m_iWeaponsPanelState; }

  QebPtr<BaseTurnStats> m_pTurn;
  QebPtr<TeamLogic> m_pTeams;
  cVI2_2DP* m_pPanel = nullptr;
  cVI2_2DP* m_pHud = nullptr;
  cVI2_2DP* m_pPause = nullptr;
  cVI2_2DP* m_pDialog = nullptr;
};

// In a local lobby (type 5) the open weapons panel is closed at every turn
// boundary: the start (0), a gadget done (4), a turn ending (6), a turn
// over (8) and a hot seat's start (10); in no other state, and in no other
// lobby.
TEST_F(UICBMainGamePanelsTest, ALocalLobbyClosesTheOpenPanelAtEveryTurnBoundaryOnly) {
  NetSetup::Create();
  NetSetup* pSetup = NetSetup::GetInstance();
  Update();
  for (const uint32_t uLobby : {NetSetup::kLobbyType_Local, NetSetup::kLobbyType_None}) {
    pSetup->SetLobbyKind(uLobby);
    for (int32_t iState = kHudState_Start; iState <= kHudState_HotSeat; ++iState) {
      SCOPED_TRACE(testing::Message() << "lobby " << uLobby << " state " << iState);
      OpenWeaponsPanel();
      ASSERT_EQ(PanelState(), 2);
      gUICB_MainGame_DATA.m_iHudState = iState;
      UpdateHudState();
      const bool bBoundary = iState == kHudState_Start || iState == kHudState_GadgetDone ||
                             iState == kHudState_TurnEnding || iState == kHudState_TurnOver ||
                             iState == kHudState_HotSeatStart;
      // (Closing, or closed already where the state's own panel update ran.)
      EXPECT_EQ(PanelState() != 2, bBoundary && uLobby == NetSetup::kLobbyType_Local) << PanelState();
      CloseWeaponsPanel(-1);
      Update(200);
    }
  }
  NetSetup::Destroy();
}

TEST_F(UICBMainGamePanelsTest, ThePanelSlidesInAndOutAndASecondPressMidSlideReversesItWithoutClosing) {
  Update();
  // Parked out of view and closed on the first update.
  EXPECT_FLOAT_EQ(m_pPanel->GetX(), 500.0f + kPanelSlide);
  EXPECT_FALSE(m_pPanel->HasFlags(cVI2_2DP::kFlagActive));
  OpenWeaponsPanel();
  EXPECT_EQ(PanelState(), 2);
  EXPECT_TRUE(m_pPanel->HasFlags(cVI2_2DP::kFlagActive));
  Update(3);
  const float fPartWay = m_pPanel->GetX();
  // x += (target - x) / 8 each update.
  EXPECT_NEAR(fPartWay, 500.0f + kPanelSlide * std::pow(0.875f, 3.0f), 0.01f);
  CloseWeaponsPanel(-1);
  EXPECT_EQ(PanelState(), 3);
  Update();
  EXPECT_GT(m_pPanel->GetX(), fPartWay);
  OpenWeaponsPanel();
  EXPECT_EQ(PanelState(), 2);
  EXPECT_TRUE(m_pPanel->HasFlags(cVI2_2DP::kFlagActive));
  int n = 0;
  while (PanelState() == 2 && n < 200) Update(), ++n;
  EXPECT_EQ(PanelState(), 1);
  EXPECT_LE(static_cast<int>(m_pPanel->GetX()), 500);
  EXPECT_GT(n, 10);
  CloseWeaponsPanel(-1);
  for (n = 0; PanelState() == 3 && n < 200; ++n) Update();
  EXPECT_EQ(PanelState(), 0);
  EXPECT_FALSE(m_pPanel->HasFlags(cVI2_2DP::kFlagActive));
  // Closing ends once the truncated x + 1 reaches the truncated target.
  EXPECT_GE(static_cast<float>(static_cast<int>(m_pPanel->GetX())) + 1.0f, 500.0f + kPanelSlide);
}

// A played-back recording holds the turn's input back under a bit of its
// own (its weapons panel never opens): the hold the match ended in goes with
// the scene too, so the next match's input is not held back.
TEST_F(UICBMainGamePanelsTest, ARecordingsHoldTheMatchEndedInGoesWithTheScene) {
  LogicalGuiInput::Initialise();
  m_pTurn->SetCurrentTeamIndex(0);
  Update();
  // No recording plays: the update takes no hold.
  PlayRecordedInputHold();
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(kRecordedHoldBit));
  NetGame::SetGuiLock(kRecordedHoldBit, true, true);
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(kRecordedHoldBit));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  LogicalGuiInput::Shutdown();
}

TEST_F(UICBMainGamePanelsTest, TheOpenPanelHoldsTheTurnsInputBackUntilItCloses) {
  LogicalGuiInput::Initialise();
  m_pTurn->SetCurrentTeamIndex(0);
  Update();
  ASSERT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  OpenWeaponsPanel();
  // The key that picks a weapon does not reach the creature.
  EXPECT_TRUE(NetGame::IsLocalGuiLockBitSet(0));
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  Update(3);
  // A press mid-slide reverses it and gives the input back at once.
  CloseWeaponsPanel(-1);
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(0));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  OpenWeaponsPanel();
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  // Leaving the scene with the panel open lets go of the input too.
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(0));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  // Another team's panel (against a computer team's turn) keeps its bit
  // for the other players but leaves the turn's input alone.
  WeaponPanelTeam::Set(1);
  OpenWeaponsPanel();
  EXPECT_TRUE(NetGame::IsLocalGuiLockBitSet(0));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  CloseWeaponsPanel(1);
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(0));
  WeaponPanelTeam::Set(-1);
  LogicalGuiInput::Shutdown();
}

TEST_F(UICBMainGamePanelsTest, TheCellsShowTheirEquipmentsIconsAsTheTeamHoldsThem) {
  std::vector<cVI2_2DP*> cells;
  for (int i = 1; i <= 35; ++i) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "MNU_Cell_%02d", i);
    cells.push_back(Item(szName, m_pPanel, VI2UI_TYPE_TEXTURE));
  }
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  // Every equipment's three icons and the blank plate, so that each shows
  // as itself.
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  ASSERT_NE(pResources->CreateResource(cRM_System::kTypeTexture, cNDS_Query::kBlankTextureIndex), nullptr);
  for (int32_t e = 0; e < EquipEnum::kEquip_Max; ++e)
    for (uint16_t u : {EquipEnum::GetIconResourceID(e), EquipEnum::GetDelayedIconResourceID(e),
                       EquipEnum::GetUnavailableIconResourceID(e)}) {
      if (u != 0 && cRM_System::GetInstance()->GetResource(XID(cNDS_Query::kTextureType, u)) == nullptr) {
        ASSERT_NE(cRM_System::GetInstance()->CreateResource(cRM_System::kTypeTexture, u), nullptr);
      }
    }
  m_pTurn->SetCurrentTeamIndex(0);
  RefreshPanelEquipment();
  // The equipment of the first two cells: one held, one with none left.
  ASSERT_NE(cells[0]->GetUserData().GetIndex(), 0);
  ASSERT_NE(cells[1]->GetUserData().GetIndex(), 0);
  const int32_t eHeld = cells[0]->GetUserData().GetIndex() - 1;
  const int32_t eNone = cells[1]->GetUserData().GetIndex() - 1;
  m_pTeams->SetAmmo(0, eHeld, 3);
  m_pTeams->SetAmmo(0, eNone, 0);
  RefreshPanelEquipment();
  const auto texture = [](uint16_t uIcon) { return XID(cNDS_Query::kTextureType, uIcon).ToU32(); };
  EXPECT_EQ(cells[0]->GetResID(), texture(EquipEnum::GetIconResourceID(eHeld)));
  EXPECT_EQ(cells[1]->GetResID(), texture(EquipEnum::GetUnavailableIconResourceID(eNone)));
  EXPECT_NE(cells[0]->GetResID(), cells[1]->GetResID());
  // A cell without equipment shows the blank plate, every cell with one
  // an icon of its own.
  int iEmpty = 0;
  for (cVI2_2DP* pCell : cells) {
    const bool bEquip = pCell->GetUserData().GetIndex() != 0;
    iEmpty += bEquip ? 0 : 1;
    EXPECT_EQ(pCell->GetResID() == texture(cNDS_Query::kBlankTextureIndex), !bEquip) << pCell->GetName();
  }
  EXPECT_LT(iEmpty, 35);
  pResources->DestroyAllResources();
}

TEST_F(UICBMainGamePanelsTest, AnotherTeamsPressCountsOnlyAgainstAComputerTeamOrOnline) {
  m_pTurn->SetCurrentTeamIndex(0);
  EXPECT_TRUE(DoesPanelPressCount(0));
  EXPECT_FALSE(DoesPanelPressCount(1));
  EXPECT_FALSE(DoesPanelPressCount(-1));
  MatchSpec::Kill();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
  MatchSpec::SetTeamAICharacter(0, "Tapezarn");
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  EXPECT_TRUE(DoesPanelPressCount(1));
  // A team out of play never counts.
  m_pTeams->Surrender(1, "test");
  EXPECT_FALSE(DoesPanelPressCount(1));
}

TEST_F(UICBMainGamePanelsTest, PauseOpensOnItsKeyOnlyOnceAllowedHoldsTheClockAndBackClosesItUnlessADialogIsOpen) {
  NUI_Cache* pCache = Cache();
  Update();
  // Before play has started the key does nothing.
  Key(22);
  EXPECT_FALSE(pCache->m_bPaused);
  pCache->m_bGameLogicActive = true;
  Key(22);
  EXPECT_TRUE(pCache->m_bPaused);
  EXPECT_TRUE(InGameHelper::IsPaused());
  EXPECT_TRUE(m_pPause->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_FALSE(m_pHud->HasFlags(cVI2_2DP::kFlagActive));
  // Back with the exit dialog open leaves the menu.
  m_pDialog->SetActive(true);
  Key(12);
  EXPECT_TRUE(pCache->m_bPaused);
  m_pDialog->SetActive(false);
  Key(12);
  EXPECT_FALSE(pCache->m_bPaused);
  EXPECT_FALSE(InGameHelper::IsPaused());
  EXPECT_FALSE(m_pPause->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_TRUE(m_pHud->HasFlags(cVI2_2DP::kFlagActive));
  // At the round's end the menu cannot be opened.
  gUICB_MainGame_DATA.m_iHudState = kHudState_RoundOverWaiting;
  Key(22);
  EXPECT_FALSE(pCache->m_bPaused);
}

// The input users' flags the HUD keeps in the 2-D system: entering a match
// raises every user's match flag and lowers its second flag, the pause menu
// raises and lowers their pause flags, and leaving the HUD ends the match
// for them. The controls menu's request for the focus is handed to the
// scene, which holds it until the menu shows (cVI2_FocusSystemTest); while
// it is held the pause counts a dialog as opening, so back does not close
// the menu.
TEST_F(UICBMainGamePanelsTest, TheHudKeepsTheInputUsersFlagsAndTheControlsMenusFocusRequest) {
  cVI2_2DP* pControls = Item("MNU_[pc]_PCControls", m_pPause, VI2UI_TYPE_MENU);
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  for (auto& user : p2D->m_InputUsers) user = {false, true, false};
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  for (const auto& user : p2D->m_InputUsers) {
    EXPECT_TRUE(user.m_bInMatch);
    EXPECT_FALSE(user.m_bSecond);
    EXPECT_FALSE(user.m_bPaused);
  }
  NUI_Cache* pCache = Cache();
  pCache->m_bGameLogicActive = true;
  Update();
  Key(22);
  ASSERT_TRUE(pCache->m_bPaused);
  for (const auto& user : p2D->m_InputUsers) EXPECT_TRUE(user.m_bPaused);
  // The request, with the controls menu hidden: held, and back is refused.
  pControls->SetActive(false);
  g_bFocusControlsMenu = true;
  Update();
  EXPECT_FALSE(g_bFocusControlsMenu);
  EXPECT_EQ(m_pScene->GetFocusRequest(), pControls->GetID().ToU32());
  EXPECT_TRUE(IsPauseDialogOpen());
  m_pScene->Update(0.0, 1.0f / 60.0f);
  EXPECT_TRUE(m_pScene->HasFocusRequest());
  Key(12);
  EXPECT_TRUE(pCache->m_bPaused);
  // Once the request is served (the toolkit's part) back closes the menu.
  m_pScene->SetFocusRequest(0);
  EXPECT_FALSE(IsPauseDialogOpen());
  Key(12);
  EXPECT_FALSE(pCache->m_bPaused);
  for (const auto& user : p2D->m_InputUsers) EXPECT_FALSE(user.m_bPaused);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  for (const auto& user : p2D->m_InputUsers) EXPECT_FALSE(user.m_bInMatch);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
}

// The online chat: 32 shows the box and types, 27 toggles typing, 32 while
// typing hides the box with typing left set, so that the next 32 types
// again. Typing owns the keyboard (the entry edits, the navigation's text
// flag), holds the match's input back (overlay bit 3) and keeps the pause
// key from opening the menu; the new-message mark goes while the box shows.
TEST_F(UICBMainGamePanelsTest, TheChatBoxShowsTypesStopsAndHidesOnItsKeysAndTypingOwnsTheKeyboard) {
  Item("MNU_[pc]_GameChat");
  cVI2_2DP* pMenu = Item("MNU_Chat");
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(Item("TEXTENTRY_Chat", pMenu, VI2UI_TYPE_TEXT_ENTRY));
  cVI2_2DP* pBar = Item("Chat_ScrollBar", pMenu, VI2UI_TYPE_SCROLLBAR);
  pMenu->SetActive(false);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  ASSERT_EQ(gUICB_MainGame_DATA.m_pChatEntry, pEntry);
  QebPtr<NetChat> pChat = new NetChat;
  pChat->MarkNewMessage();
  Update();
  const UICB_MainGameData& data = gUICB_MainGame_DATA;
  auto ChatKey = [](int32_t iCode) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    UpdateChat();
  };
  // Hidden, the mark stays.
  ChatKey(0);
  EXPECT_TRUE(pChat->IsNewMessage2());
  // 27 does nothing while the box is hidden.
  ChatKey(27);
  EXPECT_FALSE(data.m_bChatShown);
  EXPECT_FALSE(data.m_bChatTyping);
  const struct {
    int32_t iCode;
    bool bShown, bTyping, bEditing;
  } kSteps[] = {
      {32, true, true, true},    // shown, typing
      {27, true, false, false},  // typing stops
      {27, true, true, true},    // and starts again
      {32, false, true, false},  // hidden while typing: typing stays set
      {32, true, true, true},    // shown again, typing
      {27, true, false, false},
      {32, true, true, true},    // shown, not typing: types
  };
  for (const auto& step : kSteps) {
    ChatKey(step.iCode);
    SCOPED_TRACE(step.iCode);
    EXPECT_EQ(data.m_bChatShown, step.bShown);
    EXPECT_EQ(data.m_bChatTyping, step.bTyping);
    EXPECT_EQ(pEntry->IsEditing(), step.bEditing);
    EXPECT_EQ(g_bTextEntryActive, step.bEditing);
    EXPECT_EQ(NetGame::IsLocalGuiLockBitSet(kChatOverlayBit), step.bEditing);
    EXPECT_EQ(pEntry->HasFlags(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable), step.bTyping);
    EXPECT_EQ(pBar->HasFlags(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable), step.bTyping);
    EXPECT_EQ(pMenu->GetFocusOrder(), step.bTyping ? 2 : -1);
  }
  EXPECT_TRUE(pMenu->HasFlags(cVI2_2DP::kFlagActive));
  // Shown, the mark goes.
  ChatKey(0);
  EXPECT_FALSE(pChat->IsNewMessage2());
  // While typing the pause key does not pause.
  Cache()->m_bGameLogicActive = true;
  Key(22);
  EXPECT_FALSE(Cache()->m_bPaused);
  // Leaving the scene while typing gives the keyboard and the input back.
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  EXPECT_FALSE(g_bTextEntryActive);
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(kChatOverlayBit));
  pEntry->EndEditFromScene();
}

// An input held as the HUD goes is forgotten: its release reaches nothing.
TEST_F(UICBMainGamePanelsTest, LeavingTheHudForgetsEveryHeldInput) {
  cVI2_InputSystem& input = cVI2_2DSystem::GetInstance()->GetInputSystem();
  input.Initialise();
  input.GetUser(0)->GetAction(5).m_State = cVI2_InputAction::kHeld;
  input.GetUser(9)->GetAction(29).m_State = cVI2_InputAction::kPressed;
  Update();
  EXPECT_EQ(input.GetUser(0)->GetAction(5).m_State, cVI2_InputAction::kHeld);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  for (uint32_t u = 0; u < cVI2_InputSystem::kMaxUsers; ++u)
    for (int32_t a = 0; a < VI2_INPUT_ACTION_MAX; ++a)
      ASSERT_EQ(input.GetUser(u)->GetAction(a).m_State, cVI2_InputAction::kIdle) << u << " " << a;
}

// The controller remap screen's request: the pause menu's controls list
// reads its rows again (a data refresh), once; the focus request is taken.
TEST_F(UICBMainGamePanelsTest, ARemappedBindingRefreshesTheControlsListOnce) {
  cVI2_2DP* pList = Item("LT_ControlMapping", m_pPause, VI2UI_TYPE_LIST);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  ASSERT_EQ(gUICB_MainGame_DATA.m_pControllerRemapList, pList);
  Update();
  pList->ClearDirty(cVI2_2DP::kDirtyData);
  Update();
  EXPECT_EQ(pList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
  g_bRefreshControlsList = true;
  g_bFocusControlsMenu = true;
  Update();
  EXPECT_FALSE(g_bRefreshControlsList);
  EXPECT_FALSE(g_bFocusControlsMenu);
  EXPECT_NE(pList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
  pList->ClearDirty(cVI2_2DP::kDirtyData);
  Update();
  EXPECT_EQ(pList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
}

}  // namespace
