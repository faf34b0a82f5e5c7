/*
 * Keeps the lobby: who sits in which slot, who is ready, and what has changed since the menus last
 * looked. RefreshLobbySlots rebuilds m_LobbySlots from one of two sources, the rivals of an active
 * confab or, offline, the records in m_LocalPlayers. Changes to the local players are therefore
 * made in the records and followed by a refresh, after which OnPlayerArrived sets up the
 * newcomer's options. Readers go through OccupiedSlot, which checks the index, and GetLobbyPlayer
 * adds the option ids. LogicalUpdate drives the session flow, the ready helper and the change
 * flags once per tick.
 */
#include "game/netplay/NetSetup.h"

#include <cstdlib>

#include "game/app/GameApp.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Platform.h"
#include "game/netplay/VoiceChatState.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysClock.h"

static const QebClassInfo s_NetSetupInfo = {"NetSetup", 0, sizeof(NetSetup), &CLSID_NetSetup, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XServiceClass NetSetup::c_class(&s_NetSetupInfo, &Service::c_class, &QebCreateTracked<NetSetup>,
                                kCategoryService, nullptr);

namespace {
// Holds the reference that keeps the service alive between Create and Destroy. As a static inside
// a function it is built on first use, whatever the order of other static objects.
QebPtr<NetSetup>& NetSetupHeld() {
  static QebPtr<NetSetup> s_pHeld;
  return s_pHeld;
}
}  // namespace

NetSetup::NetSetup()
    : NetSingleService("NetSetup", nullptr),
      m_pSendBuffer(std::make_unique<uint8_t[]>(kSendBufferSize)) {
  // LogicalUpdate hands Update the seconds since this moment. The subtraction is done in double
  // and narrowed afterwards, so a large clock value does not cost the float its precision.
  m_dFlowClockOrigin = sys::ClockSeconds();
  ++s_uOperationsBegun;  // a result read from the set-up before is not this one's
}

HRESULT NetSetup::OnMessage(Message* pMsg) {
  const HRESULT hr = NetSingleService::OnMessage(pMsg);
  // The option tables are built at the task's birth and not in the constructor, and just when the
  // base class has accepted the message.
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth && hr >= 0) Reset();
  return hr;
}

void NetSetup::Reset() {
  RebuildOptionTables();
  LogOptionTablesOnce();
}

NetSetup* NetSetup::Create() {
  QEB_ASSERT(GetInstance() == nullptr);
  // An instance that already exists is kept and returned, so a second call does not replace it.
  if (GetInstance() == nullptr) NetSetupHeld() = new NetSetup;
  return GetInstance();
}

void NetSetup::Destroy() { NetSetupHeld() = nullptr; }

int32_t NetSetup::FindLobbySlotByCode(uint64_t uCode) const {
  // Code 0 stands for nobody; without this test an occupied slot whose code is still 0 would
  // match.
  if (uCode == 0) return -1;
  for (uint32_t i = 0; i < kMaxSlots; ++i)
    if (m_LobbySlots[i].used && m_LobbySlots[i].code == uCode) return static_cast<int32_t>(i);
  return -1;
}

// The common gate for slot reads: null for an index out of range or an empty slot. Callers with an
// unsigned index cast it, and one too large for int32_t turns negative and is refused here. The
// pointer leads into m_LobbySlots, so the next refresh changes what it shows.
const NetSetup::LobbySlot* NetSetup::OccupiedSlot(int32_t nSlot) const {
  if (nSlot < 0 || static_cast<uint32_t>(nSlot) >= kMaxSlots || !m_LobbySlots[nSlot].used) return nullptr;
  return &m_LobbySlots[nSlot];
}

uint32_t NetSetup::GetNumOccupiedSlots() const {
  uint32_t uCount = 0;
  for (const LobbySlot& slot : m_LobbySlots) uCount += slot.used ? 1u : 0u;
  return uCount;
}

// A refresh sets this flag to 0 for the members of a session and copies it from the record for
// offline players; those seated here have it set.
bool NetSetup::GetSlotFlag(int32_t nSlot) const {
  const LobbySlot* pSlot = OccupiedSlot(nSlot);
  return pSlot != nullptr && pSlot->flag;
}

bool NetSetup::IsLobbyPlayerLocal(uint32_t uSlot) const {
  const LobbySlot* pSlot = OccupiedSlot(static_cast<int32_t>(uSlot));
  return pSlot != nullptr && pSlot->local;
}

bool NetSetup::IsLobbyPlayerCpu(uint32_t uSlot) const {
  const LobbySlot* pSlot = OccupiedSlot(static_cast<int32_t>(uSlot));
  return pSlot != nullptr && pSlot->cpu;
}

int32_t NetSetup::GetFirstLocalLobbyPlayerIndex() const {
  for (uint32_t i = 0; i < kMaxSlots; ++i)
    if (m_LobbySlots[i].used && m_LobbySlots[i].local) return static_cast<int32_t>(i);
  return -1;
}

// The flags live in an array beside the slots, so a refresh does not clear them. One set on an
// empty slot reads as false until the slot is occupied.
bool NetSetup::GetLobbySlotFlag2(int32_t nSlot) const { return OccupiedSlot(nSlot) != nullptr && m_SlotFlag2[nSlot]; }

void NetSetup::SetLobbySlotFlag2(uint32_t uSlot, bool bFlag) {
  if (uSlot < kMaxSlots) m_SlotFlag2[uSlot] = bFlag;
}

// Needs an active session and a valid index; unlike GetSlotFlag it does not ask whether the slot
// is occupied.
bool NetSetup::IsSlotFlaggedForMaster(int32_t nSlot) const {
  return IsSessionActive() && nSlot >= 0 && static_cast<uint32_t>(nSlot) < kMaxSlots && m_LobbySlots[nSlot].flag;
}

bool NetSetup::GetSlotVoiceFlag(int32_t nSlot) const {
  const LobbySlot* pSlot = OccupiedSlot(nSlot);
  return pSlot != nullptr && pSlot->voice;
}

// Lasts until the next refresh, which writes the voice mark of each occupied slot again from the
// rival or the local record.
void NetSetup::SetSlotVoiceFlag(uint32_t uSlot, bool bFlag) {
  if (uSlot < kMaxSlots) m_LobbySlots[uSlot].voice = bFlag ? 1 : 0;
}

bool NetSetup::AckSlotChanged(uint32_t uSlot) {
  return uSlot < kMaxSlots && m_SlotChanged[uSlot].Acknowledge();
}

void NetSetup::MarkSlotChanged(uint32_t uSlot) {
  if (uSlot < kMaxSlots) m_SlotChanged[uSlot].Raise();
}

bool NetSetup::HaveLobbyOptionsChanged(bool bAcknowledge) {
  return bAcknowledge ? m_LobbyOptionsChanged.Acknowledge() : m_LobbyOptionsChanged.IsChanged();
}

void NetSetup::SetQuickMatchAttributes(const uint8_t (&request)[kQuickMatchRequestSize]) {
  for (uint32_t i = 0; i < kQuickMatchRequestSize; ++i) m_QuickMatchRequest[i] = request[i];
  // The first nonzero entry decides: {0, 1, 1} asks for 4 players. When the first three are all 0,
  // the number wanted before stays.
  if (request[0] != 0)
    m_uWantedPlayers = 2;
  else if (request[1] != 0)
    m_uWantedPlayers = 4;
  else if (request[2] != 0)
    m_uWantedPlayers = 6;
  SendMatchAttr(request);
}

namespace {
bool s_bSessionOptionFlag = false;
}  // namespace

// The stored flag outlives a session and is hidden while none is active, so a value set beforehand
// shows as soon as the session is.
bool NetSetup::GetSessionOptionFlag() { return Platform::GetConfab().IsActive() && s_bSessionOptionFlag; }

void NetSetup::SetSessionOptionFlag(bool bSet) { s_bSessionOptionFlag = bSet; }

bool NetSetup::IsSessionMaster() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsActive() && confab.IsMaster();
}

uint64_t NetSetup::GetLobbyPlayerCode(uint32_t uSlot) const {
  const LobbySlot* pSlot = OccupiedSlot(static_cast<int32_t>(uSlot));
  return pSlot != nullptr ? pSlot->code : 0;
}

uint32_t NetSetup::GetNumLobbyPlayers() const { return GetNumOccupiedSlots(); }

// Builds the view anew on each call in a buffer that belongs to the slot. Pointers for two
// different slots can be held together, but another call for the same slot overwrites the first
// result.
const NetSetup::LobbyPlayer* NetSetup::GetLobbyPlayer(uint32_t uIndex) const {
  const LobbySlot* pSlot = OccupiedSlot(static_cast<int32_t>(uIndex));
  if (pSlot == nullptr) return nullptr;
  LobbyPlayer& player = m_SlotPlayers[uIndex];
  player = LobbyPlayer();
  player.uSlot = uIndex;
  player.uCode = pSlot->code;
  player.bIsComputer = pSlot->cpu != 0;
  player.bIsLocal = pSlot->local != 0 || pSlot->flag != 0;
  player.name = pSlot->name;
  const int32_t iRecord = GetPlayerOptionTrackingIndex(player.uCode);
  // Option ids follow the player's tracking record, not its slot: a player in slot 0 with record 2
  // gets ids offset by twice kPlayerOptionStride. Without a record the ids and the team keep the
  // defaults of LobbyPlayer.
  if (iRecord >= 0) {
    const int32_t iBase = kPlayerOptionStride * iRecord;
    player.uTeamOption = static_cast<uint32_t>(kPlayerOption_Team + iBase);
    player.uSkillOption = static_cast<uint32_t>(kPlayerOption_AiLevel + iBase);
    player.uAllianceOption = static_cast<uint32_t>(kPlayerOption_Alliance + iBase);
    player.uTeamSizeOption = static_cast<uint32_t>(kPlayerOption_ZarnCount + iBase);
    player.team = GetLobbyOptionTeam(uIndex);
  }
  return &player;
}

// Leaves the used mark alone, so a slot filled here is seen by the readers only after
// SetNumOccupiedSlots or a refresh marks it.
void NetSetup::SetSlot(uint32_t uSlot, uint64_t uCode, bool bFlag) {
  if (uSlot >= kMaxSlots) return;
  m_LobbySlots[uSlot].code = uCode;
  m_LobbySlots[uSlot].flag = bFlag ? 1 : 0;
}

void NetSetup::SetNumOccupiedSlots(uint32_t uCount) {
  // A count of 3 marks slots 0 to 2 and empties the rest; a count above kMaxSlots marks them all.
  for (uint32_t i = 0; i < kMaxSlots; ++i) m_LobbySlots[i].used = i < uCount ? 1 : 0;
}

void NetSetup::RefreshLobbySlots() {
  // Emptied first, so that slots beyond the new number of players do not keep someone who has
  // left.
  for (LobbySlot& slot : m_LobbySlots) slot.used = 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (confab.IsActive()) {
    const std::vector<QebPlatform::Rival> rivals = confab.GetRivals();
    const uint32_t uOldMask = m_LocalSlotMask;
    // Bit u is set while the rival in slot u is talking: slots 0 and 2 give 5. Comparing with the
    // old mask raises m_bSlotsChanged just when that set differs.
    m_LocalSlotMask = 0;
    for (uint32_t u = 0; u < rivals.size() && u < kMaxSlots; ++u) {
      LobbySlot& slot = m_LobbySlots[u];
      slot.used = 1;
      slot.cpu = 0;
      slot.flag = 0;
      slot.localIndex = 0;
      slot.code = rivals[u].GetCode();
      slot.name = rivals[u].GetName().GetText();
      slot.local = rivals[u].IsLocal() ? 1 : 0;
      slot.voice = rivals[u].IsTalking() ? 1 : 0;
      if (slot.voice) m_LocalSlotMask |= 1u << u;
    }
    if (m_LocalSlotMask != uOldMask) m_bSlotsChanged = true;
    // During a session the local records are neither shown nor changed, so they fill the lobby
    // again at the first refresh after it.
    return;
  }
  // Offline the lobby is this device's players, packed; an empty one
  // starts with the primary player as record 0 once the portal runs and the
  // primary user has a gamer.
  const uint64_t uSeated = SeatPrimaryPlayer();
  uint32_t uNext = 0;
  // Slots are filled without gaps, so a lobby index need not equal the record index; localIndex is
  // what leads back to the record. kMaxLobbyPlayers must not exceed kMaxSlots for this to fit.
  for (const LobbySlot& record : m_LocalPlayers)
    if (record.used) m_LobbySlots[uNext++] = record;
  // Waits until the slots are filled, because OnPlayerArrived looks the player up in them by its
  // code.
  if (uSeated != 0) OnPlayerArrived(uSeated);
}

// Returns the new player's code, or 0 when nobody was seated. One used record is enough to stop
// it, so it never adds the primary player to a lobby that has someone.
uint64_t NetSetup::SeatPrimaryPlayer() {
  for (const LobbySlot& record : m_LocalPlayers)
    if (record.used) return 0;
  if (Platform::GetPortal().GetResult() != QebPlatform::kResult_Running) return 0;
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  if (!UserMan::IsPeepActive(uPrimary)) return 0;
  const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPrimary).GetGamer();
  if (!gamer.IsValid()) return 0;
  LobbySlot record;
  record.used = 1;
  record.flag = 1;
  record.name = gamer.GetName().GetText();
  record.code = DrawLocalPlayerCode(0);
  m_LocalPlayers[0] = record;
  GameApp::Log(20, "NetSetup", "the offline lobby seats the primary player \"%s\" as local player 0",
               record.name.c_str());
  return record.code;
}

uint64_t NetSetup::DrawLocalPlayerCode(int32_t iRecord) const {
  // Drawn again until no other local player has it, so that two never
  // share a tracking record (0 names nobody).
  const auto IsTaken = [this, iRecord](uint64_t uCode) {
    for (uint32_t i = 0; i < kMaxLobbyPlayers; ++i)
      if (static_cast<int32_t>(i) != iRecord && m_LocalPlayers[i].used && m_LocalPlayers[i].code == uCode) return true;
    return false;
  };
  // Starting at 0 forces the first draw. Codes run from 1 to 32767, since the mask keeps 15 bits
  // and a drawn 0 is thrown away.
  uint64_t uCode = 0;
  while (uCode == 0 || IsTaken(uCode)) uCode = static_cast<uint64_t>(std::rand() & 0x7FFF);
  return uCode;
}

XString NetSetup::FreeLocalPlayerName(int32_t iRecord, bool bComputer) const {
  // The first number from 2 that no other local player's name uses in
  // either form; 7 once 2 to 6 are all taken.
  const auto IsTaken = [this, iRecord](int32_t n) {
    XString strPlayer, strCpu;
    strPlayer.Format("Player%d", n);
    strCpu.Format("CPU%d", n);
    for (uint32_t i = 0; i < kMaxLobbyPlayers; ++i) {
      const LobbySlot& other = m_LocalPlayers[i];
      // The record being named is left out, so its own old name does not block a number.
      if (static_cast<int32_t>(i) == iRecord || !other.used) continue;
      if (other.name == strPlayer || other.name == strCpu) return true;
    }
    return false;
  };
  // With "Player2" and "CPU3" taken, the next name is "Player4" or "CPU4".
  int32_t n = 2;
  while (n < 7 && IsTaken(n)) ++n;
  XString strName;
  strName.Format(bComputer ? "CPU%d" : "Player%d", n);
  return strName;
}

// To be called once the player is in a lobby slot. The tracking record is made before the team
// option is set, and its second argument is true when the confab has no rival of that code.
// Clearing the ready helper drops the marks given before the lobby changed, so players have to
// ready up again.
void NetSetup::OnPlayerArrived(uint64_t uCode) {
  CreatePlayerOptionTracking(uCode, !Platform::GetConfab().FindRival(uCode).IsValid());
  const int32_t iSlot = FindLobbySlotByCode(uCode);
  if (iSlot >= 0 && m_LobbySlots[iSlot].local) UpdateLobbyPlayerTeamOption(static_cast<uint32_t>(iSlot));
  m_ReadyHelper.Clear();
  m_bLobbyChanged = true;
  m_bMatchDataChanged = true;
  m_bMatchDataChangedSeen = false;
}

// Takes the lowest free record and returns its index, which is a record index and not a lobby
// slot; -1 means all are in use. A computer player ignores the given name and gets a numbered one.
int32_t NetSetup::SeatLobbyPlayer(const char* pszName, bool bComputer) {
  int32_t a = -1;
  for (uint32_t i = 0; i < kMaxLobbyPlayers && a < 0; ++i)
    if (!m_LocalPlayers[i].used) a = static_cast<int32_t>(i);
  if (a < 0) return -1;
  LobbySlot record;
  record.used = 1;
  record.cpu = bComputer ? 1 : 0;
  record.flag = 1;
  record.localIndex = a;
  record.name = pszName != nullptr && !bComputer ? pszName : "";
  if (record.name.IsEmpty()) record.name = FreeLocalPlayerName(a, bComputer);
  const uint64_t uCode = DrawLocalPlayerCode(a);
  record.code = uCode;
  // Stored before the refresh: on an empty offline lobby the refresh would otherwise seat the
  // primary player first.
  m_LocalPlayers[a] = record;
  RefreshLobbySlots();
  OnPlayerArrived(uCode);
  return a;
}

int32_t NetSetup::AddLocalPlayer(const char* pszName) { return SeatLobbyPlayer(pszName, false); }

int32_t NetSetup::AddLocalCpuPlayer() { return SeatLobbyPlayer(nullptr, true); }

void NetSetup::RemoveLocalPlayer(uint32_t uSlot) {
  const LobbySlot* pSlot = OccupiedSlot(static_cast<int32_t>(uSlot));
  // Session members have the flag at 0 and cannot be removed this way; their localIndex of 0 would
  // otherwise point at a local record that is not theirs.
  if (pSlot == nullptr || !pSlot->flag) return;
  const int32_t k = pSlot->localIndex;
  if (k < 0 || static_cast<uint32_t>(k) >= kMaxLobbyPlayers) return;
  m_ReadyHelper.Clear();
  // Done while the record still holds its code, since the loop below may copy the next player over
  // it.
  ForgetPlayerOptions(m_LocalPlayers[k].code);
  m_bLobbyChanged = true;
  m_bMatchDataChanged = true;
  m_bMatchDataChangedSeen = false;
  m_LocalPlayers[k].used = 0;
  // Closes the gap: removing record 1 of 0 to 3 moves 2 to 1 and 3 to 2, and leaves 3 unused. Each
  // moved record gets its new index, and so does the lobby slot that pointed at it.
  for (uint32_t j = static_cast<uint32_t>(k) + 1; j < kMaxLobbyPlayers; ++j) {
    if (!m_LocalPlayers[j].used) continue;
    m_LocalPlayers[j - 1] = m_LocalPlayers[j];
    m_LocalPlayers[j - 1].localIndex = static_cast<int32_t>(j - 1);
    for (LobbySlot& slot : m_LobbySlots) {
      if (slot.localIndex != static_cast<int32_t>(j)) continue;
      slot.localIndex = static_cast<int32_t>(j - 1);
      break;
    }
    m_LocalPlayers[j].used = 0;
  }
  // When the last local player was removed offline, this refresh can seat the primary player
  // again, with a newly drawn code.
  RefreshLobbySlots();
}

// The team comes from the primary user, whichever slot is given: the chosen one first, then the
// first that user owns. With neither, the option is left as it is.
void NetSetup::UpdateLobbyPlayerTeamOption(uint32_t uIndex) {
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const UserTeam* pTeam = pTeams ? pTeams->FindTeamForPeep(uPrimary) : nullptr;
  // A user who has not chosen a team yet plays the first of its own.
  for (uint32_t i = 0; pTeams && pTeam == nullptr && i < pTeams->GetTeamCount(); ++i)
    if (pTeams->GetTeam(static_cast<int32_t>(i))->GetOwner() == uPrimary) pTeam = pTeams->GetTeam(static_cast<int32_t>(i));
  if (pTeam == nullptr) {
    GameApp::Log(30, "NetSetup", "Player has 0 teams? player %u keeps the team it has", uIndex);
    return;
  }
  SetLobbyOptionTeam(uIndex, 0, pTeam);
}

bool NetSetup::IsRivalReady(uint32_t uPlayer) const {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsActive()) return false;
  const std::vector<QebPlatform::Rival> rivals = confab.GetRivals();
  // The index counts the confab's rivals, which is the order in which RefreshLobbySlots fills the
  // slots.
  return uPlayer < rivals.size() && m_ReadyHelper.IsRivalReady(rivals[uPlayer]);
}

uint32_t NetSetup::GetLocalLobbyPlayerIndex() const {
  const int32_t iSlot = FindLobbySlotByCode(GetLocalGamerCode());
  // Slot 0 is also the answer when the local gamer is not in the lobby;
  // GetFirstLocalLobbyPlayerIndex is the one that tells this apart with -1.
  return iSlot < 0 ? 0u : static_cast<uint32_t>(iSlot);
}

void NetSetup::ToggleLocalReady() {
  // A press while the lobby's landscape is being made waits for it.
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (pGenerator != nullptr && pGenerator->CheckGeneratorState()) {
    GameApp::Log(20, "NetSetup", "the ready press waits: the landscape is being made");
    return;
  }
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsActive()) return;
  for (const QebPlatform::Rival& rival : confab.GetRivals()) {
    if (!rival.IsLocal()) continue;
    // Logged before the toggle, so the state read here is the old one and the text names its
    // opposite.
    GameApp::Log(20, "NetSetup", "player 0x%016llX asks to be %s", static_cast<unsigned long long>(rival.GetCode()),
                 m_ReadyHelper.IsRivalReady(rival) ? "no longer ready" : "ready");
    m_ReadyHelper.ToggleReady(rival);
    MarkReadyChanged();
    // Just the first local rival is toggled, even when several play on this device.
    return;
  }
}

bool NetSetup::IsReadyCountdownDone() const { return m_ReadyHelper.GetAllReadyCount() > NetHelper::kStartUpdates; }

void NetSetup::ClearPlayerOptionTracking() {
  for (PlayerOptionTracking& record : m_PlayerOptionTracking) {
    if (!record.used) continue;
    // The options are freed here because a record that is merely marked unused would keep them
    // allocated.
    for (std::unique_ptr<NetOptions>& pOption : record.options) pOption.reset();
    record.used = 0;
  }
}

namespace {
// Lets the four option getters share one null check: an empty slot gives -1, otherwise the chosen
// member is read.
int32_t PlayerOption(const NetSetup::LobbyPlayer* pPlayer, uint32_t NetSetup::LobbyPlayer::*pMember) {
  return pPlayer != nullptr ? static_cast<int32_t>(pPlayer->*pMember) : -1;
}
}  // namespace

int32_t NetSetup::GetLobbyPlayerOptionId(uint32_t uIndex) const {
  return PlayerOption(GetLobbyPlayer(uIndex), &LobbyPlayer::uAllianceOption);
}
int32_t NetSetup::GetLobbyPlayerAILevelOptionId(uint32_t uIndex) const {
  return PlayerOption(GetLobbyPlayer(uIndex), &LobbyPlayer::uSkillOption);
}
int32_t NetSetup::GetLobbyPlayerTeamSizeOptionId(uint32_t uIndex) const {
  return PlayerOption(GetLobbyPlayer(uIndex), &LobbyPlayer::uTeamSizeOption);
}
int32_t NetSetup::GetLobbyPlayerTeamOptionId(uint32_t uIndex) const {
  return PlayerOption(GetLobbyPlayer(uIndex), &LobbyPlayer::uTeamOption);
}

const XString& NetSetup::GetLobbyPlayerName(uint32_t uIndex) const {
  // The method returns a reference, so an empty slot needs a string that outlives the call. A
  // player's name lies in the buffer of GetLobbyPlayer and changes with the next call for that
  // slot.
  static const XString s_Empty;
  const LobbyPlayer* pPlayer = GetLobbyPlayer(uIndex);
  return pPlayer != nullptr ? pPlayer->name : s_Empty;
}

uint64_t NetSetup::GetLocalGamerCode() const {
  // A code set on the set-up wins; 0 means none, and the primary user's code is used.
  if (m_uLocalGamerCode != 0) return m_uLocalGamerCode;
  const UserMan* pUsers = UserMan::GetInstance();
  return pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamerCode();
}

bool NetSetup::IsUserLocal(uint32_t uTeam) {
  // Without a match, or in one that is not a network game, every team counts as local. In a
  // network game the team index is used as the lobby slot, and an empty slot is not local.
  if (!MatchSpec::IsAlive() || !MatchSpec::GetIsNetworkGame()) return true;
  const NetSetup* pSetup = GetInstance();
  const LobbyPlayer* pPlayer = pSetup != nullptr ? pSetup->GetLobbyPlayer(uTeam) : nullptr;
  return pPlayer != nullptr && pPlayer->bIsLocal;
}

bool NetSetup::IsTurnPlayerLocal() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return IsUserLocal(pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0u);
}

bool NetSetup::IsTeamPlayerPresent(uint32_t uTeam) {
  if (!MatchSpec::IsAlive()) return true;
  // The lock-step match's own view first: it holds the match's players for
  // any match entered with a match object, the headless online run's too.
  if (!NetGame::IsTeamRivalPresent(static_cast<int32_t>(uTeam))) return false;
  return !MatchSpec::GetIsNetworkGame() || UserMan::IsPeepActive(UserMan::GetTeamPeep(uTeam));
}

bool NetSetup::IsCurrentPlayerPresent() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return IsTeamPlayerPresent(pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0u);
}

// Counts the leave and keeps its reason. The kick mark is turned into the notice before it is
// cleared; the other way round the notice would be lost.
bool NetSetup::StartLeaveSession(int32_t iReason) {
  ++m_uLeaves;
  m_iLastLeaveReason = iReason;
  // A leave for a kick is told by the main menu once it is shown.
  if (m_bKicked) m_bKickedNotice = true;
  m_bKicked = false;
  m_ReadyHelper.Clear();
  TearDownSession();
  DropSessionCheckedNames();
  return true;
}

bool NetSetup::LeaveIfKicked() {
  // The mark is left set for StartLeaveSession, which needs it to raise the notice and then clears
  // it.
  if (!m_bKicked) return false;
  return StartLeaveSession(kLeaveReason_Kicked);
}

void NetSetup::TearDownSession() {
  Platform::CloseConfab();
  ClearLobbySlots();
}

void NetSetup::TakeMembersOfConfab() {
  // Emptied before the members are added, so that nobody from an earlier session stays in the
  // voice list.
  VoiceChatState::Reset();
  for (const QebPlatform::Rival& rival : Platform::GetConfab().GetRivals()) VoiceChatState::AddRival(rival);
  RefreshLobbySlots();
}

bool NetSetup::IsSessionActive() {
  return Platform::GetConfab().IsActive();
}

void NetSetup::AdvertiseAsHost() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  // Turns advertising on for the session's master; it does not turn it off for others.
  if (confab.IsActive() && confab.IsMaster()) Platform::SetFinderCanAdvertise(true);
}

float NetSetup::LogicalUpdate(float fTime) {
  const float fNext = NetIdleService::LogicalUpdate(fTime);
  // Advances by a fixed step whatever fTime is, so 60 ticks make one second of this clock.
  m_fAvatarClock += 1.0f / 60.0f;
  // Not match logic: nothing of the flow is in a tick's sums. A fixed-step
  // run that counted ticks here would pass a hosting deadline before the
  // store service had had the time to answer.
  Update(static_cast<float>(sys::ClockSeconds() - m_dFlowClockOrigin));
  if (Platform::GetConfab().IsValid()) {
    // Messages are taken in before the update, so the ready state of this tick already counts
    // them.
    m_ReadyHelper.ProcessMessages();
    m_ReadyHelper.Update();
    if (m_ReadyHelper.TakeChanged()) MarkReadyChanged();
  }
  // The change flags are stepped last, after the flow and the ready helper have had their turn in
  // this tick.
  for (XChangeFlag& flag : m_SlotChanged) flag.Update();
  m_ReadyChanged.Update();
  m_LobbyOptionsChanged.Update();
  m_MatchListChanged.Update();
  m_LobbyPlayersChanged.Update();
  return fNext;
}

// Stores the choice without applying it; RestoreLobbyVoiceMutes passes it on to the voice chat.
void NetSetup::SetSlotVoiceMuted(uint32_t uSlot, bool bMuted) {
  if (uSlot < kMaxSlots) m_RivalMuted[uSlot] = bMuted;
}

bool NetSetup::GetSlotVoiceMuted(uint32_t uSlot) const { return uSlot < kMaxSlots && m_RivalMuted[uSlot]; }

// Goes straight to the voice chat and leaves m_RivalMuted untouched, so RestoreLobbyVoiceMutes can
// bring back the choice made for each slot.
void NetSetup::MuteAllRemoteVoices() {
  for (const QebPlatform::Rival& rival : Platform::GetConfab().GetRivals())
    if (!rival.IsLocal()) VoiceChatState::SetRivalMuted(rival, true);
}

void NetSetup::RestoreLobbyVoiceMutes() const {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return;
  for (uint32_t i = 0; i < kMaxSlots; ++i) {
    if (!m_LobbySlots[i].used) continue;
    // The choice is kept by slot while the voice chat wants a rival, so the slot's code links the
    // two. A stored false is passed on as well, which is what lifts a mute.
    const QebPlatform::Rival rival = confab.FindRival(m_LobbySlots[i].code);
    if (rival.IsValid()) VoiceChatState::SetRivalMuted(rival, m_RivalMuted[i]);
  }
}

// The refresh follows the emptied records, so offline the primary player can be seated again at
// once.
void NetSetup::Clear() {
  for (LobbySlot& record : m_LocalPlayers) record.used = 0;
  RefreshLobbySlots();
  m_iRoundCount = 0;
}

// Empties both tables without a refresh, so nobody is seated until the next one.
void NetSetup::ClearLobbyPlayerNames() {
  for (LobbySlot& slot : m_LobbySlots) {
    slot.used = 0;
    slot.name = XString();
  }
  for (LobbySlot& record : m_LocalPlayers) {
    record.used = 0;
    record.name = XString();
  }
}

void NetSetup::EndMatchSession() {
  ++m_uMatchEnds;
  // The flow goes back to idle just when a leave is in progress; in any other state the match end
  // is merely counted.
  if (IsLeaving()) m_State = kState_Idle;
}
