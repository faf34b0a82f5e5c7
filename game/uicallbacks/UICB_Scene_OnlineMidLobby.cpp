#include "game/uicallbacks/UICB_Scene_OnlineMidLobby.h"

#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"

UICB_OnlineMidLobbyData gUICB_OnlineMidLobby_DATA;

namespace UICB_Scene_OnlineMidLobby {

void Reset() {
  UICB_OnlineMidLobbyData& data = gUICB_OnlineMidLobby_DATA;
  if (cRM_Texture* pAsset = data.m_pUGCPreviewAsset) {
    pAsset->Unload();
    cRM_System::GetInstance()->DestroyResource(pAsset->GetID());
  }
  RLGRules rules = data.m_AppliedRules;
  data = UICB_OnlineMidLobbyData{};
  data.m_AppliedRules = rules;
  data.m_bForceOptionSync = false;
}

}  // namespace UICB_Scene_OnlineMidLobby
