#include "game/uicallbacks/UICB_Scene_OnlineLobby.h"

#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"

UICB_OnlineLobbyData gUICB_OnlineLobby_DATA;

namespace UICB_Scene_OnlineLobby {

void Reset() {
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  if (cRM_Texture* pAsset = data.m_pUGCPreviewAsset) {
    pAsset->Unload();
    cRM_System::GetInstance()->DestroyResource(pAsset->GetID());
  }
  RLGRules rules = data.m_AppliedRules;
  data = UICB_OnlineLobbyData{};
  data.m_AppliedRules = rules;
}

}  // namespace UICB_Scene_OnlineLobby
