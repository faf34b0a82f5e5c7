// The lobby service, as the match set-up reads it: the lobby's player slots,
// its two option lists (0 online, 1 local set-up), the lobby players with
// their teams and options, and the rules tree of the lobby's scheme.
//
// An engine service that the game flow creates at boot. Least form: of the
// lobby's operations only the platform's access checks, hosting a public
// lobby, joining an invited lobby and leaving the session run (one step per
// logic tick, on the platform's portal, finder and match object); no lobby
// is searched for, so the service otherwise keeps what the match set-up and
// the round logic read. The global instance may be absent
// (GetInstance gives null).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "game/input/UserTeam.h"
#include "game/matchspec/Scheme.h"
#include "game/netplay/NetIdleService.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XChangeFlag.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_NetSetup = {
    0x2E7B4C91, 0x5A3D, 0x4F62, {0x9C, 0x18, 0x6D, 0xB2, 0x47, 0xE0, 0x3A, 0x55}};

class NetSetup : public NetSingleService<NetSetup> {
  QEB_DECLARE_CLASS_RECORD(NetSetup, XServiceClass)

 public:
  static constexpr uint32_t kMaxSlots = 6;
  static constexpr uint32_t kMaxLobbyPlayers = 6;
  static constexpr uint32_t kOption_Scheme = 3;
  static constexpr uint32_t kOption_SchemeModified = 47;
  static constexpr uint32_t kOption_WeaponInfo = 48;
  static constexpr uint32_t kOption_LandscapeChanged = 55;
  static constexpr uint32_t kState_InGameFirst = 26;
  static constexpr uint32_t kState_InGameLast = 29;

  // Equipment settings of one equipment id.
  struct WeaponInfo {
    uint8_t Ammo;
    uint8_t Delay;
    uint8_t CanDrop;
  };

  struct OptionEntry {
    XString Text;
    uint64_t Value = 0;
  };

  struct LobbyPlayer {
    bool bIsComputer = false;
    bool bIsLocal = true;
    uint32_t uSkillOption = 0;     // option id of the computer player's skill
    uint32_t uTeamSizeOption = 0;  // option id of the team size
    uint32_t uAllianceOption = 0;  // option id of the alliance
    uint32_t uSlot = 0;            // lobby slot of the player
    uint32_t uTeamOption = 0;      // option id of the team list
    XString name;
    UserTeam team;
  };

  NetSetup();
  // Whether the player who owns a team plays on this machine: offline every
  // human team is local; online the lobby player listed for the team says
  // (a team without one is remote).
  static bool IsUserLocal(uint32_t uTeam);
  // The same for the team whose turn it is.
  static bool IsTurnPlayerLocal();
  // A set-up made outside the game flow (tools, tests), held until Destroy.
  static NetSetup* Create();
  static void Destroy();

  // --- slots ---
  // The slot (0 to 5) in use whose player has this gamer code, -1 when none.
  int32_t FindSlotByCode(uint64_t uCode) const;
  // Asks the platform to show a gamer's details (from a team or a
  // leaderboard entry). Least form: no platform page shows them here; the
  // request is counted and logged as unanswered.
  void RequestGamerDetails(uint64_t uCode, bool bForLeaderboard, uint32_t uLeaderboardId);
  uint32_t GetGamerDetailsRequestCount() const { return m_uGamerDetailsRequests; }
  uint64_t GetLastGamerDetailsCode() const { return m_uLastGamerDetailsCode; }
  // The flag byte of a slot; false for a slot not below the occupied count.
  bool GetSlotFlag(int32_t nSlot) const;
  // The same byte under the lobby's name, and the slot's second flag byte
  // (0 beyond the occupied slots).
  bool GetLobbySlotFlag(int32_t nSlot) const { return GetSlotFlag(nSlot); }
  bool GetLobbySlotFlag2(int32_t nSlot) const;
  void SetLobbySlotFlag2(uint32_t uSlot, bool bFlag);
  // While the session is active: the slot (below the slot count) has its
  // flag byte set.
  bool IsSlotFlaggedForMaster(int32_t nSlot) const;
  // The voice byte of a slot's player (0 beyond the occupied slots).
  bool GetSlotVoiceFlag(int32_t nSlot) const;
  void SetSlotVoiceFlag(uint32_t uSlot, bool bFlag);
  // The 64-bit gamer code of the player in a slot (0 when none).
  uint64_t GetSlotPlayerCode(uint32_t uSlot) const;
  uint32_t GetNumOccupiedSlots() const { return m_uOccupiedSlots; }
  // The rank of a player by gamer code; 10 when unknown.
  uint32_t GetPlayerRank(uint64_t uCode) const;

  // --- options ---
  // Tables 0 (the front end's) and 1; any other number selects table 0.
  void SetCurrentOptionList(uint32_t uList);
  // Selects an entry of an option of the current table and counts the
  // change; an unknown option or an entry past its end changes nothing.
  // (No online session runs in this build, so no player count is held up
  // by occupied slots.)
  void SelectOption(uint32_t uId, uint32_t uEntry);
  uint32_t GetOptionChangeCount() const { return m_uOptionChanges; }
  uint32_t GetCurrentOptionList() const { return m_uOptionList; }
  // Index of the selected entry of an option, -1 when there is no such option.
  int32_t GetSelectedOptionIndex(uint32_t uId) const;
  // The value of the selected entry, 0 when none.
  uint64_t GetSelectedOptionValue(uint32_t uId) const;
  // Display text of an entry; " " when the option or the entry is missing.
  XString GetOptionText(uint32_t uId, uint32_t uIndex) const;
  // Sets the value of an option's selected entry; nothing when the option
  // is missing or has no selection.
  void SetSelectedOptionValue(uint32_t uId, uint64_t uValue);
  // The settings of equipment id i from option 48; 0, 0, 1 when missing.
  WeaponInfo GetWeaponInfo(uint32_t uEquip) const;
  // Stores the settings of equipment id i into option 48 of the current
  // table; nothing when the table has no option 48.
  void SetWeaponInfo(uint32_t uEquip, const WeaponInfo& info);

  // --- changes the UI's monitors report (each pair clears on the set-up's
  // next update once acknowledged; take-flags clear when read) ---
  // A slot's changed byte (0 to 5; false above), acknowledged when set.
  bool AckSlotChanged(uint32_t uSlot);
  void MarkSlotChanged(uint32_t uSlot);
  // The ready-up state changed (acknowledged when it did).
  bool AckReadyChanged() { return m_ReadyChanged.Acknowledge(); }
  void MarkReadyChanged() { m_ReadyChanged.Raise(); }
  // The host's options arrived or a lobby player was removed.
  bool HaveLobbyOptionsChanged(bool bAcknowledge);
  void MarkLobbyOptionsChanged() { m_LobbyOptionsChanged.Raise(); }
  bool TakeLobbyListChanged() { return m_LobbyListChanged.Take(); }
  void MarkLobbyListChanged() { m_LobbyListChanged.Raise(); }
  bool TakeLobbyDataChanged() { return m_LobbyDataChanged.Take(); }
  void MarkLobbyDataChanged() { m_LobbyDataChanged.Raise(); }
  bool AckMatchListChanged() { return m_MatchListChanged.Acknowledge(); }
  void MarkMatchListChanged() { m_MatchListChanged.Raise(); }
  bool AckLobbyPlayersChanged() { return m_LobbyPlayersChanged.Acknowledge(); }
  void MarkLobbyPlayersChanged() { m_LobbyPlayersChanged.Raise(); }

  // --- matchmaking ---
  // The quick-match request: "NumPlayers2", "NumPlayers4", "NumPlayers6",
  // "NumPlayersAny", "SchemeBeginner", "SchemeClassic", "SchemeDestruction",
  // "SchemeFullZarnage", "SchemeIntermediate", "SchemePro", "SchemeCustom",
  // "SchemeAny".
  static constexpr uint32_t kQuickMatchRequestSize = 12;
  const uint8_t* GetQuickMatchRequest() const { return m_QuickMatchRequest; }
  // Keeps the request (the flow's quick-match questions fill it) and the
  // wanted player count (2, 4 or 6 by the first player flag set).
  // Publishing it as match attributes needs the platform's matchmaking
  // pages, which this build does not have.
  void SetQuickMatchAttributes(const uint8_t (&request)[kQuickMatchRequestSize]);
  uint32_t GetWantedPlayerCount() const { return m_uWantedPlayers; }
  void SetSearchMode(uint32_t uMode) { m_uSearchMode = uMode; }
  uint32_t GetSearchMode() const { return m_uSearchMode; }
  // The matchmaking status the matchmaking service's answers fill.
  struct MatchStatusPlayer {
    uint8_t SlotInUse = 0;
    uint8_t PlayerFound = 0;
    XString PlayerName;
    uint64_t ConfabCode = 0;
  };
  struct MatchStatus {
    uint8_t NumPlayers2 = 0, NumPlayers4 = 0, NumPlayers6 = 0;
    uint8_t SchemeBeginner = 0, SchemeClassic = 0, SchemeDestruction = 0, SchemeFullZarnage = 0,
            SchemeIntermediate = 0, SchemePro = 0, SchemeCustom = 0;
    uint8_t RestartMatchMaking = 0, ShowCancelButton = 0, MatchingComplete = 0, MatchingError = 0;
    float Time = 0.0f;
    MatchStatusPlayer Players[kMaxLobbyPlayers];
  };
  const MatchStatus& GetLobbyState() const { return m_MatchStatus; }
  MatchStatus& EditLobbyState() { return m_MatchStatus; }
  // The "ShowCancelButton" byte of the matchmaking status.
  bool GetSearchFlag() const { return m_MatchStatus.ShowCancelButton != 0; }
  uint32_t GetSearchState() const { return m_uSearchState; }
  void SetSearchState(uint32_t uState) { m_uSearchState = uState; }

  // --- ready-up and invitations ---
  // The ready mark of the player in a lobby slot (false past the occupied
  // players).
  bool IsRivalReady(uint32_t uPlayer) const;
  // The lobby player this machine's user plays: the slot with the local
  // gamer code, 0 when none has it.
  uint32_t GetLocalLobbyPlayerIndex() const;
  // Flips the local player's ready mark (the change is marked for the
  // monitors).
  void ToggleLocalReady();
  // Asks the platform to invite the user's friends into the lobby. Least
  // form: the platform has no invitation page here; the request is counted
  // and logged once as unanswered.
  void SendInvites();
  uint32_t GetInviteRequestCount() const { return m_uInviteRequests; }

  // --- lobby settings ---
  bool IsPrivate() const { return m_bPrivate; }
  void SetPrivate(bool bPrivate) { m_bPrivate = bPrivate; }
  // False without an active session; otherwise the session flag the
  // platform's timed watch raises.
  static bool GetSessionOptionFlag();
  static void SetSessionOptionFlag(bool bSet);
  // True when the session is active and this machine is its master.
  static bool IsSessionMaster();
  // The number of entries of an option of the current table (0 when none).
  uint32_t GetOptionCount(uint32_t uId) const;
  // The value of an entry of an option (0 when none).
  uint64_t GetOptionValue(uint32_t uId, uint32_t uEntry) const;
  // The lobby's options from a scheme, in the current table: the scheme
  // option (3) becomes the scheme's name, and every option with a scheme
  // value map (10 to 46) gets the map's entries with the entry of the
  // scheme's value selected (a value the map lacks is reported and takes
  // entry 0). The scheme-modified option (47, "false"/"true") and the
  // landscape-changed option (55, one entry) are made when missing. Least
  // form: the per-weapon settings (48) are not taken from the scheme
  // (logged once).
  void SetOptionsFromScheme(const Scheme& scheme);

  // --- lobby players ---
  uint32_t GetNumLobbyPlayers() const;
  const LobbyPlayer* GetLobbyPlayer(uint32_t uIndex) const;
  // The team description of lobby player i (an empty team past the end).
  UserTeam GetLobbyOptionTeam(uint32_t uIndex) const;
  // Entry uEntry of player i's team list: a player's list holds one team
  // description, so only entry 0 is kept; other entries and players past
  // the end change nothing (a null team gives an empty one).
  void SetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry, const UserTeam* pTeam);
  UserTeam GetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry) const;
  // Seats a player on this machine in the next free slot, with a name
  // ("Player%d" or "CPU%d" by slot when empty) and per-player option lists
  // of its own in table 1: the side ("1" to "6", the slot's own side
  // preselected), the computer skill ("1" to "5", "3"), the team size ("1"
  // to "8", "4") and the team (one entry). The new slot, or -1 when all six
  // are taken (nothing is added).
  int32_t AddLocalLobbyPlayer(const char* pszName);
  int32_t AddComputerLobbyPlayer();
  // Removes player i and its option lists; the later players move up one
  // slot. Nothing past the end.
  void RemoveLobbyPlayer(uint32_t uIndex);
  // Frees every player's option lists (seated players stay; their option
  // ids then name no option).
  void ClearLobbyPlayerOptions();
  // The lobby's round counter (the round number field shows it plus 1).
  int32_t GetRoundCount() const { return m_iRoundCount; }
  void SetRoundCount(int32_t iCount) { m_iRoundCount = iCount; }
  // One more round of the current versus sequence (the round results count
  // each round they show); the lobby's Clear starts the count again.
  void IncrementRoundCount() { ++m_iRoundCount; }
  // The option ids of player i's lists, -1 past the end.
  int32_t GetLobbyPlayerOptionId(uint32_t uIndex) const;  // the side
  int32_t GetLobbyPlayerAILevelOptionId(uint32_t uIndex) const;
  int32_t GetLobbyPlayerTeamSizeOptionId(uint32_t uIndex) const;
  int32_t GetLobbyPlayerTeamOptionId(uint32_t uIndex) const;
  const XString& GetLobbyPlayerName(uint32_t uIndex) const;

  // Lobby types: none, the two ranked searches, a public (quick or joined)
  // lobby, and a local lobby (the front end's, and a replay's playback). No
  // operation sets 4; it counts as ranked and online.
  enum LobbyType : uint32_t {
    kLobbyType_None = 0,
    kLobbyType_RankedTwoPlayer = 1,
    kLobbyType_RankedFourPlayer = 2,
    kLobbyType_Public = 3,
    kLobbyType_Local = 5,
  };
  uint32_t GetLobbyKind() const { return m_uLobbyKind; }
  void SetLobbyType(uint32_t uType) { m_uLobbyKind = uType; }

  // --- session ---
  // The local player's 64-bit gamer code: the one the platform sign-in set,
  // otherwise the primary local user's (0 when neither is known).
  uint64_t GetLocalGamerCode() const;
  void SetLocalGamerCode(uint64_t uCode) { m_uLocalGamerCode = uCode; }
  // The set-up's state; states 26 to 29 are its in-match states, in which
  // the round's results are neither counted nor reported locally.
  uint32_t GetState() const { return m_uState; }
  void SetState(uint32_t uState) { m_uState = uState; }
  bool IsInGameState() const { return m_uState >= kState_InGameFirst && m_uState <= kState_InGameLast; }
  // The round logic reports that a round's results are in.
  void OnRoundResults() { ++m_uRoundResults; }
  uint32_t GetRoundResultsCount() const { return m_uRoundResults; }
  // Leaves the online session at once for a reason code (the match object is
  // closed, the lobby slots emptied) and counts the leave.
  bool StartLeaveSession(int32_t iReason);
  // A kick out of an online lobby, for the main menu to tell once it is on
  // top: noted by the lobby, read and cleared by the menu.
  void NoteKicked() { m_bKickedNotice = true; }
  bool TakeKickedNotice() {
    const bool bKicked = m_bKickedNotice;
    m_bKickedNotice = false;
    return bKicked;
  }

  // --- operations (one runs at a time; each step runs in the logic tick) ---
  enum Operation : int32_t {
    kOperation_None = 0,
    kOperation_HostLobby = 10,     // announce a public lobby and open its match object
    kOperation_AcceptInvite = 22,  // join the invited lobby's match object
    kOperation_Leave = 26,         // leave the session
    kOperation_AccessCheck = 40,   // wait for the platform's answer to an access request
  };
  // The refusals of the access checks.
  static constexpr int32_t kResult_OnlineRefused = -3;
  static constexpr int32_t kResult_AccessRestricted = -4;
  // A hosted lobby the platform could not announce, or not within the
  // deadline.
  static constexpr int32_t kResult_NetworkError = -2;
  static constexpr float kHostDeadlineSeconds = 30.0f;
  // Each request starts only while no operation runs (false otherwise); it
  // clears the error code and the cancel request.
  bool AcceptMatchInvite(const QebPlatform::Match& match);
  bool LeaveSession();
  // The platform's access checks: multiplayer ("PortalOnlineMultiAccessReq")
  // or, with bLeaderboards, leaderboard access
  // ("PortalLeaderboardsAccessReq"), refused with kResult_AccessRestricted;
  // online access ("PortalOnlineAccessReq"), refused with
  // kResult_OnlineRefused. The request goes through the platform's portal;
  // without a portal, or when the platform refuses, the check ends refused.
  bool StartAccessCheck(bool bLeaderboards);
  bool StartOnlineAccessCheck();
  // Hosts a public online lobby for six players (lobby kind 3, option list
  // 2): the primary user's gamer becomes involved in the online menus and
  // the platform announces the lobby ("FinderAnnounceReq", mode "Public");
  // once announced its match object is opened. Without an answer within
  // kHostDeadlineSeconds, or when the platform cannot announce it, the
  // operation ends with kResult_NetworkError.
  bool HostPublicLobby();
  // The lobbies a search found are forgotten: their count goes back to 0.
  void ResetLobbyList();
  uint32_t GetFoundLobbyCount() const { return m_uFoundLobbies; }
  void SetFoundLobbyCount(uint32_t uCount) { m_uFoundLobbies = uCount; }
  // This device takes part in an online session: its match object runs with
  // other members in it.
  static bool IsSessionActive();
  // Advertises the lobby again when this device hosts its running match
  // object ("FinderCanAdvertise" with Advertise 1).
  void AdvertiseAsHost();
  // The running operation stops at its next step with error -1.
  void RequestCancel() { m_bCancelRequested = true; }
  bool IsCancelRequested() const { return m_bCancelRequested; }
  bool IsBusy() const { return m_iOperation != kOperation_None; }
  int32_t GetOperation() const { return m_iOperation; }
  // 0 after success; -1 cancelled; -5 the match object did not start.
  int32_t GetErrorCode() const { return m_iErrorCode; }
  // Runs a step of the operation.
  float LogicalUpdate(float fTime) override;

  // --- voice ---
  // The local player's mute of a lobby slot's player (kept for the lobby).
  void SetSlotVoiceMuted(uint32_t uSlot, bool bMuted);
  bool GetSlotVoiceMuted(uint32_t uSlot) const;
  // Mutes every remote member of the match object in voice chat (the
  // loading screen does, so that nobody is heard while a match loads).
  static void MuteAllRemoteVoices();
  // Gives every lobby slot's member of the match object its slot's mute.
  void RestoreLobbyVoiceMutes() const;
  uint32_t GetLeaveCount() const { return m_uLeaves; }
  int32_t GetLastLeaveReason() const { return m_iLastLeaveReason; }
  // Drops a running operation and the lobby's players, and starts the
  // round count again.
  void Clear();
  // Clears the six lobby slots' flags (the slots carry no names in this
  // build).
  void ClearPlayerNames();
  // Matchmaking keeps no pending players in this build: nothing to free.
  void ClearPendingPlayers() {}
  // The match part of the session ends: the set-up leaves its in-match
  // states.
  void EndMatchSession();
  uint32_t GetMatchSessionEndCount() const { return m_uMatchEnds; }
  // True while a rank result is still being submitted; this build submits
  // no ranks.
  bool UpdateRankSubmission() const { return false; }
  // The rules tree of the lobby's scheme (may be null).
  QebScript::Datum* GetSchemeData() const { return m_pScheme.Get(); }

  // --- set-up (the lobby code does this) ---
  void SetSlot(uint32_t uSlot, uint64_t uCode, bool bFlag);
  void SetNumOccupiedSlots(uint32_t uCount) { m_uOccupiedSlots = uCount; }
  void SetPlayerRank(uint64_t uCode, uint32_t uRank) { m_Ranks[uCode] = uRank; }
  void SetOption(uint32_t uList, uint32_t uId, const std::vector<OptionEntry>& entries, int32_t nSelected);
  void SetOptionData(uint32_t uList, uint32_t uId, uint32_t uKey, const std::vector<uint8_t>& bytes);
  void AddLobbyPlayer(const LobbyPlayer& player);
  void ClearLobbyPlayers() { m_Players.clear(); }
  void SetLobbyKind(uint32_t uKind) { m_uLobbyKind = uKind; }
  void SetSchemeData(QebScript::Datum* pScheme) { m_pScheme = pScheme; }

 private:
  struct Option {
    std::vector<OptionEntry> entries;
    int32_t nSelected = -1;
    std::map<uint32_t, std::vector<uint8_t>> data;
  };
  const Option* FindOption(uint32_t uId) const;
  // The table an option id is looked up in: the current one, but the seated
  // players' own lists (ids from kFirstPlayerOption on) are kept apart from
  // both tables, in table 1's store, and found whichever table is current.
  std::map<uint32_t, Option>& TableOf(uint32_t uId);

  struct Slot {
    uint64_t uCode = 0;
    bool bFlag = false;
    bool bVoiceMuted = false;
    bool bFlag2 = false;
    bool bVoice = false;
  };
  // The slot when it is below the occupied count, else null.
  const Slot* OccupiedSlot(int32_t nSlot) const;
  // Closes the match object and empties the lobby slots.
  void TearDownSession();
  // The lobby slots and the voice chat state from the match object's members.
  void TakeMembersOfConfab();
  Slot m_Slots[kMaxSlots];
  uint32_t m_uOccupiedSlots = 0;
  std::map<uint64_t, uint32_t> m_Ranks;
  std::map<uint32_t, Option> m_Options[2];
  uint32_t m_uOptionList = 0;
  uint32_t m_uOptionChanges = 0;
  int32_t SeatLobbyPlayer(const char* pszName, bool bComputer);
  std::vector<LobbyPlayer> m_Players;
  // The next option id a seated player's lists get (above the match's own).
  uint32_t m_uNextPlayerOption = kFirstPlayerOption;
  static constexpr uint32_t kFirstPlayerOption = 1000;
  uint32_t m_uLobbyKind = 0;
  int32_t m_iRoundCount = 0;
  uint64_t m_uLocalGamerCode = 0;
  uint32_t m_uState = 0;
  uint32_t m_uRoundResults = 0;
  uint32_t m_uLeaves = 0;
  int32_t m_iLastLeaveReason = 0;
  uint32_t m_uMatchEnds = 0;
  uint32_t m_uGamerDetailsRequests = 0;
  uint64_t m_uLastGamerDetailsCode = 0;
  QebPtr<QebScript::Datum> m_pScheme;
  int32_t m_iOperation = kOperation_None;
  int32_t m_iErrorCode = 0;
  bool m_bCancelRequested = false;
  bool m_bKickedNotice = false;
  QebPlatform::Match m_MatchInviteToJoin;
  // Starts an operation that waits for the platform: no operation runs, so
  // the error code and the cancel request are cleared.
  bool BeginOperation(Operation eOperation);
  // The steps of the waiting operations: true once the operation is over.
  bool StepAccessCheck();
  bool StepHostLobby();
  QebPlatform::Gopher m_AccessGopher;
  int32_t m_iAccessRefusal = 0;
  uint32_t m_uHostStepsLeft = 0;  // the deadline, in the service's 1/60 s steps
  uint32_t m_uFoundLobbies = 0;
  XChangeFlag m_SlotChanged[kMaxSlots];
  XChangeFlag m_ReadyChanged;
  XChangeFlag m_LobbyOptionsChanged;
  XChangeFlag m_MatchListChanged;
  XChangeFlag m_LobbyPlayersChanged;
  XTakeFlag m_LobbyListChanged;
  XTakeFlag m_LobbyDataChanged;
  uint8_t m_QuickMatchRequest[kQuickMatchRequestSize] = {};
  uint32_t m_uWantedPlayers = 0;
  uint32_t m_uSearchMode = 0;
  uint32_t m_uSearchState = 0;
  MatchStatus m_MatchStatus;
  bool m_bPrivate = false;
  bool m_abReady[kMaxLobbyPlayers] = {};
  uint32_t m_uInviteRequests = 0;
};
