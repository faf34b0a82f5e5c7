#include "game/uicallbacks/UICB_Scene_VideoSettingsChanged.h"

UICB_VideoSettingsChangedData gUICB_VideoSettingsChanged_DATA;

namespace UICB_Scene_VideoSettingsChanged {

void Reset() { gUICB_VideoSettingsChanged_DATA = UICB_VideoSettingsChangedData{}; }

}  // namespace UICB_Scene_VideoSettingsChanged
