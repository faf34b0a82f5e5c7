// The lobby fields' tests: the authored schemes and value maps under
// "scripts:", the lobby service with both option tables filled from the
// first scheme, one saved team, queries of a context with or without the
// user's action, row items, and an online session to guard against.
#pragma once

#include <functional>
#include <string>

#include "PlatformPumpSupport.h"
#include "UICBSceneTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "game/app/GameState.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/matchmaking/SysMatchmaking.h"
#include "tests/support/SourceData.h"
#include "tests/support/LobbyMatch.h"

namespace uicbtest {

class LobbyFieldsTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    // The host's files under "scripts:" and "bootScripts:", over a fresh
    // host storage (an earlier test's storage stays current otherwise).
    m_pFiles = QebGetDefaultFileSystem();
    if (m_pFiles) m_pFiles->AddRef();
    QebReleaseDefaultFileSystem();
    m_pRoot = XMultiStorage::Create();
    m_pRoot->AddStorage(QebGetDefaultFileSystem());
    m_pRoot->AddAlias("scripts", test_support::SourceDataFolder().c_str(), nullptr);
    m_pRoot->AddAlias("bootScripts", (test_support::SourceDataFolder() + "/").c_str(), nullptr);
    QebSetDefaultFileSystem(m_pRoot.Get());
    SchemeMan::Shutdown();
    // The boot makes the resource groups before the schemes (an earlier
    // test's may still be there).
    if (ResourceGroupMan::GetInstance() == nullptr) m_pGroups = new ResourceGroupMan();
    SchemeMan::Initialise();
    ASSERT_GE(SchemeMan::GetNumSchemes(), 3u) << (m_Asserts.Count() ? m_Asserts.Records()[0].strExpression : "");
    NetSetup::Create();
    for (uint32_t uTable : {0u, 1u}) {
      Net().SetCurrentOptionList(uTable);
      Net().SetOptionsFromScheme(SchemeMan::CopyScheme(0));
    }
    Net().SetCurrentOptionList(1);
    SchemeMan::SelectScheme(0);
    UserTeamMan::GetInstance()->Clear();
    UserTeam team(UserMan::GetPrimaryPeep());
    team.SetTeamName("A");
    UserTeamMan::GetInstance()->AddTeam(team);
  }
  void TearDown() override {
    if (m_bPlatform) {
      Platform::Shutdown();
      GameState::GetInstance()->RequestState(kGameState_Exit);
      PumpUntil([] { return Platform::IsPumpIdle(); });
      Platform::SetConfab(QebPlatform::Confab());
    }
    for (uint32_t i = 0; i < NETSETUP_MAX_LOBBY_PLAYERS; ++i)
      if (const int32_t iPeep = Cache()->GetLobbyPeep(i); iPeep >= 0) UserMan::RemovePeep(static_cast<PeepIndex>(iPeep));
    UserTeamMan::GetInstance()->Clear();
    NetSetup::Destroy();
    SchemeMan::Shutdown();
    m_pGroups = nullptr;
    QebSetDefaultFileSystem(m_pFiles);
    if (m_pFiles) m_pFiles->Release();
    m_pRoot = nullptr;
    uicbtest::SceneTest::TearDown();
  }
  static NetSetup& Net() { return *NetSetup::GetInstance(); }
  static bool PumpUntil(const std::function<bool()>& condition) { return uicbtest::PumpPlatformUntil(condition); }
  // An online lobby of four places this device hosts on the loopback
  // service, alone in it: its id, 0 when the platform did not start.
  uint64_t HostOnlineLobby() {
    sys::SetMatchmakingSettings({});
    sys::ResetMatchmaking();
    Platform::Initialise();
    m_bPlatform = true;
    if (!PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; })) return 0;
    const uint64_t uLobby = sys::CreateSession(4);
    Platform::JoinMatch(test_support::LobbyMatch(uLobby));
    return uLobby;
  }
  // An online lobby this device hosts with a friend in it: the session the
  // local lobby's fields must leave alone.
  void StartOnlineSession() {
    const uint64_t uLobby = HostOnlineLobby();
    ASSERT_NE(uLobby, 0u);
    ASSERT_EQ(sys::JoinSession(uLobby, 0xF00Du, "Friend", false), sys::kJoin_Joined);
    ASSERT_TRUE(NetSetup::IsSessionActive());
  }
  // A query of a context, with the user's action when bAct.
  static void Prepare(cNDS_Query& query, XID context, bool bAct, cVI2_2DP* pItem = nullptr) {
    query.m_ContextID = context;
    query.m_pItem = pItem;
    if (bAct) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  }
  static int Call(int (*pfn)(cNDS_Query*), XID context, bool bAct, cVI2_2DP* pItem = nullptr) {
    cNDS_Query query;
    Prepare(query, context, bAct, pItem);
    return pfn(&query);
  }
  static std::string Text(int (*pfn)(cNDS_Query*), XID context = XID()) {
    cNDS_Query query;
    Prepare(query, context, false);
    pfn(&query);
    return query.m_DisplayText.c_str() ? query.m_DisplayText.c_str() : "";
  }
  // A row of a player: the row item (user data = the player), a middle
  // item and the item the field sits on, and one more below for the AI
  // level field's three levels.
  struct Row {
    cVI2_2DP* pOuter;
    cVI2_2DP* pMiddle;
    cVI2_2DP* pField;
    cVI2_2DP* pDeep;
  };
  Row MakeRow(uint16_t uType, uint32_t uSlot) {
    Row row{};
    row.pOuter = Item("ROW", nullptr);
    row.pOuter->SetUserData(XID(uType, static_cast<uint16_t>(uSlot + 1)));
    row.pMiddle = Item("MID", row.pOuter);
    row.pField = Item("FLD", row.pMiddle);
    row.pDeep = Item("DEEP", row.pField);
    return row;
  }

  IXStorage* m_pFiles = nullptr;
  QebPtr<XMultiStorage> m_pRoot;
  QebPtr<ResourceGroupMan> m_pGroups;
  bool m_bPlatform = false;
};

}  // namespace uicbtest
