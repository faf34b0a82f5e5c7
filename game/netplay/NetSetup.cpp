#include "game/netplay/NetSetup.h"

#include <cstdlib>

#include "game/app/GameApp.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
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
QebPtr<NetSetup>& NetSetupHeld() {
  static QebPtr<NetSetup> s_pHeld;
  return s_pHeld;
}
}  // namespace

NetSetup::NetSetup()
    : NetSingleService("NetSetup",
                       "NetSetup: least form, the lobby flow runs, but the offline lobby does not seat the primary "
                       "player by itself"),
      m_pSendBuffer(std::make_unique<uint8_t[]>(kSendBufferSize)) {
  m_dFlowClockOrigin = sys::ClockSeconds();
  ++s_uOperationsBegun;  // a result read from the set-up before is not this one's
}

HRESULT NetSetup::OnMessage(Message* pMsg) {
  const HRESULT hr = NetSingleService::OnMessage(pMsg);
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth && hr >= 0) Reset();
  return hr;
}

void NetSetup::Reset() {
  RebuildOptionTables();
  LogOptionTablesOnce();
}

NetSetup* NetSetup::Create() {
  QEB_ASSERT(GetInstance() == nullptr);
  if (GetInstance() == nullptr) NetSetupHeld() = new NetSetup;
  return GetInstance();
}

void NetSetup::Destroy() { NetSetupHeld() = nullptr; }

int32_t NetSetup::FindLobbySlotByCode(uint64_t uCode) const {
  if (uCode == 0) return -1;
  const uint32_t uUsed = m_uOccupiedSlots < kMaxSlots ? m_uOccupiedSlots : kMaxSlots;
  for (uint32_t i = 0; i < uUsed; ++i)
    if (m_Slots[i].uCode == uCode) return static_cast<int32_t>(i);
  return -1;
}

const NetSetup::Slot* NetSetup::OccupiedSlot(int32_t nSlot) const {
  if (nSlot < 0 || static_cast<uint32_t>(nSlot) >= m_uOccupiedSlots ||
      static_cast<uint32_t>(nSlot) >= kMaxSlots)
    return nullptr;
  return &m_Slots[nSlot];
}

bool NetSetup::GetSlotFlag(int32_t nSlot) const {
  const Slot* pSlot = OccupiedSlot(nSlot);
  return pSlot != nullptr && pSlot->bFlag;
}

bool NetSetup::GetLobbySlotFlag2(int32_t nSlot) const {
  const Slot* pSlot = OccupiedSlot(nSlot);
  return pSlot != nullptr && pSlot->bFlag2;
}

void NetSetup::SetLobbySlotFlag2(uint32_t uSlot, bool bFlag) {
  if (uSlot < kMaxSlots) m_Slots[uSlot].bFlag2 = bFlag;
}

bool NetSetup::IsSlotFlaggedForMaster(int32_t nSlot) const {
  return IsSessionActive() && nSlot >= 0 && static_cast<uint32_t>(nSlot) < kMaxSlots && m_Slots[nSlot].bFlag;
}

bool NetSetup::GetSlotVoiceFlag(int32_t nSlot) const {
  const Slot* pSlot = OccupiedSlot(nSlot);
  return pSlot != nullptr && pSlot->bVoice;
}

void NetSetup::SetSlotVoiceFlag(uint32_t uSlot, bool bFlag) {
  if (uSlot < kMaxSlots) m_Slots[uSlot].bVoice = bFlag;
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

bool NetSetup::GetSessionOptionFlag() { return Platform::GetConfab().IsActive() && s_bSessionOptionFlag; }

void NetSetup::SetSessionOptionFlag(bool bSet) { s_bSessionOptionFlag = bSet; }

bool NetSetup::IsSessionMaster() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsActive() && confab.IsMaster();
}

uint64_t NetSetup::GetLobbyPlayerCode(uint32_t uSlot) const {
  return uSlot < m_uOccupiedSlots && uSlot < kMaxSlots ? m_Slots[uSlot].uCode : 0;
}

uint64_t NetSetup::GetSlotPlayerCode(uint32_t uSlot) const {
  return uSlot < kMaxSlots ? m_Slots[uSlot].uCode : 0;
}

uint32_t NetSetup::GetNumLobbyPlayers() const { return GetNumLobbyCodes(); }

const NetSetup::LobbyPlayer* NetSetup::GetLobbyPlayer(uint32_t uIndex) const {
  if (!AreLobbyCodesInSlots()) return uIndex < m_Players.size() ? &m_Players[uIndex] : nullptr;
  if (uIndex >= GetNumLobbyCodes()) return nullptr;
  // An online lobby's player is the session's rival in that slot, with the
  // option ids of its tracking record (none while it has no record).
  LobbyPlayer& player = m_SlotPlayers[uIndex];
  player = LobbyPlayer();
  player.uSlot = uIndex;
  player.uCode = GetLobbyCode(uIndex);
  const QebPlatform::Rival rival = Platform::GetConfab().FindRival(player.uCode);
  player.bIsLocal = rival.IsValid() && rival.IsLocal();
  if (rival.IsValid()) player.name = rival.GetName().GetText();
  const int32_t iRecord = GetPlayerOptionTrackingIndex(player.uCode);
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

void NetSetup::SetSlot(uint32_t uSlot, uint64_t uCode, bool bFlag) {
  if (uSlot >= kMaxSlots) return;
  m_Slots[uSlot].uCode = uCode;
  m_Slots[uSlot].bFlag = bFlag;
}

void NetSetup::AddLobbyPlayer(const LobbyPlayer& player) { m_Players.push_back(player); }

int32_t NetSetup::SeatLobbyPlayer(const char* pszName, bool bComputer) {
  if (m_Players.size() >= kMaxLobbyPlayers) return -1;
  const uint32_t uSlot = static_cast<uint32_t>(m_Players.size());
  LobbyPlayer player;
  player.bIsComputer = bComputer;
  player.bIsLocal = true;
  player.uSlot = uSlot;
  player.name = pszName ? pszName : "";
  if (player.name.IsEmpty()) player.name.Format(bComputer ? "CPU%u" : "Player%u", uSlot + 1);
  // A local player's code is drawn again until no other local player has
  // it, so that two never share a tracking record (0 is no code).
  uint64_t uCode = 0;
  while (uCode == 0 || FindSlotOfLobbyCode(uCode) >= 0) uCode = static_cast<uint64_t>(std::rand() & 0x7FFF);
  player.uCode = uCode;
  m_Players.push_back(player);
  CreatePlayerOptionTracking(uCode, !Platform::GetConfab().FindRival(uCode).IsValid());
  const int32_t iRecord = GetPlayerOptionTrackingIndex(uCode);
  if (iRecord >= 0) {
    LobbyPlayer& seated = m_Players.back();
    const int32_t iBase = kPlayerOptionStride * iRecord;
    seated.uTeamOption = static_cast<uint32_t>(kPlayerOption_Team + iBase);
    seated.uSkillOption = static_cast<uint32_t>(kPlayerOption_AiLevel + iBase);
    seated.uAllianceOption = static_cast<uint32_t>(kPlayerOption_Alliance + iBase);
    seated.uTeamSizeOption = static_cast<uint32_t>(kPlayerOption_ZarnCount + iBase);
  }
  return static_cast<int32_t>(uSlot);
}

int32_t NetSetup::AddLocalLobbyPlayer(const char* pszName) { return SeatLobbyPlayer(pszName, false); }

int32_t NetSetup::AddComputerLobbyPlayer() { return SeatLobbyPlayer(nullptr, true); }

void NetSetup::RemoveLobbyPlayer(uint32_t uIndex) {
  if (uIndex >= m_Players.size()) return;
  ForgetPlayerOptions(m_Players[uIndex].uCode);
  m_Players.erase(m_Players.begin() + static_cast<std::ptrdiff_t>(uIndex));
  for (uint32_t i = uIndex; i < m_Players.size(); ++i) m_Players[i].uSlot = i;
}

// Online the players are the session's rivals, in the lobby slots; the
// lobby players are those seated in a local lobby, which has no session.
bool NetSetup::AreLobbyCodesInSlots() const { return m_Players.empty() && Platform::GetConfab().IsActive(); }

uint32_t NetSetup::GetNumLobbyCodes() const {
  if (AreLobbyCodesInSlots()) return m_uOccupiedSlots < kMaxSlots ? m_uOccupiedSlots : kMaxSlots;
  return static_cast<uint32_t>(m_Players.size());
}

uint64_t NetSetup::GetLobbyCode(uint32_t uIndex) const {
  if (AreLobbyCodesInSlots()) return GetLobbyPlayerCode(uIndex);
  return uIndex < m_Players.size() ? m_Players[uIndex].uCode : 0;
}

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

int32_t NetSetup::FindSlotOfLobbyCode(uint64_t uCode) const {
  if (uCode == 0) return -1;
  for (uint32_t i = 0; i < m_Players.size(); ++i)
    if (m_Players[i].uCode == uCode) return static_cast<int32_t>(i);
  return -1;
}

bool NetSetup::IsRivalReady(uint32_t uPlayer) const {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsActive()) return false;
  const std::vector<QebPlatform::Rival> rivals = confab.GetRivals();
  return uPlayer < rivals.size() && m_ReadyHelper.IsRivalReady(rivals[uPlayer]);
}

uint32_t NetSetup::GetLocalLobbyPlayerIndex() const {
  const int32_t iSlot = FindLobbySlotByCode(GetLocalGamerCode());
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
    GameApp::Log(20, "NetSetup", "player 0x%016llX asks to be %s", static_cast<unsigned long long>(rival.GetCode()),
                 m_ReadyHelper.IsRivalReady(rival) ? "no longer ready" : "ready");
    m_ReadyHelper.ToggleReady(rival);
    MarkReadyChanged();
    return;
  }
}

bool NetSetup::IsReadyCountdownDone() const { return m_ReadyHelper.GetAllReadyCount() > NetHelper::kStartUpdates; }

void NetSetup::ClearLobbyPlayerOptions() {
  for (const LobbyPlayer& player : m_Players) ForgetPlayerOptions(player.uCode);
}

namespace {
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
  static const XString s_Empty;
  const LobbyPlayer* pPlayer = GetLobbyPlayer(uIndex);
  return pPlayer != nullptr ? pPlayer->name : s_Empty;
}

uint64_t NetSetup::GetLocalGamerCode() const {
  if (m_uLocalGamerCode != 0) return m_uLocalGamerCode;
  const UserMan* pUsers = UserMan::GetInstance();
  return pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamerCode();
}

bool NetSetup::IsUserLocal(uint32_t uTeam) {
  if (!MatchSpec::IsAlive() || !MatchSpec::GetIsNetworkGame()) return true;
  const NetSetup* pSetup = GetInstance();
  const LobbyPlayer* pPlayer = pSetup != nullptr ? pSetup->GetLobbyPlayer(uTeam) : nullptr;
  return pPlayer != nullptr && pPlayer->bIsLocal;
}

bool NetSetup::IsTurnPlayerLocal() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return IsUserLocal(pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0u);
}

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

void NetSetup::TearDownSession() {
  Platform::CloseConfab();
  for (Slot& slot : m_Slots) slot = Slot();
  m_uOccupiedSlots = 0;
}

void NetSetup::TakeMembersOfConfab() {
  const std::vector<QebPlatform::Rival> rivals = Platform::GetConfab().GetRivals();
  for (Slot& slot : m_Slots) slot = Slot();
  m_uOccupiedSlots = 0;
  VoiceChatState::Reset();
  for (const QebPlatform::Rival& rival : rivals) {
    if (m_uOccupiedSlots == kMaxSlots) break;
    m_Slots[m_uOccupiedSlots++].uCode = rival.GetCode();
    VoiceChatState::AddRival(rival);
  }
}

bool NetSetup::IsSessionActive() {
  return Platform::GetConfab().IsActive();
}

void NetSetup::AdvertiseAsHost() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (confab.IsActive() && confab.IsMaster()) Platform::SetFinderCanAdvertise(true);
}

float NetSetup::LogicalUpdate(float fTime) {
  const float fNext = NetIdleService::LogicalUpdate(fTime);
  m_fAvatarClock += 1.0f / 60.0f;
  // Not match logic: nothing of the flow is in a tick's sums. A fixed-step
  // run that counted ticks here would pass a hosting deadline before the
  // store service had had the time to answer.
  Update(static_cast<float>(sys::ClockSeconds() - m_dFlowClockOrigin));
  if (Platform::GetConfab().IsValid()) {
    m_ReadyHelper.ProcessMessages();
    m_ReadyHelper.Update();
    if (m_ReadyHelper.TakeChanged()) MarkReadyChanged();
  }
  for (XChangeFlag& flag : m_SlotChanged) flag.Update();
  m_ReadyChanged.Update();
  m_LobbyOptionsChanged.Update();
  m_MatchListChanged.Update();
  m_LobbyPlayersChanged.Update();
  return fNext;
}

void NetSetup::SetSlotVoiceMuted(uint32_t uSlot, bool bMuted) {
  if (uSlot < kMaxSlots) m_Slots[uSlot].bVoiceMuted = bMuted;
}

bool NetSetup::GetSlotVoiceMuted(uint32_t uSlot) const {
  return uSlot < kMaxSlots && m_Slots[uSlot].bVoiceMuted;
}

void NetSetup::MuteAllRemoteVoices() {
  for (const QebPlatform::Rival& rival : Platform::GetConfab().GetRivals())
    if (!rival.IsLocal()) VoiceChatState::SetRivalMuted(rival, true);
}

void NetSetup::RestoreLobbyVoiceMutes() const {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return;
  const uint32_t uUsed = m_uOccupiedSlots < kMaxSlots ? m_uOccupiedSlots : kMaxSlots;
  for (uint32_t i = 0; i < uUsed; ++i) {
    const QebPlatform::Rival rival = confab.FindRival(m_Slots[i].uCode);
    if (rival.IsValid()) VoiceChatState::SetRivalMuted(rival, m_Slots[i].bVoiceMuted);
  }
}

void NetSetup::Clear() {
  m_Players.clear();
  m_iRoundCount = 0;
}

void NetSetup::ClearPlayerNames() {
  for (Slot& slot : m_Slots) slot.bFlag = false;
}

void NetSetup::EndMatchSession() {
  ++m_uMatchEnds;
  if (IsLeaving()) m_State = kState_Idle;
}
