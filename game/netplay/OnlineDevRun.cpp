#include "game/netplay/OnlineDevRun.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/xbase/XString.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreWire.h"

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
  if (pszValue == nullptr || *pszValue < '1' || *pszValue > '9' || pszValue[1] != '\0') return false;
  const int32_t iValue = *pszValue - '0';
  if (iValue > kMaxHostSlots) return false;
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
    m_ePhase = Phase::kOff;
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

void OnlineDevRun::StartFinder() {
  QebPlatform::Matron& matron = Platform::GetMatronRef();
  QebPlatform::Docket request;
  if (m_iHostSlots > 0) {
    // A public match of its own: announced at once.
    request = matron.CreateDocket("FinderAnnounceReq");
    request.SetSint32("PubSlots", m_iHostSlots);
    request.SetSint32("PriSlots", 0);
    request.SetString("Mode", "Public");
    QebPlatform::Docket applet = matron.CreateDocket("AppletMatchData");
    applet.SetUint64("LobbyID", 0);
    request.SetDocket("AppletData", applet);
  } else {
    // A true match: searches for a while, then would host one itself.
    request = matron.CreateDocket("FinderTrueMatchReq");
    request.SetSint32("MinSlots", 1);
    request.SetSint32("MaxSlots", kMaxHostSlots);
    request.SetSint32("PubSlots", 2);
    request.SetSint32("PriSlots", 0);
    request.SetString("Mode", "Public");
  }
  if (!request.IsValid()) {
    GameApp::Log(40, kLog, "the finder's request page cannot be made: the platform's forms lack it");
    m_ePhase = Phase::kOff;
    return;
  }
  // The run waits in its lobby as a player waits in the online menus: the
  // store target raises its connection-lost dialog for it.
  const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  for (QebPlatform::Gamer gamer : gamers) gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  Platform::StartFinder(gamers, request);
  GameApp::Log(20, kLog, "logged on as %s: %s", Hex64(sys::GetStoreUserId()).c_str(),
               m_iHostSlots > 0 ? "announcing a public match" : "searching with a true-match finder");
  m_ePhase = Phase::kWaitMatch;
}

void OnlineDevRun::OpenMatch() {
  const QebPlatform::Finder finder = Platform::GetFinder();
  const QebPlatform::Match match = finder.GetMatches().front();
  m_uLobby = match.GetImpl()->GetCode();
  QebPlatform::Matron& matron = Platform::GetMatronRef();
  if (m_iHostSlots > 0) {
    // The lobby's data reaches this client key by key, after the lobby
    // itself: it is told with the lobby once some is here, and again each
    // time it changes.
    TellLobbyData();
    // The match data names the lobby now that it is known.
    QebPlatform::Docket update = matron.CreateDocket("FinderUpdateReq");
    update.SetSint32("PubSlots", m_iHostSlots);
    update.SetSint32("PriSlots", 0);
    update.SetString("Mode", "Public");
    QebPlatform::Docket applet = matron.CreateDocket("AppletMatchData");
    applet.SetUint64("LobbyID", m_uLobby);
    update.SetDocket("AppletData", applet);
    matron.Send(update);
  } else {
    // The host's match page, decoded from the lobby's data.
    const QebPlatform::Docket data = match.GetAppletMatchData();
    uint64_t uNamed = 0;
    if (data.IsValid() && data.GetUint64("LobbyID", uNamed)) {
      GameApp::Log(20, kLog, "FinderInsertMatch %s; match data: LobbyID %s", Hex64(m_uLobby).c_str(),
                   Hex64(uNamed).c_str());
    } else {
      GameApp::Log(20, kLog, "FinderInsertMatch %s; no match data", Hex64(m_uLobby).c_str());
    }
  }
  m_Confab = QebPlatform::Confab::Create(Platform::GetPortal(), match);
  GameApp::Log(20, kLog, "opening the match on lobby %s", Hex64(m_uLobby).c_str());
  m_ePhase = m_iHostSlots > 0 ? Phase::kInLobby : Phase::kWaitJoin;
  m_uWaitPumps = 0;
}

std::string OnlineDevRun::DescribeLobbyData(uint64_t uLobby) {
  std::string strText;
  const int32_t iCount = sys::GetStoreLobbyDataCount(uLobby);
  for (int32_t i = 0; i < iCount; ++i) {
    std::string strKey, strValue;
    if (!sys::GetStoreLobbyDataByIndex(uLobby, i, strKey, strValue)) continue;
    if (!strText.empty()) strText += ", ";
    strText += "\"" + strKey + "\" \"" + strValue + "\"";
  }
  return strText.empty() ? "(none)" : strText;
}

std::string OnlineDevRun::DescribeMembers(uint64_t uLobby) {
  std::string strText;
  const int32_t iCount = sys::GetStoreLobbyMemberCount(uLobby);
  for (int32_t i = 0; i < iCount; ++i) strText += (i ? " " : "") + Hex64(sys::GetStoreLobbyMemberByIndex(uLobby, i));
  return strText;
}

void OnlineDevRun::TellLobbyData() {
  if (m_uLobby == 0 || m_iHostSlots <= 0 || sys::GetStoreLobbyDataCount(m_uLobby) <= 0) return;
  const std::string strData = DescribeLobbyData(m_uLobby);
  if (strData == m_strData) return;
  GameApp::Log(20, kLog, m_strData.empty() ? "lobby %s created; data: %s" : "lobby %s data: %s",
               Hex64(m_uLobby).c_str(), strData.c_str());
  m_strData = strData;
}

void OnlineDevRun::LogMembers() {
  const std::string strMembers = DescribeMembers(m_uLobby);
  if (strMembers == m_strMembers) return;
  m_strMembers = strMembers;
  GameApp::Log(20, kLog, "lobby %s members: %s", Hex64(m_uLobby).c_str(), strMembers.empty() ? "(none)" : strMembers.c_str());
}

void OnlineDevRun::LogConfab() {
  const QebPlatform::Confab& confab = m_Confab;
  if (!confab.IsValid()) return;
  std::string strText = std::string("confab ") + QebPlatform::GetResultName(confab.GetResult()) +
                        "; master " + (confab.IsMaster() ? "yes" : "no") + "; rivals:";
  for (const QebPlatform::Rival& rival : confab.GetRivals())
    strText += " " + Hex64(rival.GetCode()) + " \"" + rival.GetName().GetText() + "\"";
  if (strText == m_strConfab) return;
  m_strConfab = strText;
  GameApp::Log(20, kLog, "%s", strText.c_str());
}

bool OnlineDevRun::StepReadyUp() {
  if (m_Confab.GetResult() != QebPlatform::kResult_Running) return false;
  const std::vector<QebPlatform::Rival> rivals = m_Confab.GetRivals();
  if (!m_bReadySent) {
    if (rivals.size() < 2) return false;
    m_Ready.Clear();
    m_Ready.SetConfab(m_Confab);
    for (const QebPlatform::Rival& rival : rivals)
      if (rival.IsValid() && rival.IsLocal()) {
        m_Ready.SetReady(rival);
        GameApp::Log(20, kLog, "%s is ready", Hex64(rival.GetCode()).c_str());
      }
    m_bReadySent = true;
  }
  m_Ready.ProcessMessages();
  m_Ready.Update();
  return m_Ready.HasStarted();
}

void OnlineDevRun::StepChat() {
  if (!m_bChat && !m_bKick) return;
  if (m_Confab.GetResult() != QebPlatform::kResult_Running) return;
  uint64_t uOwn = 0;
  for (const QebPlatform::Rival& rival : m_Confab.GetRivals())
    if (rival.IsValid() && rival.IsLocal() && uOwn == 0) uOwn = rival.GetCode();
  uint64_t uSender = 0;
  for (std::string strLine; NetChat::TakeLine(m_Confab, uSender, strLine);) {
    if (uSender == uOwn) continue;  // this run's own answer, come back
    GameApp::Log(20, kLog, "%s says \"%s\"", Hex64(uSender).c_str(), strLine.c_str());
    if (!m_Confab.Send(NetChat::MakeLinePage(m_Confab, uOwn, kChatAnswer)))
      GameApp::Log(30, kLog, "the answer to %s cannot be sent", Hex64(uSender).c_str());
    if (m_bKick && m_uKickCode == 0) {
      m_uKickCode = uSender;
      m_uKickPumps = 0;
    }
  }
  if (m_uKickCode == 0 || m_bKickSent || ++m_uKickPumps < kKickAfterPumps) return;
  if (!m_Confab.IsMaster()) {
    GameApp::Log(30, kLog, "%s is not kicked: this device does not lead the lobby", Hex64(m_uKickCode).c_str());
    m_bKickSent = true;
    return;
  }
  uint8_t bytes[NetSetup::kFriendlyKickSize];
  NetHelper::WriteUint64(bytes, bytes + sizeof bytes, m_uKickCode);
  m_bKickSent = NetHelper::SendBuffer(m_Confab, "FriendlyKickMessage", bytes, sizeof bytes);
  GameApp::Log(m_bKickSent ? 20 : 30, kLog, m_bKickSent ? "%s is kicked out of lobby %s" : "the kick of %s out of lobby %s cannot be sent",
               Hex64(m_uKickCode).c_str(), Hex64(m_uLobby).c_str());
  m_bKickSent = true;
}

bool OnlineDevRun::SeatPlayers() {
  const std::vector<QebPlatform::Rival> rivals = m_Confab.GetRivals();
  // The lobby's members in joining order give every device the same seats.
  std::vector<uint64_t> seats;
  const int32_t iMembers = sys::GetStoreLobbyMemberCount(m_uLobby);
  for (int32_t i = 0; i < iMembers; ++i) {
    const uint64_t uMember = sys::GetStoreLobbyMemberByIndex(m_uLobby, i);
    for (const QebPlatform::Rival& rival : rivals)
      if (rival.IsValid() && rival.GetCode() == uMember) seats.push_back(uMember);
  }
  if (seats.size() < 2 || seats.size() != rivals.size()) {
    GameApp::Log(40, kLog, "the match's %zu player(s) cannot be seated: %zu of them are members of lobby %s",
                 rivals.size(), seats.size(), Hex64(m_uLobby).c_str());
    return false;
  }
  // The front end's start screen holds every free record as a candidate
  // for a person's claim: the match's players take records of their own.
  if (UserMan::IsPadDiscoveryActive()) UserMan::StopPadDiscovery();
  for (uint32_t uTeam = 0; uTeam < seats.size() && uTeam < UserMan::kMaxTeams; ++uTeam) {
    PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
    if (uPeep >= UserMan::kMaxPeeps) {
      // An active peep that plays no team yet, else a guest of its own.
      for (PeepIndex p = 0; p < UserMan::kMaxPeeps && uPeep >= UserMan::kMaxPeeps; ++p)
        if (UserMan::IsPeepActive(p) && UserMan::GetPeepTeam(p) < 0) uPeep = p;
      if (uPeep >= UserMan::kMaxPeeps) uPeep = UserMan::AddGuestPeep();
      if (uPeep >= UserMan::kMaxPeeps) {
        GameApp::Log(40, kLog, "team %u cannot be seated: no peep is free", uTeam);
        return false;
      }
      UserMan::SetTeamPeep(uTeam, uPeep);
    }
    UserMan::SetPeepRivalCode(uPeep, seats[uTeam]);
    const bool bHere = seats[uTeam] == sys::GetStoreUserId();
    GameApp::Log(20, kLog, "team %u is played by %s (peep %u, %s)", uTeam, Hex64(seats[uTeam]).c_str(),
                 static_cast<unsigned>(uPeep), bHere ? "this device's" : "another device's");
  }
  NetGame::Init(m_Confab, m_Confab.IsMaster());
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
  if (m_Confab.IsMaster()) {
    GameApp::Log(20, kLog, "entering the match of lobby %s; its set-up goes to the other players once it is asked for",
                 Hex64(m_uLobby).c_str());
  } else {
    GameApp::Log(20, kLog, "entering the match of lobby %s on the master's set-up", Hex64(m_uLobby).c_str());
  }
  m_ePhase = Phase::kInMatch;
}

void OnlineDevRun::Shutdown() {
  if (m_ePhase == Phase::kWaitMatchSpec || m_ePhase == Phase::kInMatch) NetGame::Shutdown();
  m_Ready.SetConfab(QebPlatform::Confab());
  m_Confab.Close();
  m_Confab.Release();
}

void OnlineDevRun::Update() {
  TellLobbyData();
  // The confab's changes are logged for as long as it is open, also after a
  // match that could not be seated or set up turned the run off: the other
  // players may still come and go in it.
  if (m_ePhase != Phase::kWaitStore && m_ePhase != Phase::kWaitMatch) LogConfab();
  switch (m_ePhase) {
    case Phase::kOff:
      return;
    case Phase::kWaitStore: {
      const QebPlatform::Portal portal = Platform::GetPortal();
      // The platform's start-up hands the build number over before it
      // watches: a lobby announced earlier carries the version of build 0,
      // which no other program's search matches.
      if (portal.IsValid() && portal.GetResult() == QebPlatform::kResult_Running && sys::IsStoreOnline() &&
          Platform::GetPumpStep() == Platform::kStep_Watch) {
        StartFinder();
      } else if (++m_uWaitPumps == kWaitNoticePumps) {
        GameApp::Log(30, kLog, "still waiting for the platform's portal and the store service");
      }
      return;
    }
    case Phase::kWaitMatch: {
      const QebPlatform::Finder finder = Platform::GetFinder();
      const QebPlatform::Result eResult = finder.GetResult();
      if (eResult != QebPlatform::kResult_Pending && eResult != QebPlatform::kResult_Running) {
        GameApp::Log(30, kLog, "the finder ended without a match (result 0x%08X)", static_cast<uint32_t>(eResult));
        m_ePhase = Phase::kOff;
      } else if (!finder.GetMatches().empty()) {
        OpenMatch();
      }
      return;
    }
    case Phase::kWaitJoin: {
      const int32_t iCount = sys::GetStoreLobbyMemberCount(m_uLobby);
      for (int32_t i = 0; i < iCount; ++i) {
        if (sys::GetStoreLobbyMemberByIndex(m_uLobby, i) != sys::GetStoreUserId()) continue;
        GameApp::Log(20, kLog, "joined lobby %s", Hex64(m_uLobby).c_str());
        m_ePhase = Phase::kInLobby;
        LogMembers();
        return;
      }
      if (++m_uWaitPumps == kWaitNoticePumps) GameApp::Log(30, kLog, "lobby %s not joined yet", Hex64(m_uLobby).c_str());
      return;
    }
    case Phase::kInLobby:
      LogMembers();
      StepChat();
      if (StepReadyUp()) {
        GameApp::Log(20, kLog, "every player of lobby %s is ready (revision %u): the match can start",
                     Hex64(m_uLobby).c_str(), m_Ready.GetReadyRevision());
        m_ePhase = Phase::kReady;
        if (!SeatPlayers()) {
          m_ePhase = Phase::kOff;
        } else if (m_Confab.IsMaster()) {
          EnterMatch(false);
        } else {
          m_ePhase = Phase::kWaitMatchSpec;
          m_uWaitPumps = 0;
        }
      }
      return;
    case Phase::kWaitMatchSpec: {
      LogMembers();
      m_Ready.ProcessMessages();
      const int32_t iSpec = NetGame::ReceiveMatchSpec();
      if (iSpec == 1) {
        GameApp::Log(20, kLog, "the master's match set-up has come (%u teams)", MatchSpec::GetNumTeams());
        EnterMatch(true);
      } else if (iSpec == 2) {
        GameApp::Log(40, kLog, "the match of lobby %s cannot be set up: its confab ended or its set-up does not read",
                     Hex64(m_uLobby).c_str());
        NetGame::Shutdown();
        m_ePhase = Phase::kOff;
      } else if (++m_uWaitPumps == kWaitNoticePumps) {
        GameApp::Log(30, kLog, "still waiting for the master's match set-up");
      }
      return;
    }
    case Phase::kInMatch:
      // The master's set-up goes once the match is asked for: the loading
      // scene has set it up from the level by then.
      if (!m_bMatchSpecSent && m_Confab.IsMaster()) {
        const GameState* pState = GameState::GetInstance();
        if (pState != nullptr &&
            (pState->IsRequestedState(kGameState_InMatch) || pState->IsCurrentState(kGameState_InMatch))) {
          NetGame::SendMatchSpec();
          m_bMatchSpecSent = true;
          GameApp::Log(20, kLog, "the match's set-up (%u teams) is sent to the other players", MatchSpec::GetNumTeams());
        }
      }
      [[fallthrough]];
    case Phase::kReady:
      LogMembers();
      m_Ready.ProcessMessages();
      return;
  }
}
