#include "game/frontend/NUI_Cache.h"

#include "game/app/GameFlow.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NUI_CacheInfo = {
    "NUI_Cache", 0, sizeof(NUI_Cache), &CLSID_NUI_Cache, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NUI_Cache::c_class(&s_NUI_CacheInfo, &Service::c_class, &QebCreateTracked<NUI_Cache>,
                                 kCategoryService, nullptr);

namespace {
HRESULT MarkPeerMatchLost(const void*) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return E_FAIL;
  pCache->SetPeerMatchLost(true);
  return S_OK;
}

void Disconnect() {
  if (GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost) == &MarkPeerMatchLost)
    GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
}
}  // namespace

NUI_Cache::NUI_Cache() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance != nullptr) return;  // a second one never takes the first's place
  c_pTheInstance = this;
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, &MarkPeerMatchLost);
}

NUI_Cache::~NUI_Cache() {
  if (c_pTheInstance != this) return;
  Disconnect();
  c_pTheInstance = nullptr;
}

NUI_Cache* NUI_Cache::Create() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) s_pCreated = new NUI_Cache();
  return c_pTheInstance;
}

void NUI_Cache::Destroy() {
  if (c_pTheInstance != nullptr && c_pTheInstance != s_pCreated.Get()) {
    // The engine's cache: it stays alive until its task manager drops it,
    // but it is no longer the instance.
    Disconnect();
    c_pTheInstance = nullptr;
  }
  s_pCreated = nullptr;
}

void NUI_Cache::AddTeamWin(uint32_t uTeam) {
  if (!(uTeam < kMaxLobbyTeams)) {
    QebAssertFailed("NUI_Cache", __LINE__, "team < NETSETUP_MAX_LOBBY_PLAYERS");
    return;
  }
  ++m_aTeamWins[uTeam];
}

uint32_t NUI_Cache::GetTeamWins(uint32_t uTeam) const {
  return uTeam < kMaxLobbyTeams ? m_aTeamWins[uTeam] : 0;
}

void NUI_Cache::ClearTeamWins() {
  for (uint32_t& u : m_aTeamWins) u = 0;
}
