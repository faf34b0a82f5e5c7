// The developer options of a headless online run. "/ONLINEHOST:<slots>"
// announces a public match of that many slots on the store service and
// opens the match on it; "/ONLINEFIND" searches with a true-match finder
// and joins the first match it finds. Either holds the automatic match
// ("AutoExec", and the developer start mode's level) back when a store
// service answers, so that the program stays online until its time limit;
// without a service it logs that online play is unavailable and the
// automatic match plays as before.
//
// The match is opened by a confab of the store target of the run's own
// (Confab::Create), not yet the platform's match object, so the lobby flow
// stays out of it. Once its confab runs with another player, the run readies
// its own players through the ready-up handshake over that confab and logs
// when every player has been ready long enough for the match to start.
// Then each team is seated with its device's player (the host's first, the
// joiner's second) and the match is entered as the boot's AutoExec enters
// it: the master reads the level and ships the match's set-up
// ("MatchSpec"), the other enters on that set-up. The target's confab
// roams from its open on, so another
// device becomes the master when the host leaves; the run logs the confab's
// result, master flag and rivals each time they change.
//
// In its lobby a run answers the chat: with "/ONLINECHAT" or "/ONLINEKICK"
// each line another player says is logged and answered with kChatAnswer;
// with "/ONLINEKICK" (a host's) the first player heard is kicked out of the lobby
// kKickAfterPumps after the answer, as a lobby's host kicks a player.
//
// Main game thread only; Update runs on every logic-tick pump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/NetHelper.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformFinder.h"

class OnlineDevRun {
 public:
  static constexpr int32_t kMaxHostSlots = 6;

  // The slots of "/ONLINEHOST:<slots>": a whole number from 1 to
  // kMaxHostSlots; false for anything else.
  static bool ParseHostSlots(const char* pszValue, int32_t& iSlots);

  static OnlineDevRun& Get();

  // From the command line (0 slots: no hosting).
  void SetHost(int32_t iSlots) { m_iHostSlots = iSlots; }
  void SetFind() { m_bFind = true; }
  void SetChat() { m_bChat = true; }
  void SetKick() { m_bKick = true; }
  static constexpr const char* kChatAnswer = "Heard you";
  static constexpr uint32_t kKickAfterPumps = 60;
  bool IsAsked() const { return m_iHostSlots > 0 || m_bFind; }

  // After the game options are read: with a store service answering on
  // the store's socket the automatic match is switched off (true);
  // otherwise the run is offline as before (false). Logs either way.
  bool Start();
  // One step of the run, after the platform's pump.
  void Update();
  // Before the platform goes: the run's confab is asked to close (the
  // platform's last pumps send its kill) and let go.
  void Shutdown();

  // The front end's start waits while the run holds it: a run whose start
  // mode loads the automatic match in the loading scene (the developer's)
  // holds it there until the online match is entered, which then goes
  // through the loading scene as the boot's AutoExec match does.
  bool IsHoldingFrontEnd() const { return m_bHoldFrontEnd; }

  enum class Phase { kOff, kWaitStore, kWaitMatch, kWaitJoin, kInLobby, kReady, kWaitMatchSpec, kInMatch };
  Phase GetPhase() const { return m_ePhase; }
  uint64_t GetLobby() const { return m_uLobby; }

  // "name value" pairs of the lobby's data, in the store's order.
  static std::string DescribeLobbyData(uint64_t uLobby);
  // The lobby's members in joining order, as hexadecimal store ids.
  static std::string DescribeMembers(uint64_t uLobby);

 private:
  void StartFinder();
  void OpenMatch();
  void LogMembers();
  // The game's confab: its result, whether this device is the master, and
  // its rivals with their names; logged when that changes.
  void LogConfab();
  // The hosted lobby's data: with the lobby's line once some has come,
  // then again whenever it changes.
  void TellLobbyData();
  // In the lobby: this device's players readied once another player is in
  // the confab, the handshake's pages handled; true once it has started.
  bool StepReadyUp();
  // In the lobby: the chat heard, answered and, when asked, its speaker
  // kicked.
  void StepChat();
  // Once the ready-up has started: each team of the match is played by a
  // peep of this device seated with its rival (team n by the lobby's n-th
  // member), and the network game takes the match's confab. False, logged,
  // when the confab's players cannot be seated.
  bool SeatPlayers();
  // The master enters the match the options name and ships its set-up once
  // the match is asked for (its loading scene, if any, has set it up); the
  // others enter once that set-up has come and been read.
  void EnterMatch(bool bMatchSpecSet);

  int32_t m_iHostSlots = 0;
  bool m_bFind = false;
  bool m_bChat = false;
  bool m_bKick = false;
  uint64_t m_uKickCode = 0;     // the player to kick, once heard
  uint32_t m_uKickPumps = 0;    // pumps since the answer to that player
  bool m_bKickSent = false;
  Phase m_ePhase = Phase::kOff;
  uint32_t m_uWaitPumps = 0;
  uint64_t m_uLobby = 0;
  std::string m_strMembers;
  std::string m_strData;  // the hosted lobby's data as last told
  QebPlatform::Confab m_Confab;  // the match's, on the store target
  std::string m_strConfab;       // the confab as last logged
  NetHelper m_Ready;             // the ready-up handshake over m_Confab
  bool m_bReadySent = false;
  bool m_bHoldFrontEnd = false;
  bool m_bMatchSpecSent = false;
};
