#include "game/frontend/NUI_Cache.h"

#include "game/app/GameFlow.h"
#include "qeb/xbase/QebAssert.h"

namespace {
HRESULT MarkPeerMatchLost(const void*) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return E_FAIL;
  pCache->SetPeerMatchLost(true);
  return S_OK;
}
}  // namespace

NUI_Cache* NUI_Cache::Create() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) c_pTheInstance = new NUI_Cache();
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, &MarkPeerMatchLost);
  return c_pTheInstance;
}

void NUI_Cache::Destroy() {
  if (GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost) == &MarkPeerMatchLost)
    GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}
