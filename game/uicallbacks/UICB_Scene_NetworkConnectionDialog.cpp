#include "game/uicallbacks/UICB_Scene_NetworkConnectionDialog.h"

#include "game/uicallbacks/UICB_SharedFlags.h"

UICB_NetworkConnectionDialogData gUICB_NetworkConnectionDialog_DATA;

namespace UICB_Scene_NetworkConnectionDialog {

void ResetData() {
  gUICB_NetworkConnectionDialog_DATA = UICB_NetworkConnectionDialogData{};
  gUICB_bConnectionCheckForLeaderboards = false;
  g_bOnlineResetDone = true;
}

}  // namespace UICB_Scene_NetworkConnectionDialog
