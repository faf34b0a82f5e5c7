#include "game/ai/AIPhantomZarn.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_AIPhantomZarnInfo = {"AIPhantomZarn", 0, sizeof(AIPhantomZarn), &CLSID_AIPhantomZarn,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AIPhantomZarn::c_class(&s_AIPhantomZarnInfo, &Zarn::c_class, &QebCreateTracked<AIPhantomZarn>,
                                    kCategoryEntity, nullptr);

void AIPhantomZarn::PostRestoreSnapshot() {
  Zarn::PostRestoreSnapshot();
  // The copy stands in its simulation's lists under the live creature's id
  // without being listed itself: it never takes itself out of them.
  SetFlag(kFlag_CollisionActive, false);
  m_Events = 0;
  m_PassVehicleIndex = -1;
}

uint32_t AIPhantomZarn::CrateEventBit(int32_t iCrateType) {
  switch (iCrateType) {
    case 1: return 0x2;
    case 2: return 0x4;
    case 3: return 0x1;
    case 4: return 0x800;
    case 5: return 0x4000;
    default: return 0;
  }
}
