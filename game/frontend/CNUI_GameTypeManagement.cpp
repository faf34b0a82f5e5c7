/*
 * Maps front-end ids to live game objects through a table of plain resolver functions, two for
 * each id type. Initialise walks the table once and hands the functions to the id registry; from
 * then on Resolve and ResolveSecondary only forward an id to that registry, which calls back into
 * the functions here. The resolvers take nothing from the manager: each looks up its own service
 * singleton or portal at the time of the call and answers null when the service or the record is
 * absent.
 */
#include "game/frontend/CNUI_GameTypeManagement.h"

#include <algorithm>

#include "common/eventsystem/ES_System.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/Platform.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/xbase/QebAssert.h"

namespace {

uint16_t TypeOf(XID_TypeEntry eEntry) { return XID_Types.Get(eEntry); }

bool IsOfType(const XID* pID, XID_TypeEntry eEntry) {
  // Type 0 is refused first, so an untyped id cannot match even if the entry's own number came out
  // as 0.
  return pID != nullptr && pID->GetType() != 0 && pID->GetType() == TypeOf(eEntry);
}

// A creature: the match's creature of the id's index, else the object the
// event system keeps for the id.
void* ResolveZarn(const XID* pID) {
  // The type is checked here because this function also serves as the secondary resolver of its
  // row.
  if (!IsOfType(pID, XID_TypeEntry::GAME_ZARN) || pID->GetIndex() == 0) return nullptr;
  // The match's own creature wins; without a match manager, or when it has no creature of that
  // index, the lookup falls through to the entity manager.
  if (const ZarnMan* pZarns = ZarnMan::GetInstance())
    if (Zarn* pZarn = pZarns->GetZarnEntityOfIdIndex(pID->GetIndex())) return pZarn;
  return ES_System::GetInstance()->GetEntityManager().GetEntity(*pID);
}

// A mission: record index - 1 of the campaign resource group.
void* ResolveMission(const XID* pID) {
  if (pID == nullptr || pID->GetIndex() == 0) return nullptr;
  RGCampaign* pCampaign = RGCampaign::GetController();
  if (pCampaign == nullptr) return nullptr;
  // Index 0 was refused above, so the subtraction cannot wrap. Index 1 gives record 0, and with 10
  // records index 11 gives 10 and null.
  const uint32_t uRecord = pID->GetIndex() - 1u;
  // The pointer leads into the campaign's own list, so use it at once rather than keep it across
  // changes to that list.
  return uRecord < pCampaign->m_List.size() ? &pCampaign->m_List[uRecord].record : nullptr;
}

void* ResolveMissionSecondary(const XID* pID) {
  // Differs from the first resolver only in also refusing an id without a type.
  if (pID == nullptr || pID->GetType() == 0 || pID->GetIndex() == 0) return nullptr;
  return ResolveMission(pID);
}

// The portal's gamer at index - 1; an empty handle past the list.
QebPlatform::Gamer PortalGamer(const XID* pID) {
  if (pID == nullptr || pID->GetIndex() == 0) return QebPlatform::Gamer();
  // The list is a local copy that ends with this function, so the gamer is returned as a handle by
  // value and not as a pointer into it.
  const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  const uint32_t uGamer = pID->GetIndex() - 1u;
  return uGamer < gamers.size() ? gamers[uGamer] : QebPlatform::Gamer();
}

// A user: the portal's gamer object (which the portal keeps alive).
void* ResolveUser(const XID* pID) { return PortalGamer(pID).GetImpl(); }

// A news article: item index - 1 of the news service; null past the list.
void* ResolveNewsArticle(const XID* pID) {
  if (pID == nullptr || pID->GetIndex() == 0) return nullptr;
  const NewsMan* pNews = NewsMan::GetInstance();
  if (pNews == nullptr) return nullptr;
  // The const is cast away only because resolvers return a plain void pointer; the article belongs
  // to the news service.
  return const_cast<NewsMan::Article*>(pNews->GetArticle(pID->GetIndex() - 1u));
}

// A matchmaking player: the lobby service's record of players 1 to 6.
void* ResolveMatchmakingPlayer(const XID* pID) {
  // The upper bound is inclusive since indices count from 1: the last allowed index reaches the
  // last slot of Players.
  if (pID == nullptr || pID->GetIndex() == 0 || pID->GetIndex() > NetSetup::kMaxLobbyPlayers) return nullptr;
  NetSetup* pLobby = NetSetup::GetInstance();
  if (pLobby == nullptr) return nullptr;
  return &pLobby->EditLobbyState().Players[pID->GetIndex() - 1u];
}

// A player profile is reached only through an owner id (the second
// resolver): a profile id of its own is not supported.
void* ResolveUserProfile(const XID* pID) {
  // Only a real profile id is reported. Other ids get a quiet null, as does a profile id of index
  // 0.
  if (IsOfType(pID, XID_TypeEntry::GAME_USER_PROFILE) && pID->GetIndex() != 0)
    QEB_ASSERT(0 && "This is an illegal call --> Not Supported!!!");
  return nullptr;
}

// The player profile of an owner id: a leaderboard entry's player, a
// portal gamer or a lobby player's gamer code.
void* ResolveUserProfileSecondary(const XID* pID) {
  // Each branch below turns its kind of owner id into a gamer code or unique id, then asks
  // ProfileMan for the profile with it. An owner type without a branch ends in null.
  if (pID == nullptr || pID->GetIndex() == 0 || pID->GetType() == 0) return nullptr;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  if (pProfiles == nullptr) return nullptr;
  const uint16_t uType = pID->GetType();
  // Zero-based from here on; index 0 has already been turned away, so it cannot wrap to a huge
  // value.
  const uint32_t uIndex = pID->GetIndex() - 1u;
  // Goes through the first resolver so that a profile id is reported in the same way, and answers
  // null.
  if (uType == TypeOf(XID_TypeEntry::GAME_USER_PROFILE)) return ResolveUserProfile(pID);
  if (uType == TypeOf(XID_TypeEntry::GAME_LEADERBOARD_ENTRY)) {
    const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
    const NetLeaderboards::Entry* pEntry = pBoards != nullptr ? pBoards->GetEntry(uIndex) : nullptr;
    return pEntry != nullptr ? pProfiles->FindProfile(pEntry->uGamerCode) : nullptr;
  }
  if (uType == TypeOf(XID_TypeEntry::GAME_USER)) {
    const QebPlatform::Gamer gamer = PortalGamer(pID);
    return gamer.IsValid() ? pProfiles->FindProfile(gamer.GetUniqueId()) : nullptr;
  }
  if (uType == TypeOf(XID_TypeEntry::GAME_GAMER_ID)) {
    const NetSetup* pLobby = NetSetup::GetInstance();
    // The slot is checked before the lobby is asked. Code 0 stands for no player, so an absent
    // lobby, a slot out of range and an empty code all end in null without a profile search.
    const uint64_t uCode = pLobby != nullptr && uIndex < NetSetup::kMaxLobbyPlayers ? pLobby->GetLobbyPlayerCode(uIndex) : 0;
    return uCode != 0 ? pProfiles->FindProfile(uCode) : nullptr;
  }
  return nullptr;
}

// The fields of these types work from the id's index alone.
void* ResolveNothing(const XID*) { return nullptr; }

// One id type with the functions for its first and second lookup. Use ResolveNothing rather than a
// null pointer for a lookup that has no object.
struct ResolverRow {
  XID_TypeEntry eType;
  XID_Resolver pfnFirst;
  XID_Resolver pfnSecond;
};

// Rows hold the symbolic entries, and Initialise looks up their numeric types at run time. A new
// id type needs a row here to be registered by this manager.
constexpr ResolverRow kResolvers[] = {
    {XID_TypeEntry::GAME_ZARN, &ResolveZarn, &ResolveZarn},
    {XID_TypeEntry::GAME_MISSION, &ResolveMission, &ResolveMissionSecondary},
    {XID_TypeEntry::GAME_USER, &ResolveUser, &ResolveNothing},
    {XID_TypeEntry::GAME_SCHEME, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_SETTINGS, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_SETTINGS_AUDIO, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_TEAM, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_TURN_LOGIC, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_COMMENTARY, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_EQUIP, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_CHAT, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_CHANNEL, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_LOBBY, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_USER_ZARN, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_USER_TEAM, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_GAMER_ID, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_LEADERBOARD, &ResolveNothing, &ResolveNothing},
    {XID_TypeEntry::GAME_USER_PROFILE, &ResolveUserProfile, &ResolveUserProfileSecondary},
    {XID_TypeEntry::GAME_NEWS_ARTICLE, &ResolveNewsArticle, &ResolveNothing},
    {XID_TypeEntry::GAME_MATCHMAKING_PLAYER, &ResolveMatchmakingPlayer, &ResolveNothing},
};

}  // namespace

// A manager that fails to initialise is deleted and the pointer cleared, so the next call tries
// again instead of handing out a half-made one.
CNUI_GameTypeManagement* CNUI_GameTypeManagement::GetInstance() {
  if (!c_pTheInstance) {
    c_pTheInstance = new CNUI_GameTypeManagement;
    QEB_ASSERT(c_pTheInstance);
    if (!c_pTheInstance->Initialise()) {
      QEB_ASSERT(0 && "NUI_GameTypeManager --> Cannot Initialise the Game New UI Type Management System");
      delete c_pTheInstance;
      c_pTheInstance = nullptr;
    }
  }
  return c_pTheInstance;
}

// The registry keeps the function pointers after this. They stay callable because they are free
// functions that never touch the manager. A later GetInstance makes a new manager and registers
// the table again.
void CNUI_GameTypeManagement::Destroy() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

bool CNUI_GameTypeManagement::Initialise() {
  // Without this early return a second call would append every type to m_RegisteredTypes again.
  if (m_bInitialised) return true;
  XID_TypeIDSystem* pIDSystem = XID_TypeIDSystem::GetInstance();
  QEB_ASSERT(pIDSystem);
  // Leaves before anything is registered and with m_bInitialised still false, so the call can be
  // repeated later.
  if (!pIDSystem) return false;
  for (const ResolverRow& row : kResolvers) {
    const uint16_t uType = TypeOf(row.eType);
    pIDSystem->SetResolver(uType, row.pfnFirst);
    pIDSystem->SetSecondaryResolver(uType, row.pfnSecond);
    m_RegisteredTypes.push_back(uType);
  }
  m_bInitialised = true;
  return true;
}

// Answers from this manager's own list, so a type registered elsewhere is not found.
bool CNUI_GameTypeManagement::HasResolvers(uint16_t uType) const {
  return std::find(m_RegisteredTypes.begin(), m_RegisteredTypes.end(), uType) != m_RegisteredTypes.end();
}

// Type 0 is answered with null without asking the registry, and so is any id while no registry
// exists.
void* CNUI_GameTypeManagement::Resolve(XID id) const {
  const XID_TypeIDSystem* pIDSystem = XID_TypeIDSystem::PeekInstance();
  return pIDSystem != nullptr && id.GetType() != 0 ? pIDSystem->Resolve(id) : nullptr;
}

void* CNUI_GameTypeManagement::ResolveSecondary(XID id) const {
  const XID_TypeIDSystem* pIDSystem = XID_TypeIDSystem::PeekInstance();
  return pIDSystem != nullptr && id.GetType() != 0 ? pIDSystem->ResolveSecondary(id) : nullptr;
}
