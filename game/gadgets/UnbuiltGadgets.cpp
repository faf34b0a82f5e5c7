#include "game/gadgets/UnbuiltGadgets.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"

void UnbuiltGadget::ReportUnbuilt(BaseGadget* pGadget) {
  MatchFlowLog("gadget kind %s is not built yet", FlowData::ClassName(pGadget).c_str());
}

void UnbuiltGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  ReportUnbuilt(this);
  // The manager puts it away in the next update: nothing else is selected
  // in its place.
  m_Ld.m_Flags |= kFlag_DeselectRequested;
}

// Each kind's record: its class id and the record of its base in the class
// tree (the angled base is no kind of its own).
#define UNBUILT_GADGET_RECORD(Name, Parent, pClassId)                                                          \
  static const QebClassInfo s_##Name##Info = {#Name, 0, sizeof(Name), pClassId, &g_GameUnit, 0, 0, 0, nullptr, \
                                              nullptr};                                                        \
  XEntityClass Name::c_class(&s_##Name##Info, &Parent::c_class, &QebCreateTracked<Name>, kCategoryEntity, nullptr);
static const GUID CLSID_FirePunchGadget = {0xA632C3D0, 0x95F7, 0x4907, {0xAF, 0x33, 0x69, 0x0C, 0x9C, 0x97, 0x0B, 0x9F}};
UNBUILT_GADGET_RECORD(FirePunchGadget, PunchGadget, &CLSID_FirePunchGadget)
static const GUID CLSID_MechSlamGadget = {0xF25B0E9B, 0x0602, 0x426B, {0x91, 0x2D, 0xB1, 0x29, 0xF7, 0xCA, 0xC2, 0x5B}};
UNBUILT_GADGET_RECORD(MechSlamGadget, PunchGadget, &CLSID_MechSlamGadget)
#undef UNBUILT_GADGET_RECORD
