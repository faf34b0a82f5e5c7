// NetSetup's lobby messages: the option exchange ("HostLobbyOptions",
// "LobbyPlayerOptions"), the kick, alliance and rank messages, the match
// status query and the match advert. Every reader takes bytes from another
// device: a message is checked whole before any of it is applied.
#include <cstring>

#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "game/app/GameApp.h"
#include "game/netplay/LobbyTeamDescription.h"
#include "game/netplay/NetHelper.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/VoiceChatState.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// A buffer from ReceiveBuffer and the device that sent it, freed when it
// goes.
struct ReceivedBuffer {
  // Members are initialised in declaration order, so uSize and uSender are already 0 when this
  // call fills them through its reference parameters. pData has to stay declared after both, or
  // their default initialisers would wipe what ReceiveBuffer wrote.
  explicit ReceivedBuffer(const char* pszName) : pData(NetHelper::ReceiveBuffer(pszName, uSize, uSender)) {}
  ~ReceivedBuffer() { delete[] pData; }
  // The destructor frees pData, so a copy would free the same block a second time.
  ReceivedBuffer(const ReceivedBuffer&) = delete;
  ReceivedBuffer& operator=(const ReceivedBuffer&) = delete;
  // The sender leads the session: it alone sets the match up, kicks and
  // settles alliances.
  bool IsFromMaster() const { return Platform::GetConfab().IsMasterDevice(uSender); }
  // The sender may speak for that player: its own device plays it, or it
  // leads the session.
  bool MaySpeakFor(uint64_t uCode) const {
    return IsFromMaster() || Platform::GetConfab().IsSameDevice(uSender, uCode);
  }
  // The 64-bit player code a message starts with; 0 when it is shorter.
  uint64_t LeadingCode() const {
    uint64_t uCode = 0;
    if (pData != nullptr) NetHelper::ReadUint64(pData, pData + uSize, uCode);
    return uCode;
  }
  uint32_t uSize = 0;
  uint64_t uSender = 0;
  uint8_t* pData = nullptr;
};

// One line for a message refused for its sender.
void LogRefusedSender(const char* pszName, const ReceivedBuffer& buffer, const char* pszWhy) {
  GameApp::Log(30, "NetSetup", "a \"%s\" from device %llu is refused: %s", pszName,
               static_cast<unsigned long long>(buffer.uSender), pszWhy);
}

// The two 16-byte messages: a 64-bit code and two 32-bit words.
bool SendCodeAndWords(const char* pszName, uint64_t uCode, uint32_t uFirst, uint32_t uSecond) {
  // The layout is 8 + 4 + 4 = 16 bytes, which fills the array exactly. Each write continues at the
  // position the one before it returned.
  uint8_t bytes[16];
  uint8_t* pPos = NetHelper::WriteUint64(bytes, bytes + sizeof(bytes), uCode);
  pPos = NetHelper::WriteUint32(pPos, bytes + sizeof(bytes), uFirst);
  NetHelper::WriteUint32(pPos, bytes + sizeof(bytes), uSecond);
  return NetHelper::SendBuffer(pszName, bytes, sizeof(bytes));
}

// Mirrors SendCodeAndWords and reads 16 bytes whatever the message's real length, so a caller has
// to compare the size first, as ApplyAllianceSync and ApplyPlayerRankInfo do.
void ReadCodeAndWords(const uint8_t* pData, uint64_t& uCode, uint32_t& uFirst, uint32_t& uSecond) {
  const uint8_t* pPos = NetHelper::ReadUint64(pData, pData + 16, uCode);
  pPos = NetHelper::ReadUint32(pPos, pData + 16, uFirst);
  NetHelper::ReadUint32(pPos, pData + 16, uSecond);
}

}  // namespace

// --- rank information and alliances ---

bool NetSetup::StorePlayerRankInfo(const PlayerRankInfo& info) {
  // The first empty record is only remembered while the scan goes on, because the player's own
  // record may lie behind it. Filing at the first gap would leave two records for one player. A
  // code of 0 marks an empty record, so the caller must not pass one.
  PlayerRankInfo* pFree = nullptr;
  for (PlayerRankInfo& record : m_PlayerRankInfo) {
    if (record.code == info.code) {
      record = info;
      return true;
    }
    if (record.code == 0 && pFree == nullptr) pFree = &record;
  }
  // Every record belongs to another player: the new rank is dropped, and none of the stored ones
  // is replaced.
  if (pFree == nullptr) {
    QEB_ASSERT(false);
    return false;
  }
  *pFree = info;
  return true;
}

const NetSetup::PlayerRankInfo* NetSetup::FindPlayerRankInfo(uint64_t uCode) const {
  // 0 marks an empty record, so without this test a lookup of 0 would return the first unused one
  // as if it were a player.
  if (uCode == 0) return nullptr;
  for (const PlayerRankInfo& record : m_PlayerRankInfo)
    if (record.code == uCode) return &record;
  return nullptr;
}

// Emptying relies on a default PlayerRankInfo having code 0, which is what StorePlayerRankInfo
// looks for when it needs a free record.
void NetSetup::ClearPlayerRankInfo() {
  for (PlayerRankInfo& record : m_PlayerRankInfo) record = PlayerRankInfo();
}

// A player whose rank message has not been stored is given placement 10.
uint32_t NetSetup::GetPlayerRank(uint64_t uCode) const {
  const PlayerRankInfo* pInfo = FindPlayerRankInfo(uCode);
  return pInfo != nullptr ? pInfo->placement : 10u;
}

// Counts the different alliance values the seated players have selected, using m_DistinctValues as
// scratch space that each call starts afresh. ~0 marks an unused place there, so it can't serve as
// an alliance value. Players who selected alliances 1, 1 and 2 give 2.
uint32_t NetSetup::GetNumAlliances() {
  for (uint64_t& uValue : m_DistinctValues) uValue = ~0ull;
  uint32_t uDistinct = 0;
  for (uint32_t i = 0; i < GetNumOccupiedSlots(); ++i) {
    const int32_t iRecord = GetPlayerOptionTrackingIndex(GetLobbyPlayerCode(i));
    const NetOptions* pAlliance = iRecord >= 0 ? m_PlayerOptionTracking[iRecord].options[2].get() : nullptr;
    const int32_t iSelected = pAlliance != nullptr ? pAlliance->FindSelectedIndex() : -1;
    // A player without a record, an alliance option or a selection counts under value 0, so all
    // such players together add one alliance at most.
    const uint64_t uValue = iSelected >= 0 ? pAlliance->GetValue(static_cast<uint32_t>(iSelected)) : 0;
    bool bPresent = false;
    uint64_t* pEmpty = nullptr;
    for (uint64_t& uSeen : m_DistinctValues) {
      if (uSeen == uValue) bPresent = true;
      if (uSeen == ~0ull && pEmpty == nullptr) pEmpty = &uSeen;
    }
    if (bPresent) continue;
    if (pEmpty == nullptr) {
      QEB_ASSERT(false);
      continue;
    }
    *pEmpty = uValue;
    ++uDistinct;
  }
  return uDistinct;
}

// Gives the code of the lowest lobby slot whose player is on this device, or 0 if there is none.
// Callers use the 0 as "no local player", which is why a slot holding code 0 is passed over even
// when a rival is found for it.
uint64_t NetSetup::GetFirstLocalLobbyPlayerCode() const {
  const QebPlatform::Confab confab = Platform::GetConfab();
  const uint32_t uUsed = GetNumOccupiedSlots() < kMaxSlots ? GetNumOccupiedSlots() : kMaxSlots;
  for (uint32_t i = 0; i < uUsed; ++i) {
    const uint64_t uCode = GetLobbyPlayerCode(i);
    const QebPlatform::Rival rival = confab.FindRival(uCode);
    if (uCode != 0 && rival.IsValid() && rival.IsLocal()) return uCode;
  }
  return 0;
}

// --- option exchange ---

void NetSetup::UpdateOptionExchange() {
  // Each receiver below takes at most one message of its kind per call, so a backlog is worked off
  // over several updates.
  SendHostLobbyOptions();
  SendLobbyPlayerOptions();
  ReceiveHostLobbyOptions();
  CheckIncomingPlayerOptionsChange();
  ReceiveAllianceSync();
  ReceivePlayerRankInfo();
  ReceiveKick();
  // SendMatchStatus waits on this count: it needs two updates since its last send.
  ++m_TicksSinceStatus;
}

// Writes the changed entries of the current option table into the shared send buffer and returns
// the byte count, or 0 when there is nothing to send. The message is a 32-bit count, then for each
// entry its 32-bit table index and the option's own bytes. ParseHostLobbyOptions reads the same
// layout.
uint32_t NetSetup::AssembleHostLobbyOptions() {
  const uint32_t uTable = GetLobbyOptionTable();
  // The count stands ahead of the entries in the message, so the changes are collected first and
  // the second loop writes from this list, not by asking the options again.
  bool abChanged[kMaxOptions] = {};
  uint32_t uChanged = 0;
  for (uint32_t i = 0; i < kMaxOptions; ++i) {
    NetOptions* pOption = m_OptionLists[uTable][i].get();
    abChanged[i] = pOption != nullptr && pOption->TakeChanged();
    uChanged += abChanged[i] ? 1u : 0u;
  }
  if (uChanged == 0) return 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  // Receivers refuse these options from a device other than the master, so any other device
  // assembles nothing.
  if (!confab.IsActive() || !confab.IsMaster()) return 0;
  uint8_t* const pBuffer = m_pSendBuffer.get();
  const uint8_t* const pEnd = pBuffer + kSendBufferSize;
  uint8_t* pPos = NetHelper::WriteUint32(pBuffer, pEnd, uChanged);
  // A write that doesn't fit gives a null position, which ends the loop and leads to the log
  // below. A message is sent whole or not at all.
  for (uint32_t i = 0; i < kMaxOptions && pPos != nullptr; ++i) {
    if (!abChanged[i]) continue;
    pPos = NetHelper::WriteUint32(pPos, pEnd, i);
    pPos = m_OptionLists[uTable][i]->Serialise(pPos, pEnd);
  }
  if (pPos == nullptr) {
    GameApp::Log(30, "NetSetup", "the lobby's %u changed options do not fit one message and are not sent", uChanged);
    return 0;
  }
  return static_cast<uint32_t>(pPos - pBuffer);
}

void NetSetup::SendHostLobbyOptions() {
  if (const uint32_t uSize = AssembleHostLobbyOptions(); uSize != 0)
    NetHelper::SendBuffer("HostLobbyOptions", m_pSendBuffer.get(), uSize);
}

void NetSetup::SendHostLobbyOptionsTo(uint64_t uCode) {
  if (const uint32_t uSize = AssembleHostLobbyOptions(); uSize != 0)
    NetHelper::SendBufferTo("HostLobbyOptions", m_pSendBuffer.get(), uSize, uCode);
}

// Assembles one option only, the first changed one of the four, and leaves those after it
// untouched for a later call. The message is the 64-bit player code, one id byte and the option's
// own bytes; 0 means there is nothing to send.
uint32_t NetSetup::AssemblePlayerOption(PlayerOptionTracking& record) {
  for (uint32_t k = 0; k < 4; ++k) {
    NetOptions* pOption = record.options[k].get();
    if (pOption == nullptr || !pOption->TakeChanged()) continue;
    uint8_t* const pBuffer = m_pSendBuffer.get();
    const uint8_t* const pEnd = pBuffer + kSendBufferSize;
    uint8_t* pPos = NetHelper::WriteUint64(pBuffer, pEnd, record.code);
    // Only the low byte of the id travels: an id of 0x1234 goes out as 0x34.
    // ApplyLobbyPlayerOptions compares low bytes too, so the four options of one record must
    // differ there.
    pPos = NetHelper::WriteByte(pPos, pEnd, static_cast<uint8_t>(pOption->GetId() & 0xFF));
    pPos = pOption->Serialise(pPos, pEnd);
    if (pPos == nullptr) {
      GameApp::Log(30, "NetSetup", "player %llu's option %d does not fit one message and is not sent",
                   static_cast<unsigned long long>(record.code), pOption->GetId());
      return 0;
    }
    return static_cast<uint32_t>(pPos - pBuffer);
  }
  return 0;
}

// Sends at most one message per call, for the first used record with a changed option. Other
// records and further options wait for later updates.
void NetSetup::SendLobbyPlayerOptions() {
  for (PlayerOptionTracking& record : m_PlayerOptionTracking) {
    if (record.used == 0) continue;
    bool bAny = false;
    // IsChanged is asked here rather than TakeChanged, which is left to AssemblePlayerOption when
    // it picks the option to send.
    for (const std::unique_ptr<NetOptions>& pOption : record.options) bAny = bAny || (pOption && pOption->IsChanged());
    if (!bAny) continue;
    if (const uint32_t uSize = AssemblePlayerOption(record); uSize != 0) {
      QebPrintf("NetSetup: sending player %llu's options\n", static_cast<unsigned long long>(record.code));
      NetHelper::SendBuffer("LobbyPlayerOptions", m_pSendBuffer.get(), uSize);
    }
    return;
  }
}

void NetSetup::SendLobbyPlayerOptionsTo(uint64_t uCode) {
  const QebPlatform::Confab confab = Platform::GetConfab();
  const uint32_t uUsed = GetNumOccupiedSlots() < kMaxSlots ? GetNumOccupiedSlots() : kMaxSlots;
  for (uint32_t i = 0; i < uUsed; ++i) {
    const QebPlatform::Rival rival = confab.FindRival(GetLobbyPlayerCode(i));
    // Only players of this device are sent: the receiver refuses options from a sender that
    // neither plays the player nor leads the session.
    if (!rival.IsValid() || !rival.IsLocal()) continue;
    const int32_t iRecord = GetPlayerOptionTrackingIndex(GetLobbyPlayerCode(i));
    if (iRecord < 0) continue;
    if (const uint32_t uSize = AssemblePlayerOption(m_PlayerOptionTracking[iRecord]); uSize != 0) {
      NetHelper::SendBufferTo("LobbyPlayerOptions", m_pSendBuffer.get(), uSize, uCode);
      return;
    }
  }
}

// Reads the whole message into entries without touching the options, so a fault in the last entry
// leaves the first ones unapplied. Each entry borrows a pointer to an option owned by the current
// table and is meant to be applied at once, not kept.
bool NetSetup::ParseHostLobbyOptions(const uint8_t* pData, uint32_t uSize, std::vector<HostEntry>& entries,
                                     const char*& pszFault) const {
  entries.clear();
  const uint8_t* const pEnd = pData + uSize;
  uint32_t uCount = 0;
  const uint8_t* pPos = NetHelper::ReadUint32(pData, pEnd, uCount);
  if (pPos == nullptr) {
    pszFault = "it is cut short";
    return false;
  }
  // Each entry takes at least 8 bytes: a count beyond that is a lie.
  if (uCount > uSize / 8) {
    pszFault = "its option count passes its length";
    return false;
  }
  const uint32_t uTable = GetLobbyOptionTable();
  // The check above bounds this allocation by the bytes really received: a 20-byte message can
  // claim two entries at most, since 20 / 8 is 2.
  entries.resize(uCount);
  for (HostEntry& entry : entries) {
    uint32_t uIndex = 0;
    pPos = NetHelper::ReadUint32(pPos, pEnd, uIndex);
    if (pPos == nullptr) {
      pszFault = "it is cut short";
      return false;
    }
    // The range test has to come first, because the second half uses the index to look into the
    // table.
    if (uIndex >= kMaxOptions || !m_OptionLists[uTable][uIndex]) {
      pszFault = uIndex >= kMaxOptions ? "an entry index is 256 or more" : "it names an empty table entry";
      return false;
    }
    entry.pOption = m_OptionLists[uTable][uIndex].get();
    pPos = entry.pOption->Parse(pPos, pEnd, entry.parsed);
    if (pPos == nullptr) {
      pszFault = entry.parsed.pszFault;
      GameApp::Log(30, "NetSetup", "the host's option %d (table %u entry %u) is unreadable here",
                   entry.pOption->GetId(), uTable, uIndex);
      return false;
    }
  }
  return true;
}

void NetSetup::ResetReadyForChangedOptions() {
  // A ranked lobby's options are the search's, and a started match keeps
  // its readiness.
  if (m_uLobbyKind == kLobbyType_RankedTwoPlayer || m_uLobbyKind == kLobbyType_RankedFourPlayer) return;
  // A choice made on the old options no longer stands for the new ones, so players have to ready
  // up again.
  if (!m_ReadyHelper.HasStarted()) m_ReadyHelper.ResetReady();
}

// Parses everything before applying anything. With bOwn set, only the applying is skipped: the
// change marks and the readiness reset below still happen on the master, as on the other devices.
bool NetSetup::ApplyHostLobbyOptions(const uint8_t* pData, uint32_t uSize, bool bOwn) {
  std::vector<HostEntry> entries;
  const char* pszFault = "";
  if (pData == nullptr || !ParseHostLobbyOptions(pData, uSize, entries, pszFault)) {
    GameApp::Log(30, "NetSetup", "a host's lobby options are refused: %s", pszFault);
    return false;
  }
  // The master's own options come back after it sent them: its table holds
  // them already, and a choice made since must not be set back.
  if (!bOwn)
    for (HostEntry& entry : entries) entry.pOption->Apply(entry.parsed);
  // A valid message with no entries is accepted, but it changes nothing and so must not reset
  // anyone's readiness.
  if (entries.empty()) return true;
  m_bMatchDataChanged = true;
  // An earlier change may have been acknowledged and not yet cleared. Without this reset,
  // UpdateChangeSignals would clear the new change together with the old one, and its reader would
  // miss it.
  m_bMatchDataChangedSeen = false;
  MarkLobbyOptionsChanged();
  ResetReadyForChangedOptions();
  for (const std::unique_ptr<NetOptions>& pOption : m_OptionLists[GetLobbyOptionTable()])
    if (pOption && pOption->GetId() == static_cast<int32_t>(kOption_PrivateLobby) && pOption->FindSelectedIndex() == 1)
      SetPrivate(true);
  return true;
}

bool NetSetup::ReceiveHostLobbyOptions() {
  const ReceivedBuffer buffer("HostLobbyOptions");
  if (buffer.pData == nullptr) return false;
  if (!buffer.IsFromMaster()) {
    LogRefusedSender("HostLobbyOptions", buffer, "it is not the session's master");
    return false;
  }
  // The sender is known to be the master here, so if this device is the master, the message is its
  // own coming back.
  return ApplyHostLobbyOptions(buffer.pData, buffer.uSize, IsSessionMaster());
}

// Applies one option of one player, read from a message in the layout AssemblePlayerOption writes.
// It serves both fresh messages and held ones, so it leaves the sender check to
// CheckIncomingPlayerOptionsChange, which has the sender at hand.
bool NetSetup::ApplyLobbyPlayerOptions(const uint8_t* pData, uint32_t uSize) {
  const uint8_t* const pEnd = pData != nullptr ? pData + uSize : nullptr;
  uint64_t uCode = 0;
  uint8_t uIdByte = 0;
  const uint8_t* pPos = NetHelper::ReadUint64(pData, pEnd, uCode);
  // One test after both reads is enough because ReadByte is relied on to pass on the null position
  // of a failed ReadUint64.
  pPos = NetHelper::ReadByte(pPos, pEnd, uIdByte);
  if (pPos == nullptr) {
    GameApp::Log(30, "NetSetup", "a player's options are refused: the message is cut short");
    return false;
  }
  const int32_t iRecord = GetPlayerOptionTrackingIndex(uCode);
  if (iRecord < 0) {
    // The list is bounded: when it is full, the oldest held message gives way to the new one.
    if (m_PendingPlayerOptions.size() >= kMaxPendingPlayerOptions) m_PendingPlayerOptions.pop_front();
    // The whole message is kept, code and id byte included, so that ApplyPendingPlayerOptions can
    // later run it through this same method.
    m_PendingPlayerOptions.push_back(PendingPlayerOptions{uCode, std::vector<uint8_t>(pData, pEnd)});
    QebPrintf(" --- !!! NetSetup::CheckIncomingPlayerOptionsChange() cant find player option tracking entry: %llu... "
              "Caching!\n",
              static_cast<unsigned long long>(uCode));
    return false;
  }
  NetOptions* pOption = nullptr;
  for (const std::unique_ptr<NetOptions>& pCandidate : m_PlayerOptionTracking[iRecord].options)
    if (pCandidate && (pCandidate->GetId() & 0xFF) == uIdByte) pOption = pCandidate.get();
  if (pOption == nullptr) return false;
  // An unreadable option ends here, before any change is marked and before anyone's readiness is
  // reset.
  if (pOption->Deserialise(pPos, pEnd) == nullptr) return false;
  if (pOption == m_PlayerOptionTracking[iRecord].options[0].get()) {
    // The player's team: what the lobby seats the player with.
    const int32_t iSelected = pOption->FindSelectedIndex();
    uint32_t uLength = 0;
    // With nothing selected, entry 0 is read. The team is decoded only for the log line below; a
    // team that can't be read does not undo the option just taken.
    const uint8_t* pTeamData = pOption->GetData(iSelected >= 0 ? static_cast<uint32_t>(iSelected) : 0u, uLength);
    UserTeam team;
    if (pTeamData != nullptr && LobbyTeamDescription::Read(pTeamData, uLength, team))
      GameApp::Log(20, "NetSetup", "player 0x%016llX is seated with the team \"%s\"", static_cast<unsigned long long>(uCode),
                   team.GetTeamName().c_str());
  }
  MarkLobbyPlayersChanged();
  m_bLobbyChanged = true;
  ResetReadyForChangedOptions();
  const int32_t iSlot = FindLobbySlotByCode(uCode);
  // A player can have an option record without holding a lobby slot. There is then no slot to mark
  // or to unmute.
  if (iSlot >= 0) {
    MarkSlotChanged(static_cast<uint32_t>(iSlot));
    SetSlotVoiceMuted(static_cast<uint32_t>(iSlot), false);
  }
  return true;
}

bool NetSetup::CheckIncomingPlayerOptionsChange() {
  const ReceivedBuffer buffer("LobbyPlayerOptions");
  if (buffer.pData == nullptr) return false;
  // Checked before a message is held for a later record, so that what is
  // held is only ever applied for its own sender.
  if (buffer.uSize >= 8 && !buffer.MaySpeakFor(buffer.LeadingCode())) {
    LogRefusedSender("LobbyPlayerOptions", buffer, "it neither plays that player nor leads the session");
    return false;
  }
  return ApplyLobbyPlayerOptions(buffer.pData, buffer.uSize);
}

// Applies the oldest held message whose player now has a record, one per call. The result is that
// of the applying, so false can also mean that a message was taken out and refused.
bool NetSetup::ApplyPendingPlayerOptions() {
  for (auto it = m_PendingPlayerOptions.begin(); it != m_PendingPlayerOptions.end(); ++it) {
    if (GetPlayerOptionTrackingIndex(it->code) < 0) continue;
    // The bytes are moved out and the entry erased before they are applied. Applying can add to
    // this same list, and both that and the erase invalidate the iterator, so the method returns
    // without going on with the loop.
    const std::vector<uint8_t> bytes = std::move(it->bytes);
    m_PendingPlayerOptions.erase(it);
    return ApplyLobbyPlayerOptions(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  return false;
}

// --- kick, alliance and rank messages ---

bool NetSetup::SendFriendlyKick(uint32_t uSlot) {
  const uint32_t uUsed = GetNumOccupiedSlots() < kMaxSlots ? GetNumOccupiedSlots() : kMaxSlots;
  // Only the master may kick: receivers drop a kick from any other device, so it is not sent in
  // the first place.
  if (uSlot >= uUsed || !IsSessionMaster()) return false;
  uint8_t bytes[kFriendlyKickSize];
  NetHelper::WriteUint64(bytes, bytes + sizeof(bytes), GetLobbyPlayerCode(uSlot));
  if (!NetHelper::SendBuffer("FriendlyKickMessage", bytes, sizeof(bytes))) return false;
  // Readiness is reset only once the message is out, so a failed send leaves the lobby as it was.
  m_ReadyHelper.ResetReady();
  return true;
}

void NetSetup::ReceiveKick() {
  uint64_t uCode = 0;
  if (!ReceiveFriendlyKick(uCode) || uCode == 0) return;
  const QebPlatform::Rival rival = Platform::GetConfab().FindRival(uCode);
  // Only a kick that names a player of this device counts: the primary gamer or another one played
  // here. A kick for someone else is taken off the queue and has no effect.
  if (uCode == GetLocalGamerCode() || (rival.IsValid() && rival.IsLocal())) m_bKicked = true;
}

// Sends the kick and marks the player list as changed. The slot itself isn't emptied here;
// UpdateRivalRoster drops a player once the session no longer lists them.
bool NetSetup::KickPlayer(uint32_t uSlot) {
  if (!SendFriendlyKick(uSlot)) return false;
  MarkLobbyPlayersChanged();
  return true;
}

bool NetSetup::ParseFriendlyKick(const uint8_t* pData, uint32_t uSize, uint64_t& uCode) {
  if (pData == nullptr || uSize != kFriendlyKickSize) {
    GameApp::Log(30, "NetSetup", "a kick message of %u bytes is ignored (it is 8)", uSize);
    return false;
  }
  // The size is already known to be exact, so this read can't run short and its result isn't
  // tested.
  NetHelper::ReadUint64(pData, pData + uSize, uCode);
  return true;
}

bool NetSetup::ReceiveFriendlyKick(uint64_t& uCode) {
  const ReceivedBuffer buffer("FriendlyKickMessage");
  if (buffer.pData == nullptr) return false;
  if (!buffer.IsFromMaster()) {
    LogRefusedSender("FriendlyKickMessage", buffer, "it is not the session's master");
    return false;
  }
  return ParseFriendlyKick(buffer.pData, buffer.uSize, uCode);
}

bool NetSetup::SendAllianceSync(uint64_t uCode, int32_t iAllianceIndex) {
  // An index of -1, meaning no alliance, travels as 0xFFFFFFFF. ApplyAllianceSync turns it back
  // into a negative number and leaves the selection alone.
  return SendCodeAndWords("AllianceSyncMessage", uCode, static_cast<uint32_t>(iAllianceIndex), 0);
}

bool NetSetup::ApplyAllianceSync(const uint8_t* pData, uint32_t uSize) {
  const uint32_t inLen = uSize;
  if (pData == nullptr || inLen != kAllianceSyncSize) {
    QEB_ASSERT(inLen == kAllianceSyncSize && "inLen==sizeof(AllianceSyncInfo)");
    return false;
  }
  uint64_t uCode = 0;
  uint32_t uIndex = 0;
  uint32_t uReserved = 0;
  ReadCodeAndWords(pData, uCode, uIndex, uReserved);
  const uint64_t uMine = GetFirstLocalLobbyPlayerCode();
  // The message is meant for one player, and a device acts on it only if that is its own first
  // local player. Testing uMine against 0 keeps a message with code 0 from matching on a device
  // that has no lobby player.
  const int32_t iRecord = uMine != 0 && uCode == uMine ? GetPlayerOptionTrackingIndex(uCode) : -1;
  if (iRecord < 0 || static_cast<int32_t>(uIndex) < 0) return false;
  const NetOptions* pAlliance = m_PlayerOptionTracking[iRecord].options[2].get();
  if (pAlliance == nullptr) return false;
  SelectOption(pAlliance->GetId(), uIndex);
  return true;
}

bool NetSetup::ReceiveAllianceSync() {
  const ReceivedBuffer buffer("AllianceSyncMessage");
  if (buffer.pData == nullptr) return false;
  if (!buffer.IsFromMaster())
    LogRefusedSender("AllianceSyncMessage", buffer, "it is not the session's master");
  else
    ApplyAllianceSync(buffer.pData, buffer.uSize);
  // True means that a message was taken from the queue, whether it was applied or refused.
  return true;
}

bool NetSetup::SendPlayerRankInfo() {
  // Without a local lobby player the code sent is 0, which receivers file nowhere.
  return SendCodeAndWords("PlayerRankInfo", GetFirstLocalLobbyPlayerCode(), NetRank::GetPoints(),
                          NetRank::GetPlacement(false));
}

bool NetSetup::ApplyPlayerRankInfo(const uint8_t* pData, uint32_t uSize) {
  const uint32_t inLen = uSize;
  if (pData == nullptr || inLen != kPlayerRankInfoSize) {
    QEB_ASSERT(inLen == kPlayerRankInfoSize && "inLen==sizeof(PlayerRankInfo)");
    return false;
  }
  PlayerRankInfo info;
  uint32_t uPoints = 0;
  ReadCodeAndWords(pData, info.code, uPoints, info.placement);
  // Points cross the network as an unsigned word. The cast back restores a negative value.
  info.points = static_cast<int32_t>(uPoints);
  // A sender without a lobby player has nothing to file under.
  return info.code != 0 && StorePlayerRankInfo(info);
}

bool NetSetup::ReceivePlayerRankInfo() {
  const ReceivedBuffer buffer("PlayerRankInfo");
  if (buffer.pData == nullptr) return false;
  // Each device tells only its own player's rank (code 0 files nothing).
  const uint64_t uCode = buffer.LeadingCode();
  // This is stricter than MaySpeakFor: even the master can't report another device's rank.
  // Messages too short to hold a code, and those with code 0, go on to ApplyPlayerRankInfo, which
  // turns them away itself.
  if (buffer.uSize >= 8 && uCode != 0 && !Platform::GetConfab().IsSameDevice(buffer.uSender, uCode))
    LogRefusedSender("PlayerRankInfo", buffer, "it does not play that player");
  else
    ApplyPlayerRankInfo(buffer.pData, buffer.uSize);
  return true;
}

// --- platform pages ---

void NetSetup::SendMatchStatus() {
  // One status goes out per setting of m_bMatchStatusSent, and not before UpdateOptionExchange has
  // run twice since the last.
  if (m_bMatchStatusSent || m_TicksSinceStatus < 2) return;
  m_TicksSinceStatus = 0;
  m_bMatchStatusSent = true;
  // The gopher is replaced before the checks below can return, so that the answer to an earlier
  // query isn't taken for this one's.
  m_MatchStatusGopher = QebPlatform::Gopher();
  QebPlatform::Portal portal = Platform::GetPortal();
  QebPlatform::Docket page = Platform::GetMatron().CreateDocket("MatchStatus");
  if (!portal.IsValid() || !page.IsValid()) return;
  page.SetBool("GameStarted", m_ReadyHelper.HasStarted());
  page.SetUint32("Gophid", kMatchStatusGophid);
  m_MatchStatusGopher = portal.Send(page);
}

QebPlatform::Docket NetSetup::CreateMatchDataDocket(bool bFromConfab) const {
  QebPlatform::Docket page =
      bFromConfab ? Platform::GetConfab().CreateDocket("MatchData") : Platform::GetMatron().CreateDocket("MatchData");
  // An invalid page is handed back as it is, so the caller has to test it before sending.
  if (!page.IsValid()) return page;
  const MatchDataRecord& m = m_MatchData;
  // FoundGameText reads "HostName", "SchemeName", "MapName", "Slots" and "SlotsTaken" back by
  // these names. Renaming one here empties its column in the list of found games.
  page.SetString("HostName", m.HostName.c_str());
  page.SetUint32("Mode", m.Mode);
  page.SetUint32("SchemeHash", m.SchemeHash);
  page.SetString("SchemeName", m.SchemeName.c_str());
  page.SetString("MapName", m.MapName.c_str());
  page.SetUint32("RoundTime", m.RoundTime);
  page.SetUint32("TurnTime", m.TurnTime);
  page.SetUint32("Wins", m.Wins);
  page.SetUint32("Teleport", m.Teleport);
  page.SetUint32("AutoMap", m.AutoMap);
  page.SetUint32("Slots", m.Slots);
  page.SetUint32("SlotsTaken", m.SlotsTaken);
  page.SetUint32("DLCHash", m.DLCHash);
  return page;
}

// --- gamer pictures ---

bool NetSetup::ReadAvatarAnswer(const QebPlatform::Docket& answer, std::vector<uint8_t>& pixels, uint32_t& uWidth,
                                uint32_t& uHeight) {
  // A refused answer leaves the picture and size as an earlier answer gave
  // them: the three are taken together or not at all.
  QebPlatform::DataBuffer bytes;
  uint32_t uAnswerWidth = 0;
  uint32_t uAnswerHeight = 0;
  if (!answer.GetBuffer("ImageData", bytes) || !answer.GetUint32("ImageWidth", uAnswerWidth) ||
      !answer.GetUint32("ImageHeight", uAnswerHeight))
    return false;
  // Both edges are bounded before they are multiplied, and a picture without any area is refused.
  if (uAnswerWidth == 0 || uAnswerHeight == 0 || uAnswerWidth > kMaxAvatarEdge || uAnswerHeight > kMaxAvatarEdge)
    return false;
  // Four bytes per pixel: a 64 by 64 picture has to bring exactly 16384 bytes. The 64-bit product
  // can't wrap to a small number that happens to match.
  if (static_cast<uint64_t>(bytes.GetCount()) != static_cast<uint64_t>(uAnswerWidth) * uAnswerHeight * 4u) return false;
  const QebPlatform::DataBuffer& shared = bytes;  // read in place: no copy of the shared block
  pixels.assign(shared.begin(), shared.end());
  uWidth = uAnswerWidth;
  uHeight = uAnswerHeight;
  return true;
}

// Meant to be called repeatedly for the same player. The first call claims a cache entry and sends
// a request, calls while it is pending return an empty XID, and the call that finds the answer
// builds the texture. From then on the cached texture is returned at once.
XID NetSetup::GetGamerAvatar(uint64_t uCode) {
  AvatarCacheEntry* pEntry = nullptr;
  AvatarCacheEntry* pOldest = nullptr;
  // Starts above any clock value expected in the cache, so the first entry already replaces it. An
  // entry at or above 1e17 would never be chosen as the oldest.
  float fOldest = 1e17f;
  for (AvatarCacheEntry& entry : m_AvatarCache) {
    if (entry.code == uCode && uCode != 0) pEntry = &entry;
    if (entry.requestTime < fOldest) {
      fOldest = entry.requestTime;
      pOldest = &entry;
    }
  }
  const auto Request = [](AvatarCacheEntry& entry) {
    entry.requested = 1;
    // The old gopher goes first: if the portal or page turns out invalid, the entry is left with
    // an empty one instead of an earlier request's answer.
    entry.gopher = QebPlatform::Gopher();
    QebPlatform::Portal portal = Platform::GetPortal();
    QebPlatform::Docket page = Platform::GetMatron().CreateDocket("GamerAvatarReq");
    if (!portal.IsValid() || !page.IsValid()) return;
    page.SetUint64("GamerCode", entry.code);
    page.SetString("Size", "Medium");
    entry.gopher = portal.Send(page);
  };
  cRM_System* pResources = cRM_System::GetInstance();
  if (pEntry == nullptr) {
    pEntry = pOldest;
    // The cache owns its textures, so the evicted player's is destroyed here. An XID returned for
    // that player earlier no longer names it, which is why callers should ask again rather than
    // keep one.
    if (pEntry->texture.GetIndex() != 0 && pResources != nullptr) pResources->DestroyResource(pEntry->texture);
    pEntry->texture = XID();
    // This is the only place the time is set. Eviction therefore goes by when an entry was
    // claimed, not by when its picture was last used or requested again.
    pEntry->requestTime = m_fAvatarClock;
    pEntry->ready = 0;
    pEntry->code = uCode;
    Request(*pEntry);
    return XID();
  }
  if (pEntry->ready != 0) return pEntry->texture;
  if (pEntry->requested == 0) {
    Request(*pEntry);
    return XID();
  }
  if (pEntry->gopher.IsPending()) return XID();
  // Cleared before the answer is looked at, so after a refused answer the next call sends a new
  // request. Until then the caller gets the default picture.
  pEntry->requested = 0;
  const XID kDefault(cRM_System::kTypeTexture, kDefaultAvatarIndex);
  std::vector<uint8_t> pixels;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  bool bRead = false;
  if (pEntry->gopher.GetResult() == QebPlatform::kResult_Success) {
    for (uint32_t i = 0; i < pEntry->gopher.GetLength(); ++i) {
      QebPlatform::Docket answer;
      answer = pEntry->gopher.GetAnswer(i);
      // The read stands to the left of the || so that it runs for every answer; the other way
      // round, it would stop after the first success. If several are readable, the last one wins,
      // and a refused one leaves the pixels alone.
      bRead = ReadAvatarAnswer(answer, pixels, uWidth, uHeight) || bRead;
    }
    if (!bRead) GameApp::Log(30, "NetSetup", "gamer %llu's picture is refused: its size and bytes do not agree",
                             static_cast<unsigned long long>(uCode));
  }
  pEntry->gopher = QebPlatform::Gopher();
  if (!bRead) return kDefault;
  cRM_Texture* pTexture = nullptr;
  // A texture the entry still holds is filled again; a new one is created only when there is none.
  if (pEntry->texture.GetIndex() != 0 && pResources != nullptr)
    pTexture = static_cast<cRM_Texture*>(pResources->GetResource(pEntry->texture));
  if (pTexture == nullptr && pResources != nullptr)
    pTexture = static_cast<cRM_Texture*>(pResources->CreateResource(cRM_System::kTypeTexture, -1));
  if (pTexture == nullptr) {
    QebPrintf("NetSetup pTexture is null!\n");
    pEntry->texture = XID();
    return XID();
  }
  XString name;
  // Named after the entry's place in the cache, not after the player: the fourth entry's texture
  // is "PlayerAvatar3".
  name.Format("PlayerAvatar%u", static_cast<unsigned>(pEntry - m_AvatarCache));
  // The 4 is the bytes per pixel that ReadAvatarAnswer checked the buffer against. Calling this
  // with a size that wasn't checked could read past the pixels.
  pTexture->CreateFromPixels(pixels.data(), static_cast<int32_t>(uWidth), static_cast<int32_t>(uHeight), 4, name.c_str());
  pEntry->texture = pTexture->GetID();
  pEntry->ready = 1;
  return pEntry->texture;
}

// --- roster ---

void NetSetup::UpdateRivalRoster() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  // An inactive session gives an empty list, so every known rival then counts as having left.
  const std::vector<QebPlatform::Rival> rivals = confab.IsActive() ? confab.GetRivals() : std::vector<QebPlatform::Rival>();
  const uint32_t r = static_cast<uint32_t>(rivals.size());
  const auto HasRival = [&rivals](uint64_t uCode) {
    for (const QebPlatform::Rival& rival : rivals)
      if (rival.GetCode() == uCode) return true;
    return false;
  };
  const auto IsKnown = [this](uint64_t uCode) {
    for (const uint64_t uEntry : m_RivalCodes)
      if (uEntry == uCode) return true;
    return false;
  };
  // The roster follows the set of rivals, not only their count: one may
  // leave and another join between two updates.
  bool bLeft = false;
  for (const uint64_t uCode : m_RivalCodes) bLeft = bLeft || (uCode != 0 && !HasRival(uCode));
  bool bJoined = false;
  for (const QebPlatform::Rival& rival : rivals) bJoined = bJoined || !IsKnown(rival.GetCode());
  if (!bLeft && !bJoined && r == m_KnownRivalCount) return;
  // A rival that comes or goes starts the readying again on every device,
  // in the revision every device has reached.
  if (bLeft || bJoined) m_ReadyHelper.ClearKeepingRevision();
  // Leavers go before joiners, so that their entries in m_RivalCodes are free when a newcomer
  // looks for one. In a full roster with one swap, the other order would find no room.
  if (bLeft) {
    for (uint64_t& uCode : m_RivalCodes) {
      if (uCode == 0 || HasRival(uCode)) continue;
      ForgetPlayerOptions(uCode);
      m_bLobbyChanged = true;
      m_bMatchDataChanged = true;
      m_bMatchDataChangedSeen = false;
      // uCode refers to the roster entry itself, so it is cleared last: ForgetPlayerOptions above
      // still needs the code.
      uCode = 0;
    }
    RefreshLobbySlots();
    VoiceChatState::Refresh();
  }
  if (bJoined) {
    for (const QebPlatform::Rival& rival : rivals) {
      const uint64_t uCode = rival.GetCode();
      bool bKnown = false;
      uint64_t* pEmpty = nullptr;
      for (uint64_t& uEntry : m_RivalCodes) {
        bKnown = bKnown || uEntry == uCode;
        if (uEntry == 0 && pEmpty == nullptr) pEmpty = &uEntry;
      }
      // The entry is looked up again for each rival, as bJoined says only that somebody is new.
      if (bKnown) continue;
      if (pEmpty == nullptr) {
        QEB_ASSERT(false && "emptyIdx>=0");
        continue;
      }
      *pEmpty = uCode;
      // The slots are refreshed first because the steps below find the newcomer's slot by code.
      // The record is created before the held messages are tried, since those apply only to a
      // player who has one.
      RefreshLobbySlots();
      CreatePlayerOptionTracking(uCode);
      // A player played here arrives with the primary user's team, which
      // the exchange then takes to every device; a player of another
      // device is told this device's players' options.
      if (rival.IsLocal()) {
        for (uint32_t i = 0; i < GetNumOccupiedSlots(); ++i)
          if (GetLobbyPlayerCode(i) == uCode) UpdateLobbyPlayerTeamOption(i);
      } else {
        SendLobbyPlayerOptionsTo(uCode);
      }
      // What this player sent before its record existed was held: it is
      // never sent again, so it applies now, in the order it came.
      for (size_t uHeld = m_PendingPlayerOptions.size(); uHeld > 0; --uHeld) ApplyPendingPlayerOptions();
      // AssembleHostLobbyOptions writes changed options only. Marking them all makes the
      // newcomer's message carry the whole table; on a device that isn't the master nothing is
      // sent.
      MarkAllOptionsChanged();
      SendHostLobbyOptionsTo(uCode);
      // The host tells everyone a newcomer's alliance; a player of this
      // device arriving sends none.
      if (confab.IsMaster() && uCode != GetFirstLocalLobbyPlayerCode()) {
        const int32_t iSlot = FindLobbySlotByCode(uCode);
        const int32_t iOption = iSlot >= 0 ? GetLobbyPlayerOptionId(static_cast<uint32_t>(iSlot)) : -1;
        const NetOptions* pAlliance = iOption >= 0 ? FindOption(iOption) : nullptr;
        // Without a slot, an option or a selection this is negative. The message is sent all the
        // same, and the receiver keeps its own selection.
        const int32_t iAlliance = pAlliance != nullptr ? pAlliance->GetSelectedIndex() : -1;
        if (SendAllianceSync(uCode, iAlliance))
          GameApp::Log(20, "NetSetup", "\"AllianceSyncMessage\" sent for player 0x%016llX (alliance index %d)",
                       static_cast<unsigned long long>(uCode), iAlliance);
      }
      if (!VoiceChatState::IsRivalEnabled(rival)) VoiceChatState::AddRival(rival);
      // Asked again after AddRival rather than assumed, so the microphone mode is refreshed only
      // for a rival who really was enabled.
      if (VoiceChatState::IsRivalEnabled(rival)) VoiceChatState::RefreshMicMode(rival);
    }
  }
  m_KnownRivalCount = r;
  m_MatchData.SlotsTaken = r;
  // The list of rivals includes this device's own players, so the difference is the seats left: 4
  // with 3 present gives 1. Both sides are made signed first, so 2 with 3 present gives -1 and not
  // a huge unsigned count.
  m_PubSlots = static_cast<int32_t>(GetSelectedOptionValue(2)) - static_cast<int32_t>(r);
  m_PriSlots = 0;
  // The host's advert follows its roster: a lobby that fills (or frees a
  // seat) is advertised again with its free slots. Only by the device that
  // hosted it: a member made master when the host left has no announcing
  // finder, so its advert could only fail.
  if (m_bHostsLobby && confab.IsActive() && confab.IsMaster() && m_State == kState_Idle) RequestState30();
}

bool NetSetup::AcknowledgeLobbyChanged() {
  if (!m_bLobbyChanged) return false;
  // Only notes that the change was seen. The signal itself stays up until UpdateChangeSignals, so
  // other readers in the same update still get it.
  m_bLobbyChangedSeen = true;
  return true;
}

bool NetSetup::AcknowledgeMatchDataChanged(bool bAck) {
  // With bAck false the caller just looks, and the signal stays up for whoever will acknowledge
  // it.
  if (m_bMatchDataChanged && bAck) m_bMatchDataChangedSeen = true;
  return m_bMatchDataChanged;
}

void NetSetup::UpdateChangeSignals() {
  // A signal is cleared only once it has been both raised and seen, so a change nobody has read
  // yet survives any number of updates.
  if (m_bLobbyChanged && m_bLobbyChangedSeen) m_bLobbyChanged = m_bLobbyChangedSeen = false;
  if (m_bMatchDataChanged && m_bMatchDataChangedSeen) m_bMatchDataChanged = m_bMatchDataChangedSeen = false;
}

// --- found games ---

XString NetSetup::FoundGameText(const QebPlatform::Docket& attributes, uint32_t uColumn) {
  XString strText;
  // The counts are another device's word: more than a lobby holds, or more
  // taken than there are, are refused as unreadable.
  uint32_t uTaken = 0, uSlots = 0;
  // A missing attribute and one out of range are treated alike: the columns that need it stay
  // empty.
  const bool bTaken = attributes.GetUint32("SlotsTaken", uTaken) && uTaken <= kMaxSlots;
  const bool bSlots = attributes.GetUint32("Slots", uSlots) && uSlots <= kMaxSlots;
  XtsString text;
  switch (uColumn) {
    case 0:
      // 2 taken of 4 shows "2/4", while 4 taken of 2 shows nothing.
      if (bTaken && bSlots && uTaken <= uSlots) strText.Format("%u/%u", uTaken, uSlots);
      break;
    case 1:
    case 2:
    case 3: {
      static const char* const kNames[] = {"HostName", "SchemeName", "MapName"};
      // Columns 1 to 3 map to places 0 to 2 of the list, so column 2 reads "SchemeName". The order
      // of the names and the case labels belong together.
      if (attributes.GetString(kNames[uColumn - 1], text)) strText = static_cast<const char*>(text);
      break;
    }
    case 4:
      if (bTaken) strText.Format("%u", uTaken);
      break;
    default:
      QEB_ASSERT(false);
      break;
  }
  return strText;
}

XString NetSetup::GetFoundGameText(uint32_t uGame, uint32_t uColumn) const {
  if (uGame >= m_FoundMatchList.size()) {
    QEB_ASSERT(false && "gameIndex<m_FoundMatchList.GetTailSize()");
    return XString();
  }
  return FoundGameText(m_FoundMatchList[uGame].GetAppletMatchData(), uColumn);
}

// --- the match set-up after a search ---

bool NetSetup::SendEnterGame() {
  uint8_t bytes[kEnterGameSize];
  NetHelper::WriteUint32(bytes, bytes + sizeof bytes, static_cast<uint32_t>(kEnterGameValue));
  return NetHelper::SendBuffer("EnterGame", bytes, sizeof bytes);
}

// Checks only the length and hands the value out. ReceiveEnterGame compares it with the expected
// one.
bool NetSetup::ParseEnterGame(const uint8_t* pData, uint32_t uSize, int32_t& iValue) {
  if (pData == nullptr || uSize != kEnterGameSize) {
    GameApp::Log(30, "NetSetup", "an \"EnterGame\" of %u bytes is discarded (it is %u)", pData ? uSize : 0u,
                 kEnterGameSize);
    return false;
  }
  uint32_t uValue = 0;
  NetHelper::ReadUint32(pData, pData + uSize, uValue);
  iValue = static_cast<int32_t>(uValue);
  return true;
}

bool NetSetup::ReceiveEnterGame() {
  const ReceivedBuffer buffer("EnterGame");
  if (buffer.pData == nullptr) return false;
  // The message has already been taken from the queue here, so one from another sender is dropped,
  // not left for a later call.
  if (!buffer.IsFromMaster()) {
    LogRefusedSender("EnterGame", buffer, "it is not the session's master");
    return false;
  }
  int32_t iValue = 0;
  if (!ParseEnterGame(buffer.pData, buffer.uSize, iValue)) return false;
  if (iValue != kEnterGameValue) {
    GameApp::Log(30, "NetSetup", "an \"EnterGame\" holding %d is discarded (it holds %d)", iValue, kEnterGameValue);
    return false;
  }
  return true;
}

bool NetSetup::ParseReadyToAcceptTeamData(const uint8_t* pData, uint32_t uSize) {
  if (pData == nullptr || uSize != kReadyToAcceptTeamDataSize) {
    GameApp::Log(30, "NetSetup", "a \"ReadyToAcceptTeamData\" of %u bytes is discarded (it is %u)", pData ? uSize : 0u,
                 kReadyToAcceptTeamDataSize);
    return false;
  }
  // The low byte comes first, as SetReadyToAcceptTeamData writes it: bytes 0x34 0x12 read as
  // 0x1234. Building it from bytes makes the result independent of the device's own byte order.
  const uint16_t uValue = static_cast<uint16_t>(pData[0] | (pData[1] << 8));
  if (uValue != kReadyToAcceptTeamDataValue) {
    GameApp::Log(30, "NetSetup", "a \"ReadyToAcceptTeamData\" holding %u is discarded", static_cast<unsigned>(uValue));
    return false;
  }
  return true;
}

void NetSetup::DiscardSessionStartMessages() {
  for (const char* pszName : {"Ready", "EnterGame"}) {
    // Each pass takes one message and frees it at the end of the loop body, until the queue for
    // that name is empty. What was waiting can then not be mistaken for a message of the session
    // about to start.
    for (;;) {
      const ReceivedBuffer buffer(pszName);
      if (buffer.pData == nullptr) break;
    }
  }
}

void NetSetup::SetReadyToAcceptTeamData(bool bReady) {
  const bool bWas = m_bReadyToAcceptTeamData;
  m_bReadyToAcceptTeamData = bReady;
  // Only the change from false to true is announced. Setting true again sends nothing, while going
  // back to false and then to true announces it once more.
  if (bWas || !bReady) return;
  const uint8_t bytes[kReadyToAcceptTeamDataSize] = {static_cast<uint8_t>(kReadyToAcceptTeamDataValue & 0xFF),
                                                     static_cast<uint8_t>(kReadyToAcceptTeamDataValue >> 8)};
  NetHelper::SendBuffer("ReadyToAcceptTeamData", bytes, sizeof bytes);
}

void NetSetup::ReadyUpLocalRival() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsActive()) return;
  for (const QebPlatform::Rival& rival : confab.GetRivals()) {
    if (!rival.IsLocal()) continue;
    // ToggleReady would take readiness back from a player who is already ready or whose request is
    // still under way, so it is called only when neither holds.
    if (!m_ReadyHelper.IsReadyOrPending(rival)) {
      GameApp::Log(20, "NetSetup", "player 0x%016llX readies up", static_cast<unsigned long long>(rival.GetCode()));
      m_ReadyHelper.ToggleReady(rival);
      MarkReadyChanged();
    }
    // Stops after the first local player, whether or not a toggle was needed; a second player on
    // this device isn't readied here.
    return;
  }
}

void NetSetup::SetMatchScheme(const Scheme& scheme) {
  // The copy is stored first because m_pScheme below is cloned from it, not from the parameter.
  m_MatchScheme = scheme;
  ++m_uMatchSchemeChanges;
  // The match's parameters read the scheme's rules from here.
  m_pScheme = m_MatchScheme.CloneData();
}

// Teams are told apart by name alone, so two players who bring teams of the same name count once:
// "A", "B" and "A" give 2. An empty lobby gives 0.
uint32_t NetSetup::CountDistinctTeams() const {
  std::vector<XString> names;
  for (uint32_t i = 0; i < GetNumLobbyPlayers(); ++i) {
    const XString name = GetLobbyOptionTeam(i).GetTeamName();
    bool bSeen = false;
    for (const XString& seen : names) bSeen = bSeen || seen == name;
    if (!bSeen) names.push_back(name);
  }
  return static_cast<uint32_t>(names.size());
}
