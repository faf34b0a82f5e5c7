// The lobby service, as the match set-up reads it: the lobby's player slots,
// its three option tables (0 a custom lobby's, 1 a second copy built the
// same way that the local set-up reads, 2 the ranked and quick-match
// lobbies' option 54), the per-player options of up to 16 players, the
// lobby players with their teams, and the rules tree of the lobby's scheme.
//
// An engine service that the game flow creates at boot. Its update runs the
// lobby flow: hosting, quick match, ranked and lobby searches, joining,
// leaving and the access checks, on the platform's portal, finder and match
// object; a match entered starts its tracking on the web service. Least
// form: the offline lobby does not seat the primary player by itself. The
// global instance may be absent (GetInstance gives null).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "game/input/UserTeam.h"
#include "game/matchspec/Scheme.h"
#include "game/netplay/NetHelper.h"
#include "game/netplay/NetIdleService.h"
#include "game/netplay/NetOptions.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebscript/Datum.h"
#include "common/eventsystem/XID.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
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
  static constexpr uint32_t kOption_PrivateLobby = 49;
  static constexpr uint32_t kOption_RankedLandscape = 54;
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

  // One record type for the lobby's six slots and the six players added
  // on this device. The lobby slots are kept packed from 0: online the
  // confab's rivals in their order, offline the used local players.
  struct LobbySlot {
    uint8_t used = 0;
    uint8_t local = 0;  // a lobby slot's rival is played on this device
    uint8_t cpu = 0;    // a computer-controlled team
    uint8_t flag = 0;   // 1 for local players, 0 for slots filled from rivals
    uint8_t voice = 0;  // the rival's voice flag
    int32_t localIndex = 0;  // the slot's record among the local players
    XString name;
    uint64_t code = 0;  // the rival's code online; a local player's own random code
  };

  // Lobby slot i as the match set-up reads it (GetLobbyPlayer): the slot's
  // record with the option ids of its tracking record and the team of its
  // team option. A view: the slots and the tracking records hold the data.
  struct LobbyPlayer {
    bool bIsComputer = false;
    bool bIsLocal = true;  // played on this device (a local player, or a rival of this device)
    uint32_t uSkillOption = 0;     // option id of the computer player's skill
    uint32_t uTeamSizeOption = 0;  // option id of the team size
    uint32_t uAllianceOption = 0;  // option id of the alliance
    uint32_t uSlot = 0;            // lobby slot of the player
    uint32_t uTeamOption = 0;      // option id of the team list
    XString name;
    UserTeam team;
    uint64_t uCode = 0;  // a local player's code (unique among them; 0 none)
  };

  NetSetup();
  // At the task's birth: Reset.
  HRESULT OnMessage(Message* pMsg) override;
  // The option tables built anew (their sizes logged once) and the lobby
  // left idle.
  void Reset();
  // Whether the player who owns a team plays on this machine: offline every
  // human team is local; online the lobby player listed for the team says
  // (a team without one is remote).
  static bool IsUserLocal(uint32_t uTeam);
  // The same for the team whose turn it is.
  static bool IsTurnPlayerLocal();
  // Whether the player who owns a team is still in the match: not once the
  // rival who plays it has left a match played in lock-step; in a network
  // game also not once the user that controls the team is no longer active;
  // otherwise always.
  static bool IsTeamPlayerPresent(uint32_t uTeam);
  // The same for the team whose turn it is.
  static bool IsCurrentPlayerPresent();
  // A set-up made outside the game flow (tools, tests), held until Destroy.
  static NetSetup* Create();
  static void Destroy();

  // --- slots ---
  // The slot (0 to 5) in use whose player has this gamer code, -1 when none.
  int32_t FindLobbySlotByCode(uint64_t uCode) const;
  // The code of lobby slot i when i is below the occupied slots, else 0.
  uint64_t GetLobbyPlayerCode(uint32_t uSlot) const;
  // Asks the platform to show a gamer's details (from a team or a
  // leaderboard entry): "GamerDetailsReq" through the portal, its answer's
  // collector kept; "GamerLeaderboardID" is written unless the id is
  // kNoLeaderboardId.
  static constexpr uint64_t kNoLeaderboardId = 0x00000000FFFFFFFFull;
  void RequestGamerDetails(uint64_t uCode, bool bForLeaderboard, uint64_t uLeaderboardId);
  static QebPlatform::Docket CreateGamerDetailsPage(uint64_t uCode, bool bForLeaderboard, uint64_t uLeaderboardId);
  // The last details request is no longer waiting.
  bool IsGamerDetailsDone() const { return !m_GamerDetailsGopher.IsPending(); }
  uint32_t GetGamerDetailsRequestCount() const { return m_uGamerDetailsRequests; }
  uint64_t GetLastGamerDetailsCode() const { return m_uLastGamerDetailsCode; }
  // The flag byte of a slot (1: a local player); false for a slot not
  // below the occupied count.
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
  // The number of used lobby slots.
  uint32_t GetNumOccupiedSlots() const;
  // The local and CPU bytes of slot i; false past the used slots.
  bool IsLobbyPlayerLocal(uint32_t uSlot) const;
  bool IsLobbyPlayerCpu(uint32_t uSlot) const;
  // The index of the first used slot with the local byte, -1 when none.
  int32_t GetFirstLocalLobbyPlayerIndex() const;
  // The records themselves (index below 6).
  const LobbySlot& GetLobbySlot(uint32_t uSlot) const { return m_LobbySlots[uSlot < kMaxSlots ? uSlot : 0]; }
  const LobbySlot& GetLocalPlayer(uint32_t uIndex) const {
    return m_LocalPlayers[uIndex < kMaxLobbyPlayers ? uIndex : 0];
  }
  // The lobby slots anew: online the confab's rivals (their codes, names,
  // local and voice flags; the voice mask's change raises the slots
  // signal); offline the used local players, packed. (The front end's
  // local lobby adds the primary user itself.)
  void RefreshLobbySlots();
  // Returns the slots-changed signal (voice mask) and clears it.
  bool TakeSlotsChanged() {
    const bool b = m_bSlotsChanged;
    m_bSlotsChanged = false;
    return b;
  }
  // The rank placement of a player by gamer code from the rank-info
  // table; 10 when unknown.
  uint32_t GetPlayerRank(uint64_t uCode) const;

  // --- options ---
  static constexpr uint32_t kNumOptionLists = 3;
  static constexpr uint32_t kMaxOptions = 256;
  static constexpr uint32_t kMaxPlayerOptionTracking = 16;
  // Ids up to this are lobby options of the current table; larger ids are
  // player options (0x100032 to 0x100035 plus 0x1000 per tracking record).
  static constexpr int32_t kLastLobbyOptionId = 0x100000;
  static constexpr int32_t kPlayerOption_Team = 0x100032;
  static constexpr int32_t kPlayerOption_AiLevel = 0x100033;
  static constexpr int32_t kPlayerOption_Alliance = 0x100034;
  static constexpr int32_t kPlayerOption_ZarnCount = 0x100035;
  static constexpr int32_t kPlayerOptionStride = 0x1000;
  static constexpr uint32_t kNumEquipOptions = 35;
  static constexpr uint32_t kSendBufferSize = 65536;

  // The four options of one player.
  struct PlayerOptionTracking {
    uint8_t used = 0;
    uint64_t code = 0;
    std::unique_ptr<NetOptions> options[4];  // team, AI level, alliance, creature count
  };

  // The table the option accessors work on (0, 1 or 2; others give 0).
  void SetCurrentOptionList(uint32_t uList);
  uint32_t GetCurrentOptionList() const { return static_cast<uint32_t>(m_CurrentOptionList); }
  // Ids up to 0x100000: the first option of the current table with that
  // id; larger ids: the player options of the used tracking records.
  NetOptions* FindOption(int32_t iId) const;
  // A new option in the first free entry of the current table; null
  // (reported) when the table is full.
  NetOptions* CreateOption(int32_t iId);
  // Finds or creates the option and adds a value; the value's index, -1
  // when the option takes no more.
  int32_t AddOptionValue(int32_t iId, uint64_t uValue, const char* pszText, const void* pData, uint32_t uSize,
                         bool bSelected, bool bHasText);
  void DestroyCurrentOptionList();
  // The number of options in table t.
  uint32_t CountOptions(uint32_t uList) const;
  // The entry of table t (null when empty or out of range).
  NetOptions* GetTableEntry(uint32_t uList, uint32_t uEntry) const;
  // The lobby options of the current table, in the table's order (sets the
  // match-data change signal).
  void BuildOptionTable();
  // Tables 1, 2 (option 54 alone) and 0 anew, every option of the lobby's
  // table marked changed; the current table is left at 0.
  void RebuildOptionTables();
  // A scheme into the current table: option 3's name, every scheme
  // option's value selected from its value map (a value the map lacks is
  // reported and selects 0), and option 48's weapon settings.
  void ApplySchemeToOptions(const Scheme& scheme);
  // The same on a table that has no scheme options yet: the table is built
  // first. (The front end's scheme choices call it.)
  void SetOptionsFromScheme(const Scheme& scheme);
  // Marks every option of the lobby's table (2 for ranked lobbies, else 0)
  // changed.
  void MarkAllOptionsChanged();
  // Selects value i of an option and counts the selection; nothing for an
  // unknown option, a value past its end or, in an active session, a
  // player count (option 2) below the players in the lobby.
  void SelectOption(int32_t iId, uint32_t uEntry);
  uint32_t GetOptionChangeCount() const { return m_uOptionChanges; }
  // Index of the selected value, -1 when there is no such option.
  int32_t GetSelectedOptionIndex(int32_t iId) const;
  uint64_t GetSelectedOptionValue(int32_t iId) const;  // 0 when none
  // Text of a value; " " when the option or the value is missing.
  XString GetOptionText(int32_t iId, uint32_t uIndex) const;
  XString GetSelectedOptionText(int32_t iId) const;
  void SetOptionValueText(int32_t iId, uint32_t uIndex, const char* pszText);
  // Sets the value of the selected value; nothing when the option is
  // missing or has no selection.
  void SetSelectedOptionValue(int32_t iId, uint64_t uValue);
  // The settings of equipment id i from option 48; 0, 0, 1 when missing.
  WeaponInfo GetWeaponInfo(uint32_t uEquip) const;
  // Stores the settings of equipment id i into option 48 of the current
  // table; nothing when the table has no option 48.
  void SetWeaponOptionData(uint32_t uEquip, const WeaponInfo& info);
  void SetWeaponInfo(uint32_t uEquip, const WeaponInfo& info) { SetWeaponOptionData(uEquip, info); }
  uint64_t GetTimeOption() const { return GetSelectedOptionValue(12); }
  // The number of values of an option (its declared count when a message
  // gave one), 0 when none.
  uint32_t GetOptionCount(int32_t iId) const;
  uint64_t GetOptionValue(int32_t iId, uint32_t uEntry) const;  // 0 when none
  // Player options.
  int32_t GetPlayerOptionTrackingIndex(uint64_t uCode) const;
  // The tracking record of a player code with its four options (nothing
  // when one exists; reported when all 16 are used).
  void CreatePlayerOptionTracking(uint64_t uCode, bool bNotInConfab = false);
  // Deletes a player's options.
  void ForgetPlayerOptions(uint64_t uCode);
  const PlayerOptionTracking& GetPlayerOptionTracking(uint32_t i) const { return m_PlayerOptionTracking[i]; }
  // The first alliance index (in the order 1, 0, 2, 3, 4, 5) no other lobby
  // player has selected; 0 when all are. Sets the current table (1 with
  // the flag, else the lobby's).
  int32_t PickFreeAlliance(uint32_t uPlayer, bool bFlag);

  // --- lobby messages ---
  static constexpr uint32_t kMaxPlayerRankInfo = 16;
  static constexpr uint32_t kMaxPendingPlayerOptions = 16;
  static constexpr uint32_t kAllianceSyncSize = 16;
  static constexpr uint32_t kPlayerRankInfoSize = 16;
  static constexpr uint32_t kFriendlyKickSize = 8;
  static constexpr uint32_t kMatchStatusGophid = 102;
  // Rank data of another player ("PlayerRankInfo"); a record whose code is
  // 0 is empty.
  struct PlayerRankInfo {
    uint64_t code = 0;
    int32_t points = 0;
    uint32_t placement = 0;  // 1 to 10
  };
  // A "LobbyPlayerOptions" message for a player without a tracking record,
  // held until the record exists.
  struct PendingPlayerOptions {
    uint64_t code = 0;
    std::vector<uint8_t> bytes;
  };
  // The record with the same code, else the first empty one of 16; false
  // (reported) when the table is full.
  bool StorePlayerRankInfo(const PlayerRankInfo& info);
  const PlayerRankInfo* FindPlayerRankInfo(uint64_t uCode) const;
  void ClearPlayerRankInfo();
  // The number of distinct selected alliance values of the lobby players (a
  // player without a tracking record counts the value 0).
  uint32_t GetNumAlliances();
  // The code of the first lobby slot that a local rival of the confab
  // plays (0 when none).
  uint64_t GetFirstLocalLobbyPlayerCode() const;

  // The option exchange of every update: the host's changed lobby options
  // to every device, at most one changed player option, then the messages
  // that arrived.
  void UpdateOptionExchange();
  // "HostLobbyOptions": the changed options of the lobby's table (table 2
  // for ranked lobbies, else 0), each as its entry index and its record;
  // their changed flags are taken even when nothing is sent (no session,
  // not its master). SendHostLobbyOptionsTo sends them to one player.
  void SendHostLobbyOptions();
  void SendHostLobbyOptionsTo(uint64_t uCode);
  // "LobbyPlayerOptions": the first changed option of the first tracking
  // record that has one (team, AI level, alliance, creature count order),
  // as the player's code, the id's low byte and the record.
  // SendLobbyPlayerOptionsTo sends the first changed option of this
  // device's local lobby players to one player.
  void SendLobbyPlayerOptions();
  void SendLobbyPlayerOptionsTo(uint64_t uCode);
  // Takes one pending "HostLobbyOptions" and applies it whole: a message
  // that is cut short, names an entry of 256 or more or an empty one, or a
  // record the option refuses is not applied at all (one log line). True
  // when one was applied.
  bool ReceiveHostLobbyOptions();
  // Takes one pending "LobbyPlayerOptions" the same way; one for a player
  // without a tracking record is held (at most 16, the oldest dropped).
  bool CheckIncomingPlayerOptionsChange();
  // Applies one held player-options message whose record now exists.
  bool ApplyPendingPlayerOptions();
  uint32_t GetPendingPlayerOptionCount() const { return static_cast<uint32_t>(m_PendingPlayerOptions.size()); }
  // Applies a "HostLobbyOptions" or "LobbyPlayerOptions" buffer (the
  // readers above, and the fuzz targets). bOwn: the master's own options
  // come back; only the change is signalled, the values stay as they are.
  bool ApplyHostLobbyOptions(const uint8_t* pData, uint32_t uSize, bool bOwn = false);
  // Received options start the readying again, but in ranked lobbies and
  // once the match has started.
  void ResetReadyForChangedOptions();
  bool ApplyLobbyPlayerOptions(const uint8_t* pData, uint32_t uSize);

  // "FriendlyKickMessage" (the 8-byte code of lobby slot i) to everyone,
  // by the confab's master only and for a slot within the roster.
  bool SendFriendlyKick(uint32_t uSlot);
  // The host's kick of the player in a slot: the kick message to the
  // session and the player list marked changed; nothing (false) on a client
  // or for a slot past the occupied ones.
  bool KickPlayer(uint32_t uSlot);
  // The kicked code of a pending kick message; false when none, and for
  // one that is not exactly 8 bytes (ignored).
  bool ReceiveFriendlyKick(uint64_t& uCode);
  static bool ParseFriendlyKick(const uint8_t* pData, uint32_t uSize, uint64_t& uCode);
  // "AllianceSyncMessage": 16 bytes, the player's code, the alliance index
  // to select (-1 none) and 4 reserved bytes.
  bool SendAllianceSync(uint64_t uCode, int32_t iAllianceIndex);
  // Takes one; applies it when it is 16 bytes and its code is this
  // device's first local lobby player's with a tracking record. True when
  // one was taken.
  bool ReceiveAllianceSync();
  bool ApplyAllianceSync(const uint8_t* pData, uint32_t uSize);
  // "PlayerRankInfo": 16 bytes, this device's first local lobby player's
  // code (0 without one), its rank points and placement.
  bool SendPlayerRankInfo();
  bool ReceivePlayerRankInfo();
  bool ApplyPlayerRankInfo(const uint8_t* pData, uint32_t uSize);

  // --- roster ---
  // Follows the confab's rivals: a rival that left loses its roster code
  // and its options (both change signals raised); a new one gets a code
  // entry, a place in the lobby slots, a tracking record and, from the
  // host, every lobby option. The known rival count, SlotsTaken and the
  // advert's free slots follow.
  void UpdateRivalRoster();
  uint32_t GetKnownRivalCount() const { return m_KnownRivalCount; }
  uint64_t GetRivalCode(uint32_t i) const { return i < kMaxSlots ? m_RivalCodes[i] : 0; }
  int32_t GetPubSlots() const { return m_PubSlots; }
  // The signal pairs: the service raises the first, the front end sets the
  // second on reading it, the service's next update clears both.
  bool AcknowledgeLobbyChanged();
  bool AcknowledgeMatchDataChanged(bool bAck);
  bool IsLobbyChangedRaised() const { return m_bLobbyChanged; }
  void UpdateChangeSignals();

  // --- gamer pictures ---
  static constexpr uint32_t kAvatarCacheSize = 10;
  static constexpr uint16_t kDefaultAvatarIndex = 1018;
  // A picture is at most this wide and high.
  static constexpr uint32_t kMaxAvatarEdge = 1024;
  struct AvatarCacheEntry {
    uint64_t code = 0;
    float requestTime = 0.0f;
    XID texture;
    QebPlatform::Gopher gopher;
    uint8_t requested = 0;
    uint8_t ready = 0;
  };
  // The gamer's picture as a front-end texture: none (an empty id) until
  // the "GamerAvatarReq" answer is in; the default picture (index 1018 of
  // the texture type) when the request failed or its answer is refused. Of
  // ten cached gamers, a new one takes the place of the oldest request.
  XID GetGamerAvatar(uint64_t uCode);
  // The picture of an answer: width x height x 4 bytes of "ImageData";
  // false for a missing field, a size of 0 or over kMaxAvatarEdge, or a
  // byte count that is not width x height x 4.
  static bool ReadAvatarAnswer(const QebPlatform::Docket& answer, std::vector<uint8_t>& pixels, uint32_t& uWidth,
                               uint32_t& uHeight);
  const AvatarCacheEntry& GetAvatarCacheEntry(uint32_t i) const { return m_AvatarCache[i]; }
  // The time the cache's request times are taken from (seconds); the
  // service's update advances it.
  void SetAvatarClock(float fNow) { m_fAvatarClock = fNow; }

  // "MatchStatus" through the portal: one page at a time (until the flow
  // clears the sent flag) and not within two updates of the last.
  void SendMatchStatus();
  bool IsMatchStatusSent() const { return m_bMatchStatusSent; }
  void ClearMatchStatusSent() { m_bMatchStatusSent = false; }
  // "MatchData" of this lobby's advert, from the confab's data forms or
  // the matron's.
  QebPlatform::Docket CreateMatchDataDocket(bool bFromConfab) const;
  struct MatchDataRecord {
    XString HostName;
    uint32_t Mode = 0;
    uint32_t SchemeHash = 0;
    XString SchemeName;
    XString MapName;
    uint32_t RoundTime = 0, TurnTime = 0, Wins = 0, Teleport = 0, AutoMap = 0;
    uint32_t Slots = 0;
    uint32_t SlotsTaken = 0;
    uint32_t DLCHash = 0;
  };
  MatchDataRecord& EditMatchData() { return m_MatchData; }
  const MatchDataRecord& GetMatchData() const { return m_MatchData; }
  bool TakeMatchDataChanged() {
    const bool b = m_bMatchDataChanged;
    m_bMatchDataChanged = false;
    return b;
  }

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
  // The request in place (the search page's radios edit it).
  uint8_t* EditQuickMatchRequest() { return m_QuickMatchRequest; }
  // Keeps the request (the flow's quick-match questions fill it) and the
  // wanted player count (2, 4 or 6 by the first player flag set).
  // Publishing it as match attributes needs the platform's matchmaking
  // pages, which this build does not have.
  // Also sends them as match attributes (SendMatchAttr).
  void SetQuickMatchAttributes(const uint8_t (&request)[kQuickMatchRequestSize]);
  uint32_t GetWantedPlayerCount() const { return m_uWantedPlayers; }
  void SetSearchMode(uint32_t uMode) { m_uSearchMode = uMode; }
  uint32_t GetSearchMode() const { return m_uSearchMode; }
  // The network game type is the search mode: 0 local, 1 ranked, 2
  // matchmaking search, 3 matchmaking quick, 4 private lobby.
  void SetNetGameType(uint32_t uType) { m_uSearchMode = uType; }
  uint32_t GetNetGameType() const { return m_uSearchMode; }
  // The lobby slot whose player has the code (FindLobbySlotByCode).
  int32_t FindLobbyPlayerByCode(uint64_t uCode) const { return FindLobbySlotByCode(uCode); }
  // The gamer's picture once delivered, an empty id until then.
  XID GetGamerAvatarTexture(uint64_t uCode) { return GetGamerAvatar(uCode); }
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
    uint32_t Version = 0;
  };
  // Every member 0 or empty but ShowCancelButton 1 and Time -1.
  void ResetQuickMatchState();
  // "MatchAttr" to the matron (the twelve choices in the request's order):
  // the public slots 2, 4 or 6 by the first player count chosen (kept when
  // none is), the choices into the status block, and the first six, four
  // or two status slots in use by the largest count chosen.
  void SendMatchAttr(const uint8_t (&choices)[kQuickMatchRequestSize]);
  // The "MatchStatus" answer, once it is in (every update).
  void PollMatchStatus();
  // Reads a "MatchStatus" answer into the block: its fields, then the
  // entries of "MatchStatusAckPlayerList" present (six at most); the entry
  // with the primary gamer's code is swapped to the front. A missing field
  // leaves its member as it was.
  static void ReadMatchStatusAnswer(const QebPlatform::Docket& answer, uint64_t uPrimaryCode, MatchStatus& status);
  bool GetShowCancelButton() const { return m_MatchStatus.ShowCancelButton != 0; }
  bool AcknowledgeMatchStatusUpdated() {
    const bool b = m_bMatchStatusUpdated[0];
    if (b) m_bMatchStatusUpdated[1] = true;
    return b;
  }
  // The primary player's gamer code (0 without one).
  static uint64_t GetPrimaryGamerCode();
  const MatchStatus& GetLobbyState() const { return m_MatchStatus; }
  MatchStatus& EditLobbyState() { return m_MatchStatus; }
  // The "ShowCancelButton" byte of the matchmaking status.
  bool GetSearchFlag() const { return m_MatchStatus.ShowCancelButton != 0; }
  uint32_t GetSearchState() const { return m_uSearchState; }
  void SetSearchState(uint32_t uState) { m_uSearchState = uState; }
  // Asks the matchmaking service for a new status when one is due (one
  // request at a time, not within two updates of the last).
  void PublishMatchStatus() { SendMatchStatus(); }
  // The searches the matchmaking dialogs start: the ranked search for one
  // opponent, the search for a free-for-all of four.
  bool StartRankedSearch() { return StartRankedTwoPlayerSearch(); }
  bool StartFreeForAllSearch() { return StartRankedFourPlayerSearch(); }

  // --- the match set-up after a search ---
  // The session messages of a match found by a search: "EnterGame" (the
  // master's start: a 32-bit integer 1, little-endian), "Ready" and
  // "ReadyToAcceptTeamData" (a 16-bit 120).
  static constexpr uint32_t kEnterGameSize = 4;
  static constexpr int32_t kEnterGameValue = 1;
  static constexpr uint32_t kReadyToAcceptTeamDataSize = 2;
  static constexpr uint16_t kReadyToAcceptTeamDataValue = 120;
  // Sends "EnterGame" with the value 1 to every device of the session.
  static bool SendEnterGame();
  // Reads an "EnterGame" message: exactly 4 bytes; anything else is
  // discarded with a log line (false).
  static bool ParseEnterGame(const uint8_t* pData, uint32_t uSize, int32_t& iValue);
  // Takes the oldest pending "EnterGame": true when one arrived and reads
  // 1 (the message is taken and freed whatever it holds).
  static bool ReceiveEnterGame();
  // Reads a "ReadyToAcceptTeamData" message: exactly 2 bytes holding 120.
  static bool ParseReadyToAcceptTeamData(const uint8_t* pData, uint32_t uSize);
  // Takes every pending "Ready" and then every pending "EnterGame".
  static void DiscardSessionStartMessages();
  // The flag stores; a change from false to true also sends
  // "ReadyToAcceptTeamData" to the session.
  void SetReadyToAcceptTeamData(bool bReady);
  bool IsReadyToAcceptTeamData() const { return m_bReadyToAcceptTeamData; }
  // With an active confab: the first rival played here asks to be ready
  // unless it is ready or its request is pending already.
  void ReadyUpLocalRival();
  // A copy of the scheme becomes the match's scheme: its rules tree is the
  // one the match's parameters read (GetSchemeData).
  void SetMatchScheme(const Scheme& scheme);
  const Scheme& GetMatchScheme() const { return m_MatchScheme; }
  uint32_t GetMatchSchemeChanges() const { return m_uMatchSchemeChanges; }
  // The number of different teams (by name) among the lobby players' team
  // options.
  uint32_t CountDistinctTeams() const;

  // --- ready-up and invitations ---
  // The ready mark of the player in a lobby slot as the ready-up handshake
  // holds it for the confab's rival in that place (false without an
  // active confab and past its rivals): every device sees every mark.
  bool IsRivalReady(uint32_t uPlayer) const;
  // The lobby player this machine's user plays: the slot with the local
  // gamer code, 0 when none has it.
  uint32_t GetLocalLobbyPlayerIndex() const;
  // Asks the handshake to flip the ready mark of the confab's first rival
  // played here (the change is marked for the monitors); nothing without
  // an active confab or while the random landscape is being made.
  void ToggleLocalReady();
  // The ready-up handshake over the game's confab, run by the update.
  NetHelper& GetReadyHelper() { return m_ReadyHelper; }
  const NetHelper& GetReadyHelper() const { return m_ReadyHelper; }
  // The lobby may start its match: every rival of the confab has stood
  // confirmed ready for more than 120 updates in a row.
  bool IsReadyCountdownDone() const;
  // Asks the platform to invite the user's friends into the lobby
  // ("InvitesReq" through the portal, its answer dropped).
  void SendInvites();
  static QebPlatform::Docket CreateInvitesPage();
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

  // --- lobby players ---
  // The players of the lobby: the used lobby slots (the session's rivals
  // online, the local players offline), each with its tracking record's
  // option ids and team. Null past the end; a record is valid until the
  // next call for that slot.
  uint32_t GetNumLobbyPlayers() const;
  const LobbyPlayer* GetLobbyPlayer(uint32_t uIndex) const;
  // The team of lobby player i: the description in the selected value of
  // its team option (an empty team past the end).
  UserTeam GetLobbyOptionTeam(uint32_t uIndex) const;
  // Writes the team's description (LobbyTeamDescription) into value uEntry
  // of player i's team option: its text the team name, its data the
  // description. A null team or a player past the end change nothing; a
  // player without a team option is reported; a description that does not
  // fit a lobby message is refused with a log line.
  void SetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry, const UserTeam* pTeam);
  // Player i (a player played here) takes the primary user's team in its
  // team option: the one in use, else the user's first saved team; a user
  // without a saved team is logged and nothing changes.
  void UpdateLobbyPlayerTeamOption(uint32_t uIndex);
  // The same for the player of a code (an online session's rival, which is
  // in the lobby slots, not among the lobby players); iIndex names it in
  // the log line (-1 none) and, when it is a lobby player's index, that
  // player keeps the team too. Reported when the player has no team option;
  // false only for a team that does not fit a lobby message.
  bool SetPlayerTeamOption(uint64_t uCode, uint32_t uEntry, const UserTeam* pTeam, int32_t iIndex = -1);
  // The team the description of value uEntry carries; empty without one,
  // and for a description whose strings do not all end within it (logged).
  UserTeam GetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry) const;
  // Adds a player on this machine in the first free local record, with a
  // name ("Player%d" or "CPU%d" by the record's number from 1 when empty;
  // a computer team always takes its number), a random code of
  // its own (0 to 32767, drawn again until no other local player has it;
  // never 0, which names nobody) and a tracking record with its four player
  // options (the team's ten values, the AI level 1 to 5 at 3, the alliance
  // 1 to 6 that PickFreeAlliance gives, the creature count 1 to 8 at 4); the
  // lobby slots are refreshed. The new record's index, or -1 when all six
  // are used (nothing is added).
  int32_t AddLocalPlayer(const char* pszName);
  int32_t AddLocalCpuPlayer();
  // Removes the local player of lobby slot i (nothing for a slot past the
  // used ones or one not filled from a local player) with its options; the
  // later local records move down one and the slots follow.
  void RemoveLocalPlayer(uint32_t uSlot);
  // Deletes the four options of every used tracking record.
  void ClearPlayerOptionTracking();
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
  int32_t GetState() const { return m_State; }
  void SetState(int32_t iState) { m_State = iState; }
  bool IsLeaving() const { return m_State >= static_cast<int32_t>(kState_InGameFirst) && m_State <= static_cast<int32_t>(kState_InGameLast); }
  // The name the round logic calls IsLeaving by.
  bool IsInGameState() const { return IsLeaving(); }
  // The round logic reports that a round's results are in.
  void OnRoundResults() { ++m_uRoundResults; }
  uint32_t GetRoundResultsCount() const { return m_uRoundResults; }
  // Leaves the online session at once for a reason code (the match object is
  // closed, the lobby slots emptied) and counts the leave.
  bool StartLeaveSession(int32_t iReason);
  // A kick out of an online lobby, for the main menu to tell once it is on
  // top: noted by the lobby, read and cleared by the menu.
  void NoteKicked() { m_bKickedNotice = true; }
  // The host kicked one of this device's players: set when the kick
  // message for a local player's code arrives, cleared by the next leave.
  bool IsKicked() const { return m_bKicked; }
  // The leave reason of a kick.
  static constexpr int32_t kLeaveReason_Kicked = 10;
  // A kick of this device's player leaves the session with
  // kLeaveReason_Kicked, once: true when it left. Every lobby that holds a
  // player (the lobby scenes, the developer's online run) leaves by it.
  bool LeaveIfKicked();
  // Takes a pending kick message: the kicked flag when it names a player of
  // this device (a kick of another player is left to the roster).
  void ReceiveKick();
  bool TakeKickedNotice() {
    const bool bKicked = m_bKickedNotice;
    m_bKickedNotice = false;
    return bKicked;
  }

  // --- the lobby flow (a state machine run by every update) ---
  // States: 0 idle (or in a lobby); 1-4 quick match (search, wait for a
  // match, confirm, wait for players); 5-8 the ranked four-player search,
  // 9-12 the ranked two-player one; 17, 18 a lobby search (start, poll);
  // 19-21 hosting (announce, wait for the session, confirm); 22 join an
  // invitation, 23 join a found match, 24 wait for the join; 26-29 leave
  // (close the confab, wait for it, wait for the finder, done); 30, 31 the
  // advert's update; 32, 33 the multiplayer or leaderboard access check;
  // 34, 35 the online access check.
  enum State : int32_t {
    kState_Idle = 0,
    kState_QuickSearch = 1,
    kState_QuickWaitPlayers = 4,
    kState_RankedFourSearch = 5,
    kState_RankedFourWaitPlayers = 8,
    kState_RankedTwoSearch = 9,
    kState_RankedTwoWaitPlayers = 12,
    kState_LobbySearchStart = 17,
    kState_LobbySearchPoll = 18,
    kState_HostAnnounce = 19,
    kState_HostWait = 20,
    kState_HostConfirm = 21,
    kState_JoinInvite = 22,
    kState_JoinFound = 23,
    kState_JoinWait = 24,
    kState_LeaveClose = 26,
    kState_LeaveWaitConfab = 27,
    kState_LeaveWaitFinder = 28,
    kState_LeaveDone = 29,
    kState_AdvertUpdate = 30,
    kState_AdvertUpdateWait = 31,
    kState_MultiAccess = 32,
    kState_MultiAccessWait = 33,
    kState_OnlineAccess = 34,
    kState_OnlineAccessWait = 35,
  };
  // The flow's error codes (0 success).
  static constexpr int32_t kError_Cancelled = -1;
  static constexpr int32_t kResult_NetworkError = -2;  // a finder failed, a hosting deadline passed
  static constexpr int32_t kResult_OnlineRefused = -3;
  static constexpr int32_t kResult_AccessRestricted = -4;
  static constexpr int32_t kError_JoinFailed = -5;
  static constexpr int32_t kError_ConfabFailed = -6;
  static constexpr int32_t kError_SessionLost = -15;
  static constexpr float kAnnounceSeconds = 20.0f;
  static constexpr float kJoinSeconds = 35.0f;
  static constexpr float kJoinSettleSeconds = 3.0f;
  static constexpr float kSearchPollSeconds = 2.0f;
  static constexpr uint32_t kSearchPolls = 5;

  // The start operations: each does nothing and returns false unless the
  // flow is idle; otherwise it clears the error code and the cancel
  // request, sets the flow's first state and returns true.
  // The quick match (a public lobby of six), the ranked searches (four and
  // two players).
  bool StartQuickMatch();
  bool StartRankedFourPlayerSearch();
  bool StartRankedTwoPlayerSearch();
  // Searches public lobbies: polls the finder at once, then every 2 s, five
  // times at most; ends idle with error 0 and the matches found (maybe none).
  bool StartLobbySearch();
  // Hosts a public lobby of the player count option's value (option 2).
  bool StartHostingLobby();
  // The same for a lobby of uPlayers players: after the set-up the player
  // count option takes that value, and the announcement offers as many
  // slots. False while the flow is busy, and for a count option 2 does not
  // hold (2 to 6): the flow is then left idle, its tables rebuilt.
  bool StartHostingLobby(uint32_t uPlayers);
  // The name the front end's dialogs call it by.
  bool HostPublicLobby() { return StartHostingLobby(); }
  // Joins entry i of the last search's matches (an index outside the list
  // ends the flow with -5 through the leave states).
  bool JoinFoundMatch(int32_t iIndex);
  // Joins an invitation's match (an empty one ends the flow with -5).
  bool AcceptMatchInvite(const QebPlatform::Match& match);
  bool LeaveSession();
  // The platform's access checks: multiplayer ("PortalOnlineMultiAccessReq")
  // or, with bLeaderboards, leaderboard access ("PortalLeaderboardsAccessReq"),
  // refused with -4 (-3 when aborted); online access
  // ("PortalOnlineAccessReq"), refused with -3.
  bool RequestState32(bool bLeaderboards);
  bool RequestState34();
  bool RequestState30();
  bool StartAccessCheck(bool bLeaderboards) { return RequestState32(bLeaderboards); }
  bool StartOnlineAccessCheck() { return RequestState34(); }
  // One update of the service at engine time fNow (seconds): the lobby
  // slots, the flow, session tracking, the access answers, the option
  // exchange and the signals. Returns the delay to the next (1/60 s).
  float Update(float fNow) override;
  void RunStateMachine(float fNow);
  // The matches the last search found.
  const std::vector<QebPlatform::Match>& GetFoundMatches() const { return m_FoundMatchList; }
  // The found-game list as the front end's pages read it.
  uint32_t GetNumFoundGames() const { return static_cast<uint32_t>(m_FoundMatchList.size()); }
  // One advertised property of found game i as text: column 0 "%d/%d" of
  // "SlotsTaken" and "Slots", 1 "HostName", 2 "SchemeName", 3 "MapName",
  // 4 "%d" of "SlotsTaken". An attribute that is missing or of another type
  // gives an empty text, and so do slot counts above kMaxSlots or more taken
  // slots than there are; an index past the list or an unknown column is
  // reported and gives an empty text.
  XString GetFoundGameText(uint32_t uGame, uint32_t uColumn) const;
  static XString FoundGameText(const QebPlatform::Docket& attributes, uint32_t uColumn);
  // Joins found game i when the flow is idle (JoinFoundMatch).
  bool JoinFoundGame(int32_t iIndex) { return JoinFoundMatch(iIndex); }
  void SetFoundMatches(const std::vector<QebPlatform::Match>& matches) { m_FoundMatchList = matches; }
  uint32_t GetSearchAttempts() const { return m_SearchAttempts; }
  // The lobbies a search found are forgotten.
  void ResetLobbyList() { m_FoundMatchList.clear(); }
  uint32_t GetFoundLobbyCount() const { return static_cast<uint32_t>(m_FoundMatchList.size()); }
  // This device takes part in an online session: its match object is
  // pending or running, whether or not anyone else has joined it yet (a
  // host alone in its lobby is online). A join is refused while it is.
  static bool IsSessionActive();
  // Advertises the lobby again when this device hosts its running match
  // object ("FinderCanAdvertise" with Advertise 1).
  void AdvertiseAsHost();
  // "FinderCanAdvertise" with Advertise 1 or 0 when it differs from the
  // last one sent (always with bForce).
  void SetAdvertisingOn(bool bForce);
  void SetAdvertisingOff(bool bForce);
  bool IsAdvertising() const { return m_bAdvertising; }
  // States 1-12, 17-21, 24 and 33 end the flow with -1 once this is set; it
  // stays set until the next start.
  void RequestCancel() { m_bCancelRequested = true; }
  bool IsCancelRequested() const { return m_bCancelRequested; }
  bool IsBusy() const { return m_State != kState_Idle; }
  int32_t GetOperation() const { return m_State; }
  // How many operations the lobby services of this process have begun, a
  // new service counting as one: a caller that started one can tell
  // whether the result it reads is still its own.
  static uint32_t GetOperationsBegun() { return s_uOperationsBegun; }
  int32_t GetErrorCode() const { return m_ErrorCode; }
  // The result of the last finished operation: 0 success, else negative.
  int32_t GetLastResult() const { return m_ErrorCode; }
  bool GetKeepClosed() const { return m_bKeepClosed; }
  bool IsInSession() const { return m_bInSession; }
  bool IsSessionLost() const { return m_bSessionLost; }
  void ClearSessionFlags() { m_bInSession = m_bSessionLost = false; }
  bool TakeJoinedFromInvite() {
    const bool b = m_bJoinedFromInvite;
    m_bJoinedFromInvite = false;
    return b;
  }
  const XString& GetSessionMode() const { return m_SessionMode; }
  // "Ranked", "Public" or "Private" (the starts set the first two; a
  // "Private" session keeps the slot counts it was given).
  void SetSessionMode(const char* pszMode) { m_SessionMode = pszMode; }
  int32_t GetPriSlots() const { return m_PriSlots; }
  int32_t GetMinSlots() const { return m_MinSlots; }
  int32_t GetMaxSlots() const { return m_MaxSlots; }
  bool IsAdvertDirty() const { return m_bAdvertDirty; }
  bool IsHostingLobby() const { return m_bHostsLobby; }
  void MarkAdvertDirty() { m_bAdvertDirty = true; }
  // The lobby's flag "private" (option 49's value "true" selected and the
  // advert refreshed when it changes).
  void SetLobbyPrivate(bool bPrivate);
  // Empties the six lobby slots; the rounds each team has won start again.
  void ClearLobbySlots();
  // The pages the flow sends: the three finder pages (the finder is
  // replaced), the advert's update, the match attributes, the platform's
  // shutdown and the two umpire notices.
  void SendDiscoverTrueMatch(bool bFindFriends, bool bOnlyFirstLocal, const char* pszSessionName,
                             const char* pszSessionStatus);
  void SendDiscoverQuickMatch(bool bFindFriends, bool bOnlyFirstLocal);
  void SendAnnounceQuickMatch(bool bOnlyFirstLocal, const char* pszSessionName, const char* pszSessionStatus);
  void SendUpdateQuickMatch(uint32_t uGophid);
  void KillOnline();
  void SendUmpireEnterPlay();
  void SendUmpireLeavePlay();
  // The match is entered (with an active confab): the umpire notice, the
  // master's advert off, each lobby slot's rival seated on the team of its
  // index, the lock-step layer started, the rank information sent, match
  // tracking, the involvement, the confab locked and a ranked lobby's
  // entry stake taken. Left (only after an entry): the notice, tracking
  // told, the teams' users let go, lock-step ended, the confab unlocked and
  // the ready states reset.
  void OnMatchEntered();
  void OnMatchLeft();
  bool IsInMatch() const { return m_bInMatch; }
  // The platform's answers to the access checks (every update).
  bool RequestOnlineAccess();
  void RequestMultiplayerAccess();
  void PollOnlineAccess();
  void PollMultiplayerAccess();
  bool IsOnlineAccessPending() const { return m_OnlineAccessPending; }
  bool IsMultiAccessPending() const { return m_MultiAccessPending; }
  int32_t GetPortalAccessType() const { return m_PortalAccessType; }
  // The "Type" of a multiplayer access answer as it is kept: 0, 1 or 2,
  // anything else (a missing field too) 3.
  static int32_t ReadPortalAccessType(const QebPlatform::Docket& answer);
  // The service's update: the avatar clock advances 1/60 s a call; the
  // flow runs on the program's real clock (seconds since the service was
  // made), since its deadlines and polls wait on another process, which
  // answers in real time however fast the ticks run.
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
  // Drops the lobby's local players and starts the round count again.
  void Clear();
  // The used byte and name of the six lobby slots and the six local
  // players cleared.
  void ClearLobbyPlayerNames();
  // Matchmaking keeps no pending players in this build: nothing to free.
  void ClearPendingPlayers() {}
  // The match part of the session ends: the set-up leaves its in-match
  // states.
  void EndMatchSession();
  uint32_t GetMatchSessionEndCount() const { return m_uMatchEnds; }
  // --- the check of custom scheme names ---
  // A custom scheme's name, renamed or new in an online lobby, waits for
  // the platform's text check ("PortalTextVerify") before the other
  // players may see it; names are checked one at a time, in order.
  void QueueSchemeNameVerification(const char* pszName);
  void QueueSchemeName(const char* pszName) { QueueSchemeNameVerification(pszName); }
  // Every update: an answered check gives the scheme of that name (and the
  // current scheme) its shown name, its own when the name passed and no
  // local gamer is barred from user content (ban 7), else "Gui.Custom",
  // and option 3 shows it; then the next name goes. A failed check drops
  // the name without changing the scheme.
  void UpdateSchemeNameVerification();
  size_t GetQueuedSchemeNameCount() const { return m_SchemeNameQueue.size(); }
  bool IsSchemeNameCheckPending() const { return m_SchemeNameGopher.IsValid(); }

  // --- the ranked result ---
  // The match's result is recorded (the round logic): for a network game
  // the report is made pending with its type (0 for lobby type 1, 1 for
  // lobby type 2, -1 otherwise) and this device's result read (1 + the
  // round ranking of the first team a rival of this device plays, 0 for
  // none), and match tracking is told the match finished; otherwise no
  // report is pending.
  void PrepareRankReport();
  // The pending report goes once match tracking has its verdict: ended
  // normally, the points of this device's result (no award when no
  // alliance is left in play; a winner with an alliance still in play
  // ends the report there); failed, the loss of its type (type 1: place
  // 4, type 0: place 2). Kept pending without a verdict; dropped, with a
  // log line, without a tracker or a rank service, which never give one.
  void ReportMatchEnd();
  bool IsRankReportPending() const { return m_bRankReportPending; }
  int32_t GetRankReportType() const { return m_RankReportType; }
  int32_t GetRankReportResult() const { return m_iRankReportResult; }
  // 1 + the round ranking of the first team of the match whose player is a
  // rival played on this device; 0 when there is none or no round
  // statistics.
  int32_t GetLocalTeamResult() const;
  // True while a rank result is still being submitted: drives the report
  // (ReportMatchEnd) and answers whether it is still pending. A report
  // still without a verdict kRankReportWaitSeconds after it was prepared
  // is dropped with a log line: the screens that wait on it never hang.
  static constexpr double kRankReportWaitSeconds = 30.0;
  bool UpdateRankSubmission();
  // The rules tree of the lobby's scheme (may be null).
  QebScript::Datum* GetSchemeData() const { return m_pScheme.Get(); }

  // --- set-up (the lobby code does this) ---
  void SetSlot(uint32_t uSlot, uint64_t uCode, bool bFlag);
  // The first uCount slots marked used, the others not.
  void SetNumOccupiedSlots(uint32_t uCount);
  void SetPlayerRank(uint64_t uCode, uint32_t uRank) { StorePlayerRankInfo(PlayerRankInfo{uCode, 0, uRank}); }
  void SetOption(uint32_t uList, uint32_t uId, const std::vector<OptionEntry>& entries, int32_t nSelected);
  void SetOptionData(uint32_t uList, uint32_t uId, uint32_t uKey, const std::vector<uint8_t>& bytes);
  void SetLobbyKind(uint32_t uKind) { m_uLobbyKind = uKind; }
  void SetSchemeData(QebScript::Datum* pScheme) { m_pScheme = pScheme; }

 private:
  // The lobby's option table: 2 for ranked lobbies (types 1, 2, 4), else 0.
  uint32_t GetLobbyOptionTable() const;
  void LogOptionTablesOnce() const;
  // A player's arrival in the lobby: its tracking record, a local rival's
  // team, the ready marks cleared, this device's players' options sent
  // (to the newcomer, or to everyone for this device's own first player)
  // and both change signals raised.
  void OnPlayerArrived(uint64_t uCode);
  bool m_bMatchDataChanged = false;
  bool m_bMatchDataChangedSeen = false;
  MatchDataRecord m_MatchData;
  uint64_t m_RivalCodes[kMaxSlots] = {};
  uint32_t m_KnownRivalCount = 0;
  int32_t m_PubSlots = 0;
  int32_t m_PriSlots = 0;
  bool m_bLobbyChanged = false;
  bool m_bLobbyChangedSeen = false;
  AvatarCacheEntry m_AvatarCache[kAvatarCacheSize];
  float m_fAvatarClock = 0.0f;
  double m_dFlowClockOrigin = 0.0;  // sys::ClockSeconds() when the service was made

  // The slot when it is used, else null.
  const LobbySlot* OccupiedSlot(int32_t nSlot) const;
  // Closes the match object and empties the lobby slots.
  void TearDownSession();
  // The names the platform checked were checked for the session being
  // left: the teams' and the schemes' own names come back.
  static void DropSessionCheckedNames();
  // The lobby slots and the voice chat state from the match object's members.
  void TakeMembersOfConfab();
  LobbySlot m_LobbySlots[kMaxSlots];
  LobbySlot m_LocalPlayers[kMaxLobbyPlayers];
  bool m_RivalMuted[kMaxSlots] = {};
  bool m_SlotFlag2[kMaxSlots] = {};
  uint32_t m_LocalSlotMask = 0;
  bool m_bSlotsChanged = true;
  PlayerRankInfo m_PlayerRankInfo[kMaxPlayerRankInfo] = {};
  std::deque<XString> m_SchemeNameQueue;
  QebPlatform::Gopher m_SchemeNameGopher;
  bool m_bRankReportPending = false;
  int32_t m_RankReportType = -1;
  int32_t m_iRankReportResult = 0;
  double m_dRankReportSince = 0.0;  // sys::ClockSeconds() when it was prepared
  uint64_t m_DistinctValues[kMaxSlots] = {};
  bool m_bMatchStatusSent = false;
  bool m_bMatchStatusUpdated[2] = {};
  int32_t m_TicksSinceStatus = 0;
  QebPlatform::Gopher m_MatchStatusGopher;
  std::deque<PendingPlayerOptions> m_PendingPlayerOptions;
  // Parses a whole host message into its entries; false (nothing to apply)
  // for a message that is cut short or names a bad entry.
  struct HostEntry {
    NetOptions* pOption = nullptr;
    NetOptions::Parsed parsed;
  };
  bool ParseHostLobbyOptions(const uint8_t* pData, uint32_t uSize, std::vector<HostEntry>& entries,
                             const char*& pszFault) const;
  // The changed options of the lobby's table into the send buffer (their
  // flags taken); the bytes written, 0 when none changed, the confab is not
  // active or this device is not its master.
  uint32_t AssembleHostLobbyOptions();
  // The first changed player option of the record into the send buffer;
  // 0 when none changed.
  uint32_t AssemblePlayerOption(PlayerOptionTracking& record);
  int32_t m_CurrentOptionList = 0;
  std::unique_ptr<NetOptions> m_OptionLists[kNumOptionLists][kMaxOptions];
  PlayerOptionTracking m_PlayerOptionTracking[kMaxPlayerOptionTracking];
  std::unique_ptr<uint8_t[]> m_pSendBuffer;
  uint32_t m_uOptionChanges = 0;
  static inline uint32_t s_uOperationsBegun = 0;
  int32_t SeatLobbyPlayer(const char* pszName, bool bComputer);
  // An empty offline lobby's record 0 for the primary player (portal
  // running, primary peep active with a gamer): its code, 0 when none was
  // made.
  uint64_t SeatPrimaryPlayer();
  // A local player's random code (1 to 32767) no other record holds.
  uint64_t DrawLocalPlayerCode(int32_t iRecord) const;
  // "Player%d" or "CPU%d" with the first number from 2 free in both forms.
  XString FreeLocalPlayerName(int32_t iRecord, bool bComputer) const;
  // The lobby's players as GetLobbyPlayer hands them out, one a slot.
  mutable LobbyPlayer m_SlotPlayers[kMaxSlots];
  uint32_t m_uLobbyKind = 0;
  int32_t m_iRoundCount = 0;
  uint64_t m_uLocalGamerCode = 0;
  uint32_t m_uRoundResults = 0;
  uint32_t m_uLeaves = 0;
  int32_t m_iLastLeaveReason = 0;
  uint32_t m_uMatchEnds = 0;
  uint32_t m_uGamerDetailsRequests = 0;
  uint64_t m_uLastGamerDetailsCode = 0;
  QebPtr<QebScript::Datum> m_pScheme;
  bool m_bKickedNotice = false;
  bool m_bKicked = false;
  // The flow.
  int32_t m_State = kState_Idle;
  int32_t m_NextState = kState_Idle;
  int32_t m_ErrorCode = 0;
  bool m_bCancelRequested = false;
  std::vector<QebPlatform::Match> m_FoundMatchList;
  float m_NextSearchTime = 0.0f;
  uint32_t m_SearchAttempts = 0;
  int32_t m_GameIndexToJoin = 0;
  QebPlatform::Match m_MatchInviteToJoin;
  XString m_SessionMode;
  int32_t m_MinSlots = 0;
  int32_t m_MaxSlots = 0;
  bool m_bAdvertDirty = false;
  bool m_bPrivateLobby = false;
  bool m_bInSession = false;
  bool m_bSessionLost = false;
  bool m_bMasterChanged = false;
  bool m_bIsMaster = false;
  uint32_t m_ConfabGeneration = 0;
  float m_AnnounceDeadline = 0.0f;
  float m_JoinDeadline = 0.0f;
  float m_JoinSettleTime = 0.0f;
  bool m_bJoinedFromInvite = false;
  bool m_bKeepClosed = false;
  bool m_bAdvertising = false;
  // This device hosted the lobby it is in (its finder announced it).
  bool m_bHostsLobby = false;
  // This device joined a found or invited lobby (another device announced
  // it), so its advert is not this device's to refresh.
  bool m_bJoinedLobby = false;
  bool m_bInMatch = false;
  bool m_bConfabLocked = false;
  // The guests that play other devices' teams in the match entered.
  std::vector<uint32_t> m_MatchGuestPeeps;
  void SeatTeamsOfSlots();
  bool m_bLeaderboardAccess = false;
  bool m_OnlineAccessPending = false;
  bool m_OnlineAccessGranted = false;
  QebPlatform::Gopher m_OnlineAccessGopher;
  bool m_MultiAccessPending = false;
  bool m_MultiAccessGranted = false;
  bool m_MultiAccessAborted = false;
  QebPlatform::Gopher m_MultiAccessGopher;
  QebPlatform::Gopher m_GamerDetailsGopher;
  int32_t m_PortalAccessType = 3;
  // Starts a flow at a state when the flow is idle.
  bool BeginFlow(int32_t iState);
  // Ends the flow with an error through the leave states (or, from states
  // 31, 33 and 35, straight to idle).
  void Fail(int32_t iError);
  // The cancel check: true (and the flow failing with -1) when a cancel
  // was asked.
  bool CancelChecked();
  // The advert set-up of the quick match and the ranked searches.
  void SetUpAdvert(const char* pszSessionMode, uint32_t uMode, uint32_t uSlots, uint32_t uLobbyType);
  // Joins a match (the old confab closed, a new one opened on it).
  void JoinMatch(const QebPlatform::Match& match);
  // A joined lobby is ready: the match's session begins.
  void OnConfabStarted();
  // The confirm step of the quick-match and ranked flows.
  void ConfirmConfab();
  // Master changes, rank and alliance messages, and the master's advert.
  void UpdateSessionTracking();
  // A finder page with the portal's gamers.
  void StartFinderPage(const QebPlatform::Docket& page);
  // The fields both discovery pages carry, in their order: the slot range,
  // whom to find, the mode and the game's kind (the searching-forever flag,
  // which both end with, is the caller's to write).
  void SetSearchFields(QebPlatform::Docket& page, bool bFindFriends, bool bOnlyFirstLocal) const;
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
  // Outside a running confab (the local lobby) the ready marks are this
  // device's own; in one they are the handshake's.
  NetHelper m_ReadyHelper;
  uint32_t m_uInviteRequests = 0;
  bool m_bReadyToAcceptTeamData = false;
  Scheme m_MatchScheme;
  uint32_t m_uMatchSchemeChanges = 0;
};
