// The developer options of a headless online run. "/ONLINEHOST:<slots>"
// hosts a public lobby of that many players on the store service through
// the lobby flow (NetSetup::StartHostingLobby); "/ONLINEFIND" searches the
// public lobbies (NetSetup::StartLobbySearch, again while none is found)
// and joins the first one found (NetSetup::JoinFoundMatch(0)), as the
// front end's scenes do. Either holds the automatic match ("AutoExec", and
// the developer start mode's level) back when a store service answers, so
// that the program stays online until its time limit; without a service it
// logs that online play is unavailable and the automatic match plays as
// before (a host's lobby flow runs beside it, and ends with its error).
//
// The run logs each state the lobby flow passes through with its error
// code, the lobby's data, its members, and the confab's result, master flag
// and rivals each time they change. A joined confab roams, so another
// device becomes the master when the host leaves. In the lobby the run
// readies its player through the lobby's ready-up handshake
// (NetSetup::ReadyUpLocalRival) once another player is there, and once
// every player has stood ready long enough (NetSetup::IsReadyCountdownDone)
// the match is entered through the lobby (NetSetup::OnMatchEntered seats
// each lobby slot's player on the team of its index and starts the network
// game) and then as the boot's AutoExec enters it: the master reads the
// level and ships the match's set-up ("MatchSpec"), the other enters on
// that set-up.
//
// In its lobby a run answers the chat: with "/ONLINECHAT" or "/ONLINEKICK"
// each line another player says (as the lobby's chat shows it) is logged
// and answered with kChatAnswer; with "/ONLINEKICK" (a host's) the first
// player heard is kicked out of the lobby kKickAfterPumps after the answer
// (NetSetup::KickPlayer), and such a host readies its player only once it
// has kicked. A run whose player is kicked leaves the session with the
// kick's reason (NetSetup::LeaveIfKicked) and stays offline until its time
// limit. "/ONLINESAY:<text>" says the text once, through
// the lobby's chat, as soon as another player is in the lobby.
//
// "/ONLINESCHEME:<name>" makes a host's lobby play that scheme: its options
// (turn time and the rest) go into the lobby's option table and so to every
// player who joins. Every run logs the lobby's turn time each time it
// changes, as the host's options reach it.
//
// Main game thread only; Update runs on every logic-tick pump.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformRival.h"

class OnlineDevRun {
 public:
  static constexpr int32_t kMinHostSlots = 2;
  static constexpr int32_t kMaxHostSlots = 6;

  // The slots of "/ONLINEHOST:<slots>": a whole number from kMinHostSlots
  // to kMaxHostSlots (the lobby's player counts); false for anything else.
  static bool ParseHostSlots(const char* pszValue, int32_t& iSlots);

  static OnlineDevRun& Get();

  // From the command line (0 slots: no hosting).
  void SetHost(int32_t iSlots) { m_iHostSlots = iSlots; }
  void SetFind() { m_bFind = true; }
  void SetChat() { m_bChat = true; }
  void SetKick() { m_bKick = true; }
  void SetSay(const std::string& strText) { m_strSay = strText; }
  void SetScheme(const std::string& strName) { m_strScheme = strName; }
  static constexpr const char* kChatAnswer = "Heard you";
  static constexpr uint32_t kKickAfterPumps = 60;
  bool IsAsked() const { return m_iHostSlots > 0 || m_bFind; }

  // After the game options are read: with a store service answering on
  // the store's socket the automatic match is switched off (true);
  // otherwise the run is offline as before (false). Logs either way.
  bool Start();
  // One step of the run, after the platform's pump.
  void Update();
  // Before the platform goes: the lobby's confab is asked to close (the
  // platform's last pumps send its kill).
  void Shutdown();

  // The front end's start waits while the run holds it: a run whose start
  // mode loads the automatic match in the loading scene (the developer's)
  // holds it there until the online match is entered, which then goes
  // through the loading scene as the boot's AutoExec match does.
  bool IsHoldingFrontEnd() const { return m_bHoldFrontEnd; }

  enum class Phase { kOff, kWaitStore, kHosting, kSearching, kJoining, kInLobby, kReady, kWaitMatchSpec, kInMatch };
  Phase GetPhase() const { return m_ePhase; }
  uint64_t GetLobby() const { return m_uLobby; }

  // A lobby's data as the store holds it: (name, value) in the store's order.
  using LobbyData = std::vector<std::pair<std::string, std::string>>;
  // "name value" pairs of the lobby's data, in the store's order.
  static std::string DescribeLobbyData(const LobbyData& data);
  // Store ids (the lobby's members in joining order, its slots' players)
  // as hexadecimal, one space apart.
  static std::string DescribeMembers(const std::vector<uint64_t>& members);

 private:
  // The lobby flow's first operation: hosting or the search.
  void StartFlow();
  // The flow's state and error code, logged when they change.
  void LogFlow();
  // The flow went idle after the phase's operation: what comes next.
  void StepFlowDone();
  // The lobby's members as the store lists them, its slots as the lobby
  // service holds them and (a host's) the slots its advert offers, each
  // logged when it changes; the lobby's change signals taken and logged.
  void LogMembers();
  // The lobby's confab: its result, whether this device is the master,
  // and its rivals with their names; logged when that changes.
  void LogConfab();
  // The hosted lobby's data: with the lobby's line once some has come,
  // then again whenever it changes.
  void TellLobbyData();
  // In the lobby: this device's player readied once another player is in
  // the lobby; true once every player has stood ready long enough.
  bool StepReadyUp();
  // In the lobby: a kick of this device's player leaves the session with
  // the kick's reason, as the lobby's scene does, and ends the run (true).
  bool LeaveIfKicked();
  // A host asked to kick has not kicked yet: its ready-up waits.
  bool IsKickDue() const { return m_bKick && m_iHostSlots > 0 && !m_bKickSent; }
  // In the lobby: the chat heard, answered and, when asked, its speaker
  // kicked; the line to say said.
  void StepChat();
  // The master enters the match the options name and ships its set-up once
  // the match is asked for (its loading scene, if any, has set it up); the
  // others enter once that set-up has come and been read.
  void EnterMatch(bool bMatchSpecSet);

  int32_t m_iHostSlots = 0;
  bool m_bFind = false;
  bool m_bChat = false;
  bool m_bKick = false;
  bool m_bOffline = false;  // a host without a store service
  std::string m_strSay;
  std::string m_strScheme;
  // The selected turn time of the lobby's option table last logged (-1
  // none yet), and its logging.
  int64_t m_iLoggedTurnTime = -1;
  void LogLobbyTurnTime();
  // A host's scheme into its lobby's options.
  void ApplyHostScheme();
  // The master's match, before its set-up goes: the rules of the lobby's
  // scheme taken into the level's match.
  void TakeLobbyRules();
  bool m_bSaid = false;
  uint32_t m_uHeard = 0;        // the chat's lines heard, as last seen
  uint64_t m_uKickCode = 0;     // the player to kick, once heard
  uint32_t m_uKickPumps = 0;    // pumps since the answer to that player
  bool m_bKickSent = false;
  Phase m_ePhase = Phase::kOff;
  uint32_t m_uWaitPumps = 0;
  uint32_t m_uSearches = 0;
  int32_t m_iFlowState = 0;     // the lobby flow as last logged
  int32_t m_iFlowError = 0;
  uint64_t m_uLobby = 0;
  std::string m_strMembers;
  std::vector<uint64_t> m_MemberCodes;  // the store's members as last read
  bool m_bMembersRead = false;
  bool m_bMembersChanged = false;  // by the last read
  // The store's members (none: no such lobby) into m_MemberCodes.
  void ReadMembers(const std::vector<uint64_t>* pMembers);
  std::string m_strSlots;   // the lobby service's slots as last logged
  std::vector<uint64_t> m_SlotCodes;      // the slots' players as last read
  std::vector<uint64_t> m_SlotCodesRead;  // this pump's read, kept for its buffer
  std::string m_strAdvert;  // the host's advert as last logged
  bool m_bAdvertRead = false;  // the advert's slots as last read
  int32_t m_iAdvertPub = 0;
  int32_t m_iAdvertPri = 0;
  LobbyData m_LobbyData;  // the hosted lobby's data as last read
  std::string m_strData;  // the hosted lobby's data as last told
  std::string m_strConfab;  // the confab as last logged
  // The confab as last read: its result, master flag, and rivals' codes
  // and names; this pump's rivals kept for their buffer.
  bool m_bConfabRead = false;
  QebPlatform::Result m_eConfabResult{};
  bool m_bConfabMaster = false;
  std::vector<std::pair<uint64_t, std::string>> m_ConfabRivals;
  std::vector<QebPlatform::Rival> m_RivalsRead;
  bool m_bReadyLogged = false;
  bool m_bHoldFrontEnd = false;
  bool m_bMatchSpecSent = false;
};
