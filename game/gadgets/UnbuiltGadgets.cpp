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
static const GUID CLSID_JetPackGadget = {0x03CF6F22, 0x34CC, 0x41E1, {0x91, 0xD5, 0x2D, 0x71, 0xF1, 0x1D, 0xFD, 0x17}};
UNBUILT_GADGET_RECORD(JetPackGadget, BaseGadget, &CLSID_JetPackGadget)
static const GUID CLSID_NinjaRopeGadget = {0x6494EADC, 0x5054, 0x4913, {0xAA, 0xD5, 0xD4, 0xFA, 0xA1, 0x51, 0xDA, 0x2A}};
UNBUILT_GADGET_RECORD(NinjaRopeGadget, BaseGadget, &CLSID_NinjaRopeGadget)
static const GUID CLSID_ParachuteGadget = {0x4BC2A6C9, 0xD207, 0x421A, {0xBD, 0x04, 0xDA, 0xC2, 0xE7, 0xBD, 0x7A, 0xC3}};
UNBUILT_GADGET_RECORD(ParachuteGadget, BaseGadget, &CLSID_ParachuteGadget)
static const GUID CLSID_FirePunchGadget = {0xA632C3D0, 0x95F7, 0x4907, {0xAF, 0x33, 0x69, 0x0C, 0x9C, 0x97, 0x0B, 0x9F}};
UNBUILT_GADGET_RECORD(FirePunchGadget, PunchGadget, &CLSID_FirePunchGadget)
static const GUID CLSID_BlowTorchGadget = {0xA3B56784, 0xDB62, 0x4353, {0x96, 0xF7, 0xB7, 0xE9, 0x8F, 0x15, 0x22, 0x3D}};
UNBUILT_GADGET_RECORD(BlowTorchGadget, PunchGadget, &CLSID_BlowTorchGadget)
static const GUID CLSID_MechSlamGadget = {0xF25B0E9B, 0x0602, 0x426B, {0x91, 0x2D, 0xB1, 0x29, 0xF7, 0xCA, 0xC2, 0x5B}};
UNBUILT_GADGET_RECORD(MechSlamGadget, PunchGadget, &CLSID_MechSlamGadget)
static const GUID CLSID_TeleportGadget = {0xBAE38ADC, 0x4629, 0x4974, {0xAB, 0x82, 0x09, 0xCD, 0xAF, 0x41, 0x41, 0x2C}};
UNBUILT_GADGET_RECORD(TeleportGadget, BaseGadget, &CLSID_TeleportGadget)
static const GUID CLSID_GirderGadget = {0xF1E7A73A, 0xF738, 0x4271, {0x91, 0x9E, 0x79, 0xC2, 0x53, 0x37, 0x26, 0x1A}};
UNBUILT_GADGET_RECORD(GirderGadget, BaseGadget, &CLSID_GirderGadget)
static const GUID CLSID_KamikazeGadget = {0xE930AB48, 0x3F35, 0x437E, {0xA3, 0x77, 0xBB, 0xE8, 0xE1, 0x20, 0xE7, 0xF2}};
UNBUILT_GADGET_RECORD(KamikazeGadget, PunchGadget, &CLSID_KamikazeGadget)
#undef UNBUILT_GADGET_RECORD
