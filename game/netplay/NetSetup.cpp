#include "game/netplay/NetSetup.h"

#include "game/app/GameApp.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/Platform.h"
#include "game/netplay/VoiceChatState.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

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
                       "NetSetup: least form, the access checks run, a public lobby is hosted, an invited lobby is "
                       "joined and left, but no lobby is searched for") {}

NetSetup* NetSetup::Create() {
  QEB_ASSERT(GetInstance() == nullptr);
  if (GetInstance() == nullptr) NetSetupHeld() = new NetSetup;
  return GetInstance();
}

void NetSetup::Destroy() { NetSetupHeld() = nullptr; }

int32_t NetSetup::FindSlotByCode(uint64_t uCode) const {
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

void NetSetup::RequestGamerDetails(uint64_t uCode, bool bForLeaderboard, uint32_t uLeaderboardId) {
  ++m_uGamerDetailsRequests;
  m_uLastGamerDetailsCode = uCode;
  QebPrintf("NetSetup: the gamer details of %llu (%s %u) were asked for; no platform page shows them\n",
            static_cast<unsigned long long>(uCode), bForLeaderboard ? "leaderboard" : "team",
            static_cast<unsigned>(uLeaderboardId));
}

uint64_t NetSetup::GetSlotPlayerCode(uint32_t uSlot) const {
  return uSlot < kMaxSlots ? m_Slots[uSlot].uCode : 0;
}

uint32_t NetSetup::GetPlayerRank(uint64_t uCode) const {
  auto it = m_Ranks.find(uCode);
  return it == m_Ranks.end() ? 10 : it->second;
}

void NetSetup::SetCurrentOptionList(uint32_t uList) { m_uOptionList = uList < 2 ? uList : 0; }

std::map<uint32_t, NetSetup::Option>& NetSetup::TableOf(uint32_t uId) {
  return m_Options[uId >= kFirstPlayerOption ? 1 : m_uOptionList];
}

void NetSetup::SelectOption(uint32_t uId, uint32_t uEntry) {
  auto& table = TableOf(uId);
  auto it = table.find(uId);
  if (it == table.end() || uEntry >= it->second.entries.size()) return;
  it->second.nSelected = static_cast<int32_t>(uEntry);
  ++m_uOptionChanges;
}

const NetSetup::Option* NetSetup::FindOption(uint32_t uId) const {
  const auto& table = const_cast<NetSetup*>(this)->TableOf(uId);
  auto it = table.find(uId);
  return it == table.end() ? nullptr : &it->second;
}

int32_t NetSetup::GetSelectedOptionIndex(uint32_t uId) const {
  const Option* p = FindOption(uId);
  return p ? p->nSelected : -1;
}

uint64_t NetSetup::GetSelectedOptionValue(uint32_t uId) const {
  const Option* p = FindOption(uId);
  if (!p || p->nSelected < 0 || static_cast<size_t>(p->nSelected) >= p->entries.size()) return 0;
  return p->entries[static_cast<size_t>(p->nSelected)].Value;
}

XString NetSetup::GetOptionText(uint32_t uId, uint32_t uIndex) const {
  const Option* p = FindOption(uId);
  if (!p || uIndex >= p->entries.size()) return XString(" ");
  return p->entries[uIndex].Text;
}

void NetSetup::SetSelectedOptionValue(uint32_t uId, uint64_t uValue) {
  auto& table = TableOf(uId);
  auto it = table.find(uId);
  if (it == table.end()) return;
  Option& o = it->second;
  if (o.nSelected < 0 || static_cast<size_t>(o.nSelected) >= o.entries.size()) return;
  o.entries[static_cast<size_t>(o.nSelected)].Value = uValue;
}

NetSetup::WeaponInfo NetSetup::GetWeaponInfo(uint32_t uEquip) const {
  WeaponInfo info{0, 0, 1};
  const Option* p = FindOption(kOption_WeaponInfo);
  if (!p) return info;
  auto it = p->data.find(uEquip);
  if (it == p->data.end()) return info;
  const size_t len = it->second.size();
  QEB_ASSERT(len == sizeof(WeaponInfo));
  if (len != sizeof(WeaponInfo)) return info;
  info.Ammo = it->second[0];
  info.Delay = it->second[1];
  info.CanDrop = it->second[2];
  return info;
}

void NetSetup::SetWeaponInfo(uint32_t uEquip, const WeaponInfo& info) {
  auto& table = TableOf(kOption_WeaponInfo);
  auto it = table.find(kOption_WeaponInfo);
  if (it == table.end()) return;
  it->second.data[uEquip] = {info.Ammo, info.Delay, info.CanDrop};
}

uint32_t NetSetup::GetNumLobbyPlayers() const { return static_cast<uint32_t>(m_Players.size()); }

const NetSetup::LobbyPlayer* NetSetup::GetLobbyPlayer(uint32_t uIndex) const {
  return uIndex < m_Players.size() ? &m_Players[uIndex] : nullptr;
}

UserTeam NetSetup::GetLobbyOptionTeam(uint32_t uIndex) const {
  return uIndex < m_Players.size() ? m_Players[uIndex].team : UserTeam();
}

void NetSetup::SetSlot(uint32_t uSlot, uint64_t uCode, bool bFlag) {
  if (uSlot >= kMaxSlots) return;
  m_Slots[uSlot].uCode = uCode;
  m_Slots[uSlot].bFlag = bFlag;
}

void NetSetup::SetOption(uint32_t uList, uint32_t uId, const std::vector<OptionEntry>& entries,
                         int32_t nSelected) {
  if (uList >= 2) return;
  Option& o = m_Options[uList][uId];
  o.entries = entries;
  o.nSelected = nSelected;
}

void NetSetup::SetOptionData(uint32_t uList, uint32_t uId, uint32_t uKey, const std::vector<uint8_t>& bytes) {
  if (uList >= 2) return;
  m_Options[uList][uId].data[uKey] = bytes;
}

void NetSetup::AddLobbyPlayer(const LobbyPlayer& player) { m_Players.push_back(player); }

uint32_t NetSetup::GetOptionCount(uint32_t uId) const {
  const Option* p = FindOption(uId);
  return p ? static_cast<uint32_t>(p->entries.size()) : 0u;
}

uint64_t NetSetup::GetOptionValue(uint32_t uId, uint32_t uEntry) const {
  const Option* p = FindOption(uId);
  return p && uEntry < p->entries.size() ? p->entries[uEntry].Value : 0u;
}

namespace {

// The value of a map entry as an option entry's 64-bit value.
template <class T>
uint64_t AsOptionValue(T value) {
  return static_cast<uint64_t>(value);
}

// An option's entries from a value map, with the entry of the scheme's value
// selected (the one-byte maps compare the low byte).
template <class T>
void OptionFromMap(NetSetup& net, uint32_t uList, uint32_t uId, const ValueMap<T>* pMap, T value) {
  if (!pMap) return;
  std::vector<NetSetup::OptionEntry> entries;
  int32_t nSelected = -1;
  for (uint32_t i = 0; i < pMap->GetNumEntries(); ++i) {
    const T entry = pMap->GetValue(i);
    const char* pszText = pMap->GetEntryText(i);
    entries.push_back(NetSetup::OptionEntry{XString(pszText ? pszText : ""), AsOptionValue(entry)});
    if (nSelected < 0 && entry == value) nSelected = static_cast<int32_t>(i);
  }
  if (nSelected < 0) {
    QEB_ASSERT(false);
    nSelected = 0;
  }
  net.SetOption(uList, uId, entries, entries.empty() ? -1 : nSelected);
}

}  // namespace

void NetSetup::SetOptionsFromScheme(const Scheme& scheme) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    GameApp::Log(20, "NetSetup",
                 "least form, a scheme gives the lobby its name and mapped options; the per-weapon settings keep "
                 "their entries");
  }
  const uint32_t uList = m_uOptionList;
  SetOption(uList, kOption_Scheme, {OptionEntry{scheme.GetDisplayName(), 0}}, 0);
  using M = SchemeValueMapping;
  OptionFromMap(*this, uList, 10, M::GetMapping_TurnTime(), scheme.GetTurnTime());
  OptionFromMap(*this, uList, 11, M::GetMapping_RoundTimer(), scheme.GetRoundTimer());
  OptionFromMap(*this, uList, 12, M::GetMapping_NumberOfRounds(), scheme.GetNumberOfRounds());
  OptionFromMap(*this, uList, 13, M::GetMapping_RetreatTime(), scheme.GetRetreatTime());
  OptionFromMap(*this, uList, 14, M::GetMapping_HotseatTime(), scheme.GetHotseatTime());
  OptionFromMap(*this, uList, 15, M::GetMapping_RopeRetreatTime(), scheme.GetRopeRetreatTime());
  OptionFromMap(*this, uList, 16, M::GetMapping_ZarnHealth(), scheme.GetZarnHealth());
  OptionFromMap(*this, uList, 17, M::GetMapping_EnableZarnSelect(), scheme.GetEnableZarnSelect());
  OptionFromMap(*this, uList, 18, M::GetMapping_TeleportIn(), scheme.GetTeleportIn());
  OptionFromMap(*this, uList, 19, M::GetMapping_ArtilleryMode(), scheme.GetArtilleryMode());
  OptionFromMap(*this, uList, 20, M::GetMapping_FallDamage(), scheme.GetFallDamage());
  OptionFromMap(*this, uList, 21, M::GetMapping_GirderRestriction(), scheme.GetGirderRestriction());
  OptionFromMap(*this, uList, 22, M::GetMapping_JetpackFuel(), scheme.GetJetpackFuel());
  OptionFromMap(*this, uList, 23, M::GetMapping_RopeSwings(), scheme.GetRopeSwings());
  OptionFromMap(*this, uList, 24, M::GetMapping_IndestructibleLand(), scheme.GetIndestructibleLand());
  OptionFromMap(*this, uList, 25, M::GetMapping_Replays(), scheme.GetReplays());
  OptionFromMap(*this, uList, 26, M::GetMapping_NumberOfMines(), scheme.GetNumberOfMines());
  OptionFromMap(*this, uList, 27, M::GetMapping_DudMines(), scheme.GetDudMines());
  OptionFromMap(*this, uList, 28, M::GetMapping_MineFuseTime(), scheme.GetMineFuse());
  OptionFromMap(*this, uList, 29, M::GetMapping_NumberOfOilDrums(), scheme.GetNumberOfOilDrums());
  OptionFromMap(*this, uList, 30, M::GetMapping_NumberOfElectromagnets(), scheme.GetNumberOfElectromagnets());
  OptionFromMap(*this, uList, 31, M::GetMapping_NumberOfSentryGuns(), scheme.GetNumberOfSentryGuns());
  OptionFromMap(*this, uList, 32, M::GetMapping_NumberOfVehicles(), scheme.GetNumberOfVehicles());
  OptionFromMap(*this, uList, 33, M::GetMapping_NumberOfStaticGuns(), scheme.GetNumberOfStaticGuns());
  OptionFromMap(*this, uList, 34, M::GetMapping_NumberOfAntiTankMines(), scheme.GetNumberOfAntiTankMines());
  OptionFromMap(*this, uList, 35, M::GetMapping_WeaponPercentage(), scheme.GetWeaponPercentage());
  OptionFromMap(*this, uList, 36, M::GetMapping_UtilityPercentage(), scheme.GetUtilityPercentage());
  OptionFromMap(*this, uList, 37, M::GetMapping_HealthPercentage(), scheme.GetHealthPercentage());
  OptionFromMap(*this, uList, 38, M::GetMapping_HealthValue(), scheme.GetHealthValue());
  OptionFromMap(*this, uList, 39, M::GetMapping_CraftPercentage(), scheme.GetCraftPercentage());
  OptionFromMap(*this, uList, 40, M::GetMapping_CraftValue(), scheme.GetCraftValue());
  OptionFromMap(*this, uList, 41, M::GetMapping_VehiclePercentage(), scheme.GetVehiclePercentage());
  OptionFromMap(*this, uList, 42, M::GetMapping_CraftingEnabled(), scheme.GetCraftingEnabled());
  OptionFromMap(*this, uList, 43, M::GetMapping_StartingSpecialSauce(), scheme.GetStartingSpecialSauce());
  OptionFromMap(*this, uList, 44, M::GetMapping_StartingDonkeyPaste(), scheme.GetStartingDonkeyPaste());
  OptionFromMap(*this, uList, 45, M::GetMapping_StartingBananaBombSeeds(), scheme.GetStartingBananaBombSeeds());
  OptionFromMap(*this, uList, 46, M::GetMapping_StartingTearsOfAZarn(), scheme.GetStartingTearsOfAZarn());
  if (m_Options[uList].find(kOption_SchemeModified) == m_Options[uList].end())
    SetOption(uList, kOption_SchemeModified, {OptionEntry{"false", 0}, OptionEntry{"true", 1}}, 0);
  if (m_Options[uList].find(kOption_LandscapeChanged) == m_Options[uList].end())
    SetOption(uList, kOption_LandscapeChanged, {OptionEntry{XString(), 0}}, 0);
}

UserTeam NetSetup::GetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry) const {
  return uEntry == 0 ? GetLobbyOptionTeam(uIndex) : UserTeam();
}

void NetSetup::SetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry, const UserTeam* pTeam) {
  if (uIndex >= m_Players.size() || uEntry != 0) return;
  LobbyPlayer& player = m_Players[uIndex];
  player.team = pTeam ? *pTeam : UserTeam();
  Option& list = m_Options[1][player.uTeamOption];
  list.entries = {OptionEntry{player.team.GetTeamName(), 0}};
  list.nSelected = 0;
}

int32_t NetSetup::SeatLobbyPlayer(const char* pszName, bool bComputer) {
  if (m_Players.size() >= kMaxLobbyPlayers) return -1;
  const uint32_t uSlot = static_cast<uint32_t>(m_Players.size());
  LobbyPlayer player;
  player.bIsComputer = bComputer;
  player.bIsLocal = true;
  player.uSlot = uSlot;
  player.name = pszName ? pszName : "";
  if (player.name.IsEmpty()) player.name.Format(bComputer ? "CPU%u" : "Player%u", uSlot + 1);
  const auto numbered = [](uint32_t uFirst, uint32_t uLast) {
    std::vector<OptionEntry> entries;
    for (uint32_t v = uFirst; v <= uLast; ++v) {
      XString text;
      text.Format("%u", v);
      entries.push_back(OptionEntry{text, v});
    }
    return entries;
  };
  player.uAllianceOption = m_uNextPlayerOption++;
  player.uSkillOption = m_uNextPlayerOption++;
  player.uTeamSizeOption = m_uNextPlayerOption++;
  player.uTeamOption = m_uNextPlayerOption++;
  SetOption(1, player.uAllianceOption, numbered(1, kMaxLobbyPlayers), static_cast<int32_t>(uSlot));
  SetOption(1, player.uSkillOption, numbered(1, 5), 2);
  SetOption(1, player.uTeamSizeOption, numbered(1, 8), 3);
  SetOption(1, player.uTeamOption, {OptionEntry{XString(), 0}}, 0);
  m_Players.push_back(player);
  return static_cast<int32_t>(uSlot);
}

int32_t NetSetup::AddLocalLobbyPlayer(const char* pszName) { return SeatLobbyPlayer(pszName, false); }

int32_t NetSetup::AddComputerLobbyPlayer() { return SeatLobbyPlayer(nullptr, true); }

void NetSetup::RemoveLobbyPlayer(uint32_t uIndex) {
  if (uIndex >= m_Players.size()) return;
  const LobbyPlayer& gone = m_Players[uIndex];
  for (uint32_t uId : {gone.uAllianceOption, gone.uSkillOption, gone.uTeamSizeOption, gone.uTeamOption})
    m_Options[1].erase(uId);
  m_Players.erase(m_Players.begin() + static_cast<std::ptrdiff_t>(uIndex));
  for (uint32_t i = uIndex; i < m_Players.size(); ++i) m_Players[i].uSlot = i;
}

bool NetSetup::IsRivalReady(uint32_t uPlayer) const { return uPlayer < m_Players.size() && m_abReady[uPlayer]; }

uint32_t NetSetup::GetLocalLobbyPlayerIndex() const {
  const int32_t iSlot = FindSlotByCode(GetLocalGamerCode());
  return iSlot < 0 ? 0u : static_cast<uint32_t>(iSlot);
}

void NetSetup::ToggleLocalReady() {
  const uint32_t uPlayer = GetLocalLobbyPlayerIndex();
  if (uPlayer >= kMaxLobbyPlayers) return;
  m_abReady[uPlayer] = !m_abReady[uPlayer];
  MarkReadyChanged();
}

void NetSetup::SendInvites() {
  ++m_uInviteRequests;
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    GameApp::Log(20, "NetSetup", "least form, the platform has no friend invitation page: invitations are not sent");
  }
}

void NetSetup::ClearLobbyPlayerOptions() {
  std::map<uint32_t, Option>& table = m_Options[1];
  table.erase(table.lower_bound(kFirstPlayerOption), table.end());
}

namespace {
int32_t PlayerOption(const std::vector<NetSetup::LobbyPlayer>& players, uint32_t uIndex,
                     uint32_t NetSetup::LobbyPlayer::*pMember) {
  return uIndex < players.size() ? static_cast<int32_t>(players[uIndex].*pMember) : -1;
}
}  // namespace

int32_t NetSetup::GetLobbyPlayerOptionId(uint32_t uIndex) const {
  return PlayerOption(m_Players, uIndex, &LobbyPlayer::uAllianceOption);
}
int32_t NetSetup::GetLobbyPlayerAILevelOptionId(uint32_t uIndex) const {
  return PlayerOption(m_Players, uIndex, &LobbyPlayer::uSkillOption);
}
int32_t NetSetup::GetLobbyPlayerTeamSizeOptionId(uint32_t uIndex) const {
  return PlayerOption(m_Players, uIndex, &LobbyPlayer::uTeamSizeOption);
}
int32_t NetSetup::GetLobbyPlayerTeamOptionId(uint32_t uIndex) const {
  return PlayerOption(m_Players, uIndex, &LobbyPlayer::uTeamOption);
}

const XString& NetSetup::GetLobbyPlayerName(uint32_t uIndex) const {
  static const XString s_Empty;
  return uIndex < m_Players.size() ? m_Players[uIndex].name : s_Empty;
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
  TearDownSession();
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
  const QebPlatform::Confab confab = Platform::GetConfab();
  return confab.IsActive() && confab.GetRivals().size() > 1;
}

void NetSetup::AdvertiseAsHost() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (confab.IsActive() && confab.IsMaster()) Platform::SetFinderCanAdvertise(true);
}

bool NetSetup::AcceptMatchInvite(const QebPlatform::Match& match) {
  if (IsBusy()) return false;
  m_iOperation = kOperation_AcceptInvite;
  m_iErrorCode = 0;
  m_bCancelRequested = false;
  m_MatchInviteToJoin = match;
  for (Slot& slot : m_Slots) slot = Slot();
  m_uOccupiedSlots = 0;
  m_uLobbyKind = kLobbyType_Public;
  return true;
}

bool NetSetup::LeaveSession() {
  if (IsBusy()) return false;
  m_iOperation = kOperation_Leave;
  m_iErrorCode = 0;
  m_bCancelRequested = false;
  return true;
}

bool NetSetup::BeginOperation(Operation eOperation) {
  if (IsBusy()) return false;
  m_iOperation = eOperation;
  m_iErrorCode = 0;
  m_bCancelRequested = false;
  return true;
}

namespace {
// A request page of the platform's target sent through the game's portal;
// an empty gopher (answered as a failure) when there is no portal or the
// target does not know the page.
QebPlatform::Gopher SendPortalRequest(const char* pszForm) {
  QebPlatform::Portal portal = Platform::GetPortal();
  if (!portal.IsValid()) return QebPlatform::Gopher();
  QebPlatform::Docket docket = Platform::GetMatron().CreateDocket(pszForm);
  if (!docket.IsValid()) return QebPlatform::Gopher();
  return portal.Send(docket);
}
}  // namespace

bool NetSetup::StartAccessCheck(bool bLeaderboards) {
  if (!BeginOperation(kOperation_AccessCheck)) return false;
  m_iAccessRefusal = kResult_AccessRestricted;
  m_AccessGopher = SendPortalRequest(bLeaderboards ? "PortalLeaderboardsAccessReq" : "PortalOnlineMultiAccessReq");
  return true;
}

bool NetSetup::StartOnlineAccessCheck() {
  if (!BeginOperation(kOperation_AccessCheck)) return false;
  m_iAccessRefusal = kResult_OnlineRefused;
  m_AccessGopher = SendPortalRequest("PortalOnlineAccessReq");
  return true;
}

bool NetSetup::StepAccessCheck() {
  if (m_bCancelRequested) {
    m_iErrorCode = -1;
  } else if (m_AccessGopher.IsPending()) {
    return false;
  } else if (m_AccessGopher.GetResult() != QebPlatform::kResult_Success) {
    m_iErrorCode = m_iAccessRefusal;
    GameApp::Log(20, "NetSetup", "the platform refused the access check (error %d)", m_iErrorCode);
  }
  m_AccessGopher = QebPlatform::Gopher();
  return true;
}

bool NetSetup::HostPublicLobby() {
  if (!BeginOperation(kOperation_HostLobby)) return false;
  m_uLobbyKind = kLobbyType_Public;
  SetCurrentOptionList(2);
  m_uHostStepsLeft = static_cast<uint32_t>(kHostDeadlineSeconds * 60.0f);
  QebPlatform::Gamer gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  std::vector<QebPlatform::Gamer> gamers;
  if (gamer.IsValid()) {
    gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
    gamers.push_back(gamer);
  }
  QebPlatform::Docket request = Platform::GetMatron().CreateDocket("FinderAnnounceReq");
  if (request.IsValid() && Platform::GetPortal().IsValid()) {
    request.SetSint32("PubSlots", static_cast<int32_t>(kMaxLobbyPlayers));
    request.SetSint32("PriSlots", 0);
    request.SetString("Mode", "Public");
    Platform::StartFinder(gamers, request);
  } else {
    Platform::StopFinder();
    m_uHostStepsLeft = 0;  // nothing to wait for: it fails at its first step
  }
  return true;
}

bool NetSetup::StepHostLobby() {
  const QebPlatform::Finder finder = Platform::GetFinder();
  const QebPlatform::Result result = finder.GetResult();
  if (m_bCancelRequested) {
    m_iErrorCode = -1;
  } else if (result == QebPlatform::kResult_Running && !finder.GetMatches().empty()) {
    Platform::JoinMatch(finder.GetMatches().front());
    TakeMembersOfConfab();
    GameApp::Log(20, "NetSetup", "hosting the public lobby");
    return true;
  } else if ((result == QebPlatform::kResult_Pending || result == QebPlatform::kResult_Running) &&
             m_uHostStepsLeft > 0) {
    --m_uHostStepsLeft;
    return false;
  } else {
    m_iErrorCode = kResult_NetworkError;
    GameApp::Log(30, "NetSetup", "the public lobby cannot be hosted (error %d)", m_iErrorCode);
  }
  Platform::StopFinder();
  TearDownSession();
  return true;
}

void NetSetup::ResetLobbyList() { m_uFoundLobbies = 0; }

float NetSetup::LogicalUpdate(float fTime) {
  const float fNext = NetIdleService::LogicalUpdate(fTime);
  for (XChangeFlag& flag : m_SlotChanged) flag.Update();
  m_ReadyChanged.Update();
  m_LobbyOptionsChanged.Update();
  m_MatchListChanged.Update();
  m_LobbyPlayersChanged.Update();
  switch (m_iOperation) {
    case kOperation_AcceptInvite: {
      if (m_bCancelRequested) {
        m_iErrorCode = -1;
        TearDownSession();
        break;
      }
      Platform::JoinMatch(m_MatchInviteToJoin);
      if (Platform::GetConfab().GetResult() == QebPlatform::kResult_Running) {
        TakeMembersOfConfab();
        GameApp::Log(20, "NetSetup", "joined the invited lobby with %u players", m_uOccupiedSlots);
      } else {
        m_iErrorCode = -5;
        TearDownSession();
        GameApp::Log(30, "NetSetup", "the invited lobby cannot be joined (error %d)", m_iErrorCode);
      }
      break;
    }
    case kOperation_Leave:
      TearDownSession();
      break;
    case kOperation_AccessCheck:
      if (!StepAccessCheck()) return fNext;
      break;
    case kOperation_HostLobby:
      if (!StepHostLobby()) return fNext;
      break;
    default:
      return fNext;
  }
  m_iOperation = kOperation_None;
  m_MatchInviteToJoin = QebPlatform::Match();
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
  if (IsInGameState()) m_uState = 0;
}
