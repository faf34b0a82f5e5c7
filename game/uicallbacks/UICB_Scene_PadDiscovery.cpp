#include "game/uicallbacks/UICB_Scene_PadDiscovery.h"

UICB_PadDiscoveryData gUICB_PadDiscovery_DATA;

namespace UICB_Scene_PadDiscovery {

void Reset() { gUICB_PadDiscovery_DATA = UICB_PadDiscoveryData{}; }

}  // namespace UICB_Scene_PadDiscovery
