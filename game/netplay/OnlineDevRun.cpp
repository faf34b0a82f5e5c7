#include "game/netplay/OnlineDevRun.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/matchspec/CMatchParameters.h"
#include "game/matchspec/MatchParameters.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/xbase/XString.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWire.h"
#include "common/ui/cVI2_ChatStore.h"

namespace {

constexpr const char* kLog = "OnlineDevRun";
// Logic pumps (1/60 s each) the run waits for the platform and the store
// before it says so once.
constexpr uint32_t kWaitNoticePumps = 30 * 60;

std::string Hex64(uint64_t v) {
  char sz[24];
  std::snprintf(sz, sizeof sz, "0x%016" PRIX64, v);
  return sz;
}

}  // namespace

bool OnlineDevRun::ParseHostSlots(const char* pszValue, int32_t& iSlots) {
  if (pszValue == nullptr || *pszValue < '0' || *pszValue > '9' || pszValue[1] != '\0') return false;
  const int32_t iValue = *pszValue - '0';
  if (iValue < kMinHostSlots || iValue > kMaxHostSlots) return false;
  iSlots = iValue;
  return true;
}

OnlineDevRun& OnlineDevRun::Get() {
  static OnlineDevRun s_Run;
  return s_Run;
}

bool OnlineDevRun::Start() {
  if (!IsAsked()) return false;
  const char* pszWhat = m_iHostSlots > 0 ? "/ONLINEHOST" : "/ONLINEFIND";
  std::string strSocket;
  if (!sys::GetStoreSocketPath(strSocket) || !sys::IsStoreServiceAnswering(strSocket)) {
    GameApp::Log(30, kLog, "%s: online play is unavailable: no store service answers on %s; the AutoExec match plays as before",
                 pszWhat, strSocket.empty() ? "(no socket path: set ZARNS_STORE_SOCKET or XDG_RUNTIME_DIR)" : strSocket.c_str());
    // A host's lobby flow runs all the same, beside the match, and ends
    // with the error the missing service gives it.
    m_bOffline = m_iHostSlots > 0;
    m_ePhase = m_bOffline ? Phase::kWaitStore : Phase::kOff;
    return false;
  }
  GameOptions::SetBool("AutoExec", false);
  // The developer start mode takes the front end straight into the level
  // it names, through the loading scene: the front end waits there until
  // the online match is entered.
  XString strMode;
  m_bHoldFrontEnd = GameOptions::GetText("?UIMode", strMode) >= 0 && strMode.c_str() != nullptr &&
                    std::strcmp(strMode.c_str(), "DEVELOPER") == 0;
  GameApp::Log(20, kLog, "%s: the store service answers on %s: the AutoExec match is held back, the run stays online",
               pszWhat, strSocket.c_str());
  m_ePhase = Phase::kWaitStore;
  m_uWaitPumps = 0;
  return true;
}

void OnlineDevRun::StartFlow() {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) {
    GameApp::Log(40, kLog, "online play cannot start: the game has no lobby service");
    m_ePhase = Phase::kOff;
    return;
  }
  if (m_uSearches == 0) {
    // The run waits in its lobby as a player waits in the online menus: the
    // store target raises its connection-lost dialog for it.
    for (QebPlatform::Gamer gamer : Platform::GetPortal().GetGamers())
      gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
    if (m_bOffline)
      GameApp::Log(20, kLog, "offline: hosting a public lobby all the same");
    else
      GameApp::Log(20, kLog, "logged on as %s: %s", Hex64(sys::GetStoreUserId()).c_str(),
                   m_iHostSlots > 0 ? "hosting a public lobby" : "searching the public lobbies");
  }
  if (m_iHostSlots > 0) {
    if (!pNet->StartHostingLobby(static_cast<uint32_t>(m_iHostSlots))) {
      GameApp::Log(40, kLog, "a lobby of %d players cannot be hosted (the lobby flow is in state %d)", m_iHostSlots,
                   pNet->GetState());
      m_ePhase = Phase::kOff;
      return;
    }
    m_ePhase = Phase::kHosting;
    ApplyHostScheme();
  } else {
    if (!pNet->StartLobbySearch()) {
      GameApp::Log(40, kLog, "the lobby search cannot start (the lobby flow is in state %d)", pNet->GetState());
      m_ePhase = Phase::kOff;
      return;
    }
    ++m_uSearches;
    m_ePhase = Phase::kSearching;
  }
  m_uWaitPumps = 0;
  LogFlow();
}

void OnlineDevRun::LogFlow() {
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return;
  const int32_t iState = pNet->GetState();
  const int32_t iError = pNet->GetErrorCode();
  if (iState == m_iFlowState && iError == m_iFlowError) return;
  m_iFlowState = iState;
  m_iFlowError = iError;
  GameApp::Log(20, kLog, "the lobby flow is in state %d (error %d)", iState, iError);
}

void OnlineDevRun::StepFlowDone() {
  NetSetup& net = *NetSetup::GetInstance();
  const int32_t iError = net.GetErrorCode();
  const char* pszWhat = m_ePhase == Phase::kHosting ? "hosting" : m_ePhase == Phase::kSearching ? "the search" : "the join";
  if (iError != 0) {
    GameApp::Log(30, kLog, "%s ended with error %d: the run stays offline", pszWhat, iError);
    m_bOffline = false;
    m_ePhase = Phase::kOff;
    return;
  }
  if (m_ePhase == Phase::kSearching) {
    const std::vector<QebPlatform::Match>& matches = net.GetFoundMatches();
    if (matches.empty()) {
      GameApp::Log(20, kLog, "no public lobby was found: searching again");
      StartFlow();
      return;
    }
    // The host's advert, decoded from the lobby's data.
    const QebPlatform::Match& match = matches.front();
    m_uLobby = match.GetImpl() != nullptr ? match.GetImpl()->GetCode() : 0;
    const QebPlatform::Docket data = match.GetAppletMatchData();
    XtsString host;
    uint32_t uSlots = 0, uTaken = 0;
    if (data.IsValid() && data.GetString("HostName", host) && data.GetUint32("Slots", uSlots) &&
        data.GetUint32("SlotsTaken", uTaken)) {
      GameApp::Log(20, kLog, "FinderInsertMatch %s; match data: host \"%s\", %u of %u slots taken", Hex64(m_uLobby).c_str(),
                   host.GetText() != nullptr ? host.GetText() : "", uTaken, uSlots);
    } else {
      GameApp::Log(20, kLog, "FinderInsertMatch %s; no match data", Hex64(m_uLobby).c_str());
    }
    if (!net.JoinFoundMatch(0)) {
      GameApp::Log(40, kLog, "lobby %s cannot be joined (the lobby flow is in state %d)", Hex64(m_uLobby).c_str(),
                   net.GetState());
      m_ePhase = Phase::kOff;
      return;
    }
    GameApp::Log(20, kLog, "opening the match on lobby %s", Hex64(m_uLobby).c_str());
    m_ePhase = Phase::kJoining;
    LogFlow();
    return;
  }
  const QebPlatform::Confab confab = Platform::GetConfab();
  m_uLobby = confab.GetSessionCode();
  if (m_ePhase == Phase::kJoining) {
    // The run stays in the lobby when its host leaves: another device
    // takes the lead.
    Platform::GetConfab().SetRoam(true);
    GameApp::Log(20, kLog, "joined lobby %s", Hex64(m_uLobby).c_str());
  } else {
    GameApp::Log(20, kLog, "hosting lobby %s", Hex64(m_uLobby).c_str());
    TellLobbyData();
  }
  m_ePhase = Phase::kInLobby;
  LogMembers();
}

std::string OnlineDevRun::DescribeLobbyData(const LobbyData& data) {
  std::string strText;
  for (const auto& [strKey, strValue] : data) {
    if (!strText.empty()) strText += ", ";
    strText += "\"" + strKey + "\" \"" + strValue + "\"";
  }
  return strText.empty() ? "(none)" : strText;
}

std::string OnlineDevRun::DescribeMembers(const std::vector<uint64_t>& members) {
  std::string strText;
  for (const uint64_t uMember : members) strText += (strText.empty() ? "" : " ") + Hex64(uMember);
  return strText;
}

void OnlineDevRun::TellLobbyData() {
  if (m_uLobby == 0 || m_iHostSlots <= 0) return;
  // Read every pump: the data is only described again once it differs
  // from what was last read, in one look at the store client.
  bool bChanged = false;
  sys::WithStoreClient([this, &bChanged](sys::StoreClient& client) {
    const sys::StoreLobbyRecord* pLobby = client.FindLobby(m_uLobby);
    if (pLobby == nullptr || pLobby->data.empty() || pLobby->data == m_LobbyData) return true;
    m_LobbyData = pLobby->data;
    bChanged = true;
    return true;
  });
  if (!bChanged) return;
  const std::string strData = DescribeLobbyData(m_LobbyData);
  if (strData == m_strData) return;
  GameApp::Log(20, kLog, m_strData.empty() ? "lobby %s created; data: %s" : "lobby %s data: %s",
               Hex64(m_uLobby).c_str(), strData.c_str());
  m_strData = strData;
}

void OnlineDevRun::LogMembers() {
  // The lobby's slots as the lobby service holds them, and its change
  // signals taken as the lobby's scene takes them.
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    m_SlotCodesRead.clear();
    for (uint32_t i = 0; i < pNet->GetNumOccupiedSlots(); ++i)
      m_SlotCodesRead.push_back(pNet->GetLobbyPlayerCode(i));
    if (m_SlotCodesRead != m_SlotCodes) {
      m_SlotCodes = m_SlotCodesRead;
      const std::string strSlots = DescribeMembers(m_SlotCodes);
      if (strSlots != m_strSlots) {
        m_strSlots = strSlots;
        GameApp::Log(20, kLog, "lobby slots: %s", strSlots.empty() ? "(none)" : strSlots.c_str());
      }
    }
    // The host's advert as the lobby service keeps it.
    if (m_iHostSlots > 0 &&
        (!m_bAdvertRead || pNet->GetPubSlots() != m_iAdvertPub || pNet->GetPriSlots() != m_iAdvertPri)) {
      m_bAdvertRead = true;
      m_iAdvertPub = pNet->GetPubSlots();
      m_iAdvertPri = pNet->GetPriSlots();
      const std::string strAdvert =
          "PubSlots " + std::to_string(m_iAdvertPub) + ", PriSlots " + std::to_string(m_iAdvertPri);
      if (strAdvert != m_strAdvert) {
        m_strAdvert = strAdvert;
        GameApp::Log(20, kLog, "the lobby's advert: %s", strAdvert.c_str());
      }
    }
    const bool bLobby = pNet->AcknowledgeLobbyChanged();
    const bool bMatchData = pNet->AcknowledgeMatchDataChanged(true);
    if (bLobby || bMatchData)
      GameApp::Log(20, kLog, "the lobby's change signals: lobby %s, match data %s", bLobby ? "raised" : "-",
                   bMatchData ? "raised" : "-");
  }
  // The members in one look at the store client (none while it is
  // offline); described again only once they differ from the last look.
  bool bLooked = false;
  sys::WithStoreClient([this, &bLooked](sys::StoreClient& client) {
    bLooked = true;
    const sys::StoreLobbyRecord* pLobby = client.FindLobby(m_uLobby);
    ReadMembers(pLobby != nullptr ? &pLobby->members : nullptr);
    return true;
  });
  if (!bLooked) ReadMembers(nullptr);
  if (!m_bMembersChanged) return;
  const std::string strMembers = DescribeMembers(m_MemberCodes);
  if (strMembers == m_strMembers) return;
  m_strMembers = strMembers;
  GameApp::Log(20, kLog, "lobby %s members: %s", Hex64(m_uLobby).c_str(), strMembers.empty() ? "(none)" : strMembers.c_str());
}

void OnlineDevRun::ReadMembers(const std::vector<uint64_t>* pMembers) {
  const size_t uCount = pMembers != nullptr ? pMembers->size() : 0;
  m_bMembersChanged =
      !m_bMembersRead || uCount != m_MemberCodes.size() ||
      (uCount > 0 && !std::equal(m_MemberCodes.begin(), m_MemberCodes.end(), pMembers->begin()));
  if (!m_bMembersChanged) return;
  m_bMembersRead = true;
  if (pMembers != nullptr)
    m_MemberCodes = *pMembers;
  else
    m_MemberCodes.clear();
}

void OnlineDevRun::LogConfab() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return;
  // The confab is read every pump and described again only once its
  // result, master flag or rivals differ from the last read.
  const QebPlatform::Result eResult = confab.GetResult();
  const bool bMaster = confab.IsMaster();
  confab.GetRivals(m_RivalsRead);
  bool bSame = m_bConfabRead && eResult == m_eConfabResult && bMaster == m_bConfabMaster &&
               m_RivalsRead.size() == m_ConfabRivals.size();
  for (size_t i = 0; bSame && i < m_RivalsRead.size(); ++i)
    bSame = m_RivalsRead[i].GetCode() == m_ConfabRivals[i].first &&
            m_ConfabRivals[i].second == m_RivalsRead[i].GetName().GetText();
  if (bSame) return;
  m_bConfabRead = true;
  m_eConfabResult = eResult;
  m_bConfabMaster = bMaster;
  m_ConfabRivals.clear();
  for (const QebPlatform::Rival& rival : m_RivalsRead)
    m_ConfabRivals.emplace_back(rival.GetCode(), rival.GetName().GetText());
  std::string strText = std::string("confab ") + QebPlatform::GetResultName(eResult) + "; master " +
                        (bMaster ? "yes" : "no") + "; rivals:";
  for (const auto& [uCode, strName] : m_ConfabRivals) strText += " " + Hex64(uCode) + " \"" + strName + "\"";
  if (strText == m_strConfab) return;
  m_strConfab = strText;
  GameApp::Log(20, kLog, "%s", strText.c_str());
}

bool OnlineDevRun::StepReadyUp() {
  NetSetup& net = *NetSetup::GetInstance();
  if (!NetSetup::IsSessionActive() || net.GetNumOccupiedSlots() < 2) return false;
  // A host that kicks readies only once its kick has gone: the match must
  // not start with the player it is about to kick.
  if (IsKickDue()) return false;
  // Asked each pump: a player coming or going starts the readying again on
  // every device.
  net.ReadyUpLocalRival();
  const QebPlatform::Rival local = Platform::GetConfab().FindRival(net.GetFirstLocalLobbyPlayerCode());
  if (!m_bReadyLogged && local.IsValid() && net.GetReadyHelper().IsReadyOrPending(local)) {
    m_bReadyLogged = true;
    GameApp::Log(20, kLog, "%s is ready", Hex64(local.GetCode()).c_str());
  }
  return net.IsReadyCountdownDone();
}

void OnlineDevRun::StepChat() {
  NetSetup& net = *NetSetup::GetInstance();
  if (!NetSetup::IsSessionActive()) return;
  const QebPlatform::Confab confab = Platform::GetConfab();
  const uint64_t uOwn = net.GetFirstLocalLobbyPlayerCode();
  if (!m_strSay.empty() && !m_bSaid && uOwn != 0) {
    m_bSaid = true;
    NetChat* pChat = NetChat::GetInstance();
    if (pChat != nullptr) pChat->SendChat(m_strSay.c_str());
    GameApp::Log(pChat != nullptr ? 20 : 30, kLog, pChat != nullptr ? "says \"%s\"" : "cannot say \"%s\": no chat",
                 m_strSay.c_str());
  }
  if (!m_bChat && !m_bKick) return;
  NetChat* pChat = NetChat::GetInstance();
  if (pChat == nullptr || pChat->GetHeardCount() == m_uHeard) return;
  m_uHeard = pChat->GetHeardCount();
  const uint64_t uSender = pChat->GetLastHeardSender();
  cVI2_ChatStore& lines = pChat->GetMessages();
  if (uSender != uOwn && lines.GetCount() > 0) {
    GameApp::Log(20, kLog, "%s says \"%s\"", Hex64(uSender).c_str(), lines.GetMessage(lines.GetCount() - 1).m_Text.c_str());
    // The answer goes as it stands, without a name or colour of its own.
    if (!confab.Send(NetChat::MakeLinePage(confab, uOwn, kChatAnswer)))
      GameApp::Log(30, kLog, "the answer to %s cannot be sent", Hex64(uSender).c_str());
    if (m_bKick && m_uKickCode == 0) {
      m_uKickCode = uSender;
      m_uKickPumps = 0;
    }
  }
}

bool OnlineDevRun::LeaveIfKicked() {
  NetSetup& net = *NetSetup::GetInstance();
  if (!net.IsKicked()) return false;
  // As the lobby's scene leaves on a kick.
  GameApp::Log(20, kLog, "kicked out of lobby %s by its host: leaving the session (reason %d)",
               Hex64(m_uLobby).c_str(), NetSetup::kLeaveReason_Kicked);
  net.LeaveIfKicked();
  m_ePhase = Phase::kOff;
  return true;
}

void OnlineDevRun::EnterMatch(bool bMatchSpecSet) {
  // The match is entered and left as the boot's AutoExec match is: the
  // program ends with it.
  GameOptions::SetBool("AutoExec", true);
  // A front end held at its start goes on to the loading scene, which
  // loads the level's world and asks for the match; otherwise the world is
  // loaded here.
  const bool bThroughLoadingScene = m_bHoldFrontEnd;
  m_bHoldFrontEnd = false;
  if (!GameFlow::EnterMatchFromOptions(bMatchSpecSet, !bThroughLoadingScene)) {
    GameApp::Log(40, kLog, "the match of lobby %s cannot be entered", Hex64(m_uLobby).c_str());
    m_ePhase = Phase::kOff;
    return;
  }
  if (Platform::GetConfab().IsMaster()) {
    GameApp::Log(20, kLog, "entering the match of lobby %s; its set-up goes to the other players once it is asked for",
                 Hex64(m_uLobby).c_str());
  } else {
    GameApp::Log(20, kLog, "entering the match of lobby %s on the master's set-up", Hex64(m_uLobby).c_str());
  }
  m_ePhase = Phase::kInMatch;
}

void OnlineDevRun::Shutdown() {
  if (m_ePhase == Phase::kOff || m_ePhase == Phase::kWaitStore) return;
  Platform::CloseConfab();
}

void OnlineDevRun::ApplyHostScheme() {
  if (m_strScheme.empty()) return;
  NetSetup& net = *NetSetup::GetInstance();
  const int32_t iScheme = SchemeMan::FindScheme(m_strScheme.c_str());
  if (iScheme < 0) {
    GameApp::Log(40, kLog, "the lobby cannot play the scheme \"%s\": there is no scheme of that name", m_strScheme.c_str());
    return;
  }
  // The hosting set-up leaves the lobby's own table current (0 for a
  // public lobby); every option marked changed goes to the players.
  net.ApplySchemeToOptions(SchemeMan::GetScheme(static_cast<uint32_t>(iScheme)));
  net.MarkAllOptionsChanged();
  GameApp::Log(20, kLog, "the lobby plays the scheme \"%s\"", m_strScheme.c_str());
}

void OnlineDevRun::TakeLobbyRules() {
  // A lobby that plays a scheme of its own plays its rules on the level's
  // match; without one the level's match plays as it stands.
  if (m_strScheme.empty() || NetSetup::GetInstance() == nullptr) return;
  MatchParameters::SelectOptionList(true);
  MatchRules rules;
  CMatchParameters::GatherRules(rules);
  if (!MatchParameters::ApplyRulesToLockedMatch(rules)) {
    GameApp::Log(30, kLog, "the lobby's rules cannot be taken: there is no match set-up");
    return;
  }
  GameApp::Log(20, kLog, "the match takes the lobby's rules (turns of %u s)", MatchSpec::GetTurnTimeSecs());
}

void OnlineDevRun::LogLobbyTurnTime() {
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return;
  // Option 10 of the public lobby's table (0), whichever table is current.
  for (uint32_t i = 0; i < NetSetup::kMaxOptions; ++i) {
    const NetOptions* pOption = pNet->GetTableEntry(0, i);
    if (pOption == nullptr || pOption->GetId() != 10) continue;
    const int32_t iSelected = pOption->FindSelectedIndex();
    const int64_t iTurnTime = iSelected >= 0 ? static_cast<int64_t>(pOption->GetValue(static_cast<uint32_t>(iSelected))) : -1;
    if (iTurnTime == m_iLoggedTurnTime) return;
    m_iLoggedTurnTime = iTurnTime;
    GameApp::Log(20, kLog, "the lobby's turn time is %lld (value %d of its option)", static_cast<long long>(iTurnTime),
                 iSelected);
    return;
  }
}

void OnlineDevRun::Update() {
  TellLobbyData();
  // The confab's changes are logged for as long as it is open, also after a
  // match that could not be set up turned the run off: the other players
  // may still come and go in it.
  if (m_ePhase != Phase::kWaitStore) LogConfab();
  if (m_ePhase != Phase::kOff && m_ePhase != Phase::kWaitStore) {
    LogFlow();
    LogLobbyTurnTime();
  }
  switch (m_ePhase) {
    case Phase::kOff:
      return;
    case Phase::kWaitStore: {
      const QebPlatform::Portal portal = Platform::GetPortal();
      // The platform's start-up hands the build number over before it
      // watches: a lobby announced earlier carries the version of build 0,
      // which no other program's search matches.
      if (m_bOffline) {
        if (NetSetup::GetInstance() != nullptr) StartFlow();
        return;
      }
      // The lobby service comes with the game flow's services.
      if (portal.IsValid() && portal.GetResult() == QebPlatform::kResult_Running && sys::IsStoreOnline() &&
          Platform::GetPumpStep() == Platform::kStep_Watch && NetSetup::GetInstance() != nullptr) {
        StartFlow();
      } else if (++m_uWaitPumps == kWaitNoticePumps) {
        GameApp::Log(30, kLog, "still waiting for the platform's portal, the store service and the lobby service");
      }
      return;
    }
    case Phase::kHosting:
    case Phase::kSearching:
    case Phase::kJoining:
      if (!NetSetup::GetInstance()->IsBusy()) StepFlowDone();
      return;
    case Phase::kInLobby:
      LogMembers();
      if (LeaveIfKicked()) return;
      StepChat();
      if (m_uKickCode != 0 && !m_bKickSent && ++m_uKickPumps >= kKickAfterPumps) {
        m_bKickSent = true;
        NetSetup& net = *NetSetup::GetInstance();
        const int32_t iSlot = net.FindLobbySlotByCode(m_uKickCode);
        if (!Platform::GetConfab().IsMaster()) {
          GameApp::Log(30, kLog, "%s is not kicked: this device does not lead the lobby", Hex64(m_uKickCode).c_str());
        } else if (iSlot >= 0 && net.KickPlayer(static_cast<uint32_t>(iSlot))) {
          GameApp::Log(20, kLog, "%s is kicked out of lobby %s", Hex64(m_uKickCode).c_str(), Hex64(m_uLobby).c_str());
        } else {
          GameApp::Log(30, kLog, "the kick of %s out of lobby %s cannot be sent", Hex64(m_uKickCode).c_str(),
                       Hex64(m_uLobby).c_str());
        }
      }
      if (StepReadyUp()) {
        NetSetup& net = *NetSetup::GetInstance();
        GameApp::Log(20, kLog, "every player of lobby %s is ready (revision %u): the match can start",
                     Hex64(m_uLobby).c_str(), net.GetReadyHelper().GetReadyRevision());
        m_ePhase = Phase::kReady;
        // The lobby enters its match: its slots' players take the teams
        // and the network game its confab.
        if (!net.IsInMatch()) net.OnMatchEntered();
        if (!net.IsInMatch()) {
          GameApp::Log(40, kLog, "the match of lobby %s cannot be entered: its confab is not active",
                       Hex64(m_uLobby).c_str());
          m_ePhase = Phase::kOff;
        } else if (Platform::GetConfab().IsMaster()) {
          EnterMatch(false);
        } else {
          m_ePhase = Phase::kWaitMatchSpec;
          m_uWaitPumps = 0;
        }
      }
      return;
    case Phase::kWaitMatchSpec: {
      LogMembers();
      const int32_t iSpec = NetGame::ReceiveMatchSpec();
      if (iSpec == 1) {
        GameApp::Log(20, kLog, "the master's match set-up has come (%u teams)", MatchSpec::GetNumTeams());
        EnterMatch(true);
      } else if (iSpec == 2) {
        GameApp::Log(40, kLog, "the match of lobby %s cannot be set up: its confab ended or its set-up does not read",
                     Hex64(m_uLobby).c_str());
        NetSetup::GetInstance()->OnMatchLeft();
        m_ePhase = Phase::kOff;
      } else if (++m_uWaitPumps == kWaitNoticePumps) {
        GameApp::Log(30, kLog, "still waiting for the master's match set-up");
      }
      return;
    }
    case Phase::kInMatch:
      // The master's set-up goes once the match is asked for: the loading
      // scene has set it up from the level by then.
      if (!m_bMatchSpecSent && Platform::GetConfab().IsMaster()) {
        const GameState* pState = GameState::GetInstance();
        if (pState != nullptr &&
            (pState->IsRequestedState(kGameState_InMatch) || pState->IsCurrentState(kGameState_InMatch))) {
          TakeLobbyRules();
          NetGame::SendMatchSpec();
          m_bMatchSpecSent = true;
          GameApp::Log(20, kLog, "the match's set-up (%u teams) is sent to the other players", MatchSpec::GetNumTeams());
        }
      }
      [[fallthrough]];
    case Phase::kReady:
      LogMembers();
      return;
  }
}
