// The matchmaking dialogs' fixture: the lobby fields' services, the random
// landscape generator over two themes, a rank service when asked for, the
// dialog's three elements with their events, and the matchmaking status a
// test fills as the service's answers would.
#pragma once

#include <cstdint>

#include "LobbyFieldsTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "tests/support/ThemeGroups.h"

namespace uicbtest {

class MatchmakingDialogTest : public LobbyFieldsTest {
 protected:
  void SetUp() override {
    LobbyFieldsTest::SetUp();
    ThemeManager().Clear();
    for (const char* pszTheme : {"Jungle", "Desert"}) ThemeManager().AddTheme(pszTheme);
    m_Themes.Add("jungle", {{"RLGTemplates:jungle_a.json", "RLGTemplates:jungle_b.json"}});
    m_Themes.Add("desert", {{"RLGTemplates:desert_a.json"}});
    m_pGenerator = new RandomLandscapeGenerator;
    WorldGenerator().Initialise();
    WorldGenerator().WaitForRun();
    m_pMaster = Item("MNU_Master");
    m_pMessage = Item("TXT_NetworkMessage");
    m_pCancel = Item("BTN_Cancel", m_pMaster);
    for (int32_t iType = 9; iType <= 14; ++iType) {
      Event(m_pMaster, iType);
      Event(m_pMessage, iType);
    }
  }
  void TearDown() override {
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(nullptr);
    gRFlowSystem.m_bInterruptible = false;
    m_pRank = nullptr;
    if (m_pGenerator) m_pGenerator->Cancel();
    m_pGenerator = nullptr;
    WS_System::DestroyInstance();  // the generator's world system, made by its checks
    ThemeManager().Clear();
    LobbyFieldsTest::TearDown();
  }
  static WSRM_ThemeManager& ThemeManager() { return WSRM_System::GetInstance()->GetThemeManager(); }
  bool MasterShown(int32_t iType) const { return UICB_SceneSupport::GetEvent(m_pMaster, iType)->IsActive(); }
  bool MessageShown(int32_t iType) const { return UICB_SceneSupport::GetEvent(m_pMessage, iType)->IsActive(); }
  // The events that are on, as a bit per type 9 to 14 (bit 0 "ON USER 1").
  static uint32_t ShownOf(const cVI2_2DP* pItem) {
    uint32_t uBits = 0;
    for (int32_t iType = 9; iType <= 14; ++iType)
      if (UICB_SceneSupport::GetEvent(pItem, iType)->IsActive()) uBits |= 1u << (iType - 9);
    return uBits;
  }
  void ClearShown() {
    for (int32_t iType = 9; iType <= 14; ++iType) {
      UICB_SceneSupport::GetEvent(m_pMaster, iType)->SetActive(false);
      UICB_SceneSupport::GetEvent(m_pMessage, iType)->SetActive(false);
    }
  }
  // The status's player entries: the first uInUse in use, the first uFound
  // of them found.
  static void SetStatusPlayers(uint32_t uInUse, uint32_t uFound) {
    NetSetup::MatchStatus& status = Net().EditLobbyState();
    for (uint32_t i = 0; i < NetSetup::kMaxLobbyPlayers; ++i) {
      status.Players[i].SlotInUse = i < uInUse ? 1 : 0;
      status.Players[i].PlayerFound = i < uFound ? 1 : 0;
    }
  }
  // The lobby service's running operation ends, with a result (0 or the
  // -2 that a lobby search without a platform fails with).
  static void EndOperation(int32_t iResult) {
    Net().SetState(NetSetup::kState_Idle);
    if (iResult == 0) return;
    ASSERT_EQ(iResult, NetSetup::kResult_NetworkError);
    ASSERT_TRUE(Net().StartLobbySearch());
    for (int i = 0; i < 8 && Net().IsBusy(); ++i) Net().LogicalUpdate(1.0f / 60.0f);
    ASSERT_EQ(Net().GetLastResult(), iResult);
  }
  void PressCancel() {
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(m_pCancel);
    UICB_SceneSupport::SetLastInputCode(11);
  }
  // The generator's work of the updates: the world it was asked for built.
  // (The templates are not there: each growth reports it and grows an
  // empty level.)
  static WS_RandomGenerator& WorldGenerator() { return WS_System::GetInstance()->GetRandomGenerator(); }
  bool FinishGeneration() {
    for (int i = 0; i < 50 && m_pGenerator->CheckGeneratorState(); ++i) {
      m_pGenerator->LogicalUpdate(0.0f);
      m_pGenerator->GraphicalUpdate(0.0f);
      WorldGenerator().WaitForRun();
      WorldGenerator().Update();
      WorldGenerator().WaitForRun();
    }
    return !m_pGenerator->CheckGeneratorState();
  }

  theme_test::ThemeGroups m_Themes;
  QebPtr<RandomLandscapeGenerator> m_pGenerator;
  QebPtr<NetRank> m_pRank;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pMessage = nullptr;
  cVI2_2DP* m_pCancel = nullptr;
};

// One matchmaking scene's callback driven as the flow drives it: entered
// at set-up, left at tear-down, updated on demand.
template <int (*pfnScene)(cVI2_2DP*, VI2_CB_MESSAGE)>
class MatchmakingSceneTest : public MatchmakingDialogTest {
 protected:
  void SetUp() override {
    MatchmakingDialogTest::SetUp();
    ASSERT_EQ(Send(VI2CB_MSG_ENTER), 1);
  }
  void TearDown() override {
    Send(VI2CB_MSG_EXIT);
    MatchmakingDialogTest::TearDown();
  }
  int Send(VI2_CB_MESSAGE message) { return pfnScene(Caller(), message); }
  void Update(int iCount = 1) {
    for (int i = 0; i < iCount; ++i) EXPECT_EQ(Send(VI2CB_MSG_UPDATE), 1);
  }
};

}  // namespace uicbtest
