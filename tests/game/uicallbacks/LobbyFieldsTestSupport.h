// The lobby fields' tests: the authored schemes and value maps under
// "scripts:", the lobby service with both option tables filled from the
// first scheme, one saved team, queries of a context with or without the
// user's action, row items, and an online session to guard against.
#pragma once

#include <functional>
#include <memory>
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
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/support/LobbyMatch.h"
#include "tests/support/SourceData.h"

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
    m_FriendsConfab = QebPlatform::Confab();
    m_pLobby.reset();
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
  // The platform started, its stack running; false when it did not.
  bool StartPlatform() {
    Platform::Initialise();
    m_bPlatform = true;
    return PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; });
  }
  // An online lobby this device hosts on the confab layer (the portal's
  // gamers on device 0 of m_pLobby), alone in it: its id, 0 when the
  // platform did not start.
  uint64_t HostOnlineLobby() {
    if (!StartPlatform()) return 0;
    m_pLobby.reset();  // one mesh at a time: it owns the confab layer's clocks
    m_pLobby = std::make_unique<lobby_support::Devices>(std::vector<uint32_t>{});
    m_pLobby->Join(Platform::GetPortal().GetGamers());
    m_pLobby->Play(0);
    return lobby_support::Devices::kLobby;
  }
  // A player joins the lobby from a device of its own; the device's index.
  uint32_t JoinFriend(uint64_t uCode, const char* pszName) {
    return m_pLobby->Join(std::vector<confabmesh::Rival>{{uCode, pszName}});
  }
  // An online lobby this device hosts with a friend in it: the session the
  // local lobby's fields must leave alone.
  void StartOnlineSession() {
    const uint64_t uLobby = HostOnlineLobby();
    ASSERT_NE(uLobby, 0u);
    JoinFriend(kFriendCode, "Friend");
    ASSERT_TRUE(m_pLobby->AllKnow());
    ASSERT_TRUE(NetSetup::IsSessionActive());
  }
  // This device hosts and a friend's device joined with a confab of its
  // own, whose ready requests the host confirms as the session's master.
  void HostWithFriendsDevice() {
    const uint64_t uLobby = HostOnlineLobby();
    ASSERT_NE(uLobby, 0u);
    m_FriendsConfab = m_pLobby->confabs[JoinFriend(kFriendCode, "Friend")];
    ASSERT_TRUE(m_pLobby->AllKnow());
    ASSERT_TRUE(NetSetup::IsSessionActive());
    // The newcomer's options go round (each received one starts the
    // readying again) until the lobby is quiet.
    for (int i = 0; i < 30; ++i) Net().LogicalUpdate(0.0f);
  }
  // The friend's device asks the master for its ready mark.
  void FriendAsksReady(bool bReady) {
    QebPlatform::Docket page = m_FriendsConfab.CreateDocket("ReadyReq");
    ASSERT_TRUE(page.IsValid());
    ASSERT_TRUE(page.SetUint32("ReadyRevision", Net().GetReadyHelper().GetReadyRevision()));
    ASSERT_TRUE(page.SetUint64("RivalCode", kFriendCode));
    ASSERT_TRUE(page.SetBool("ReadyState", bReady));
    ASSERT_TRUE(m_FriendsConfab.Send(page));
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
  std::unique_ptr<lobby_support::Devices> m_pLobby;  // the online lobby's devices
  // The friend's device: its code and its confab on the session.
  static constexpr uint64_t kFriendCode = 0xF00Du;
  QebPlatform::Confab m_FriendsConfab;
};

}  // namespace uicbtest
