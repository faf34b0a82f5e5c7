#include "game/uicallbacks/UICB_Scene_SearchFor1v1PlayersDialog.h"

UICB_Search1v1PlayersDialogData gUICB_Search1v1PlayersDialog_DATA;

namespace UICB_Scene_SearchFor1v1PlayersDialog {

void Reset() {
  gUICB_Search1v1PlayersDialog_DATA = UICB_Search1v1PlayersDialogData{};
  gUICB_Search1v1PlayersDialog_DATA.m_fResendTime = 0.0f;
}

}  // namespace UICB_Scene_SearchFor1v1PlayersDialog
