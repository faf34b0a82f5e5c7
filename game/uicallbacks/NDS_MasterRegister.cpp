#include "game/uicallbacks/NDS_MasterRegister.h"

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Report.h"
#include "game/uicallbacks/nds_system.h"

int NDSPRIMER_Placeholder(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

bool NDS_MasterRegister(cVI2_CBRegistry& reg) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print(
        "NDS_MasterRegister: least form, only the system dialogs' fields and the placeholder primer are "
        "registered; no other field serves game data");
  }
  reg.RegisterCallback(&NDSPRIMER_Placeholder, static_cast<int32_t>(XID(cNDS_System::kFieldType, 1).ToU32()),
                       0);
  NDSInterface_system::__RegisterInterface(reg);
  return true;
}
