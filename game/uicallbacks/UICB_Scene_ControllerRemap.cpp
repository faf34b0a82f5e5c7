#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"

UICB_ControllerRemapData gUICB_ControllerRemap_DATA;

namespace UICB_Scene_ControllerRemap {

// The scene names the controller again on every entry, so the name goes too.
void Reset() { gUICB_ControllerRemap_DATA = UICB_ControllerRemapData{}; }

}  // namespace UICB_Scene_ControllerRemap
