#include "game/uicallbacks/UICB_Scene_SearchForFree4AllPlayersDialog.h"

UICB_SearchFree4AllPlayersDialogData gUICB_SearchFree4AllPlayersDialog_DATA;

namespace UICB_Scene_SearchForFree4AllPlayersDialog {

void Reset() { gUICB_SearchFree4AllPlayersDialog_DATA = UICB_SearchFree4AllPlayersDialogData{}; }

}  // namespace UICB_Scene_SearchForFree4AllPlayersDialog
