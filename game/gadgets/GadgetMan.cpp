/*
 * Owns one gadget per kind and the helpers they share, and runs whichever gadget the selected
 * equipment needs. RequestEquip turns an equipment into a kind, sets that gadget up from the
 * equipment data and selects it; UpdateGadget then drives it and acts on its wish to hand over, be
 * put away or be equipped again. The current kind and equipment live in the snapshot block m_Ld,
 * next to the last requested equipment, which outlives a deselect. The real match uses the main
 * instance with simulation id -1, and an AI simulation has a manager of its own that skips the
 * match rules. Queries by equipment read the gadget's present settings, so that equipment must
 * have been set up first.
 */
#include "game/gadgets/GadgetMan.h"

#include <cmath>
#include <cstring>

#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_GadgetMan = {
    0x52BC6088, 0x28F0, 0x4549, {0xA5, 0x3B, 0xDE, 0x4F, 0x9F, 0x0A, 0xF1, 0x8B}};

static const QebClassInfo s_GadgetManInfo = {
    "GadgetMan", 0, sizeof(GadgetMan), &CLSID_GadgetMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GadgetMan::c_class(&s_GadgetManInfo, &BaseManager::c_class, &QebCreateTracked<GadgetMan>,
                                kCategoryEntity, nullptr);

// The order in which Initialize makes and links the gadgets: kinds 3 and 4 come before 1 and 2. It
// changes the order of the children only, since each gadget is still stored in m_Gadgets under its
// own kind.
const int32_t GadgetMan::kCreationOrder[kGadget_Max] = {0,  3,  4,  1,  2,  5,  6,  7,  8,  9,  10, 11, 12,
                                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

namespace GadgetManLocal {
// Indexed by kind, so the rows must keep the order of the kind numbers and of the names in
// GetKindName. Kinds 21 and 22 repeat the class ids of 7 and 5: the same class is made twice, as
// separate objects with their own state.
constexpr GUID kKindClassIDs[GadgetMan::kGadget_Max] = {
    {0x6CB02905, 0x8548, 0x479F, {0x8C, 0xBD, 0x38, 0x0A, 0xBB, 0xFE, 0xAF, 0xC8}},  // NullGadget
    {0x2BF3D359, 0x9B93, 0x4E93, {0xA8, 0xFE, 0x7E, 0x9B, 0xCD, 0xA0, 0x19, 0x50}},  // ProjectileGadget
    {0xC57F1EF7, 0xA941, 0x4686, {0xB2, 0x80, 0xF0, 0x19, 0xA9, 0x1A, 0x08, 0xAF}},  // TossGadget
    {0xAF4170FF, 0x3E3A, 0x42B9, {0xAC, 0x42, 0x0B, 0xE1, 0xCA, 0x4C, 0xB0, 0x89}},  // BombDropGadget
    {0x19970EC5, 0x5B79, 0x453D, {0x8A, 0x31, 0xEE, 0x8E, 0x93, 0x0B, 0x4B, 0xB7}},  // HomingGadget
    {0x03CF6F22, 0x34CC, 0x41E1, {0x91, 0xD5, 0x2D, 0x71, 0xF1, 0x1D, 0xFD, 0x17}},  // JetPackGadget
    {0x6494EADC, 0x5054, 0x4913, {0xAA, 0xD5, 0xD4, 0xFA, 0xA1, 0x51, 0xDA, 0x2A}},  // NinjaRopeGadget
    {0x4BC2A6C9, 0xD207, 0x421A, {0xBD, 0x04, 0xDA, 0xC2, 0xE7, 0xBD, 0x7A, 0xC3}},  // ParachuteGadget
    {0xFDB85462, 0x6411, 0x43BA, {0xA9, 0xAD, 0xD7, 0xC3, 0xD5, 0x28, 0x27, 0xF9}},  // PunchGadget
    {0xA632C3D0, 0x95F7, 0x4907, {0xAF, 0x33, 0x69, 0x0C, 0x9C, 0x97, 0x0B, 0x9F}},  // FirePunchGadget
    {0xA3B56784, 0xDB62, 0x4353, {0x96, 0xF7, 0xB7, 0xE9, 0x8F, 0x15, 0x22, 0x3D}},  // BlowTorchGadget
    {0xBDDB73AB, 0xC66D, 0x40D7, {0xAF, 0x14, 0x68, 0xCA, 0x02, 0xCF, 0xC0, 0x17}},  // DirectFireGadget
    {0xA2951F7B, 0x423C, 0x4975, {0xBD, 0xE0, 0xBF, 0xA4, 0xAD, 0x08, 0xB3, 0xB3}},  // TimedDirectFireGadget
    {0x2BC3EA5B, 0xEAE5, 0x43D7, {0xA0, 0x19, 0x59, 0x9E, 0x2F, 0x4E, 0x5B, 0xC3}},  // SkipGoGadget
    {0x50B55450, 0x0E1E, 0x420E, {0xAE, 0x98, 0x4D, 0x4A, 0x55, 0xD8, 0x48, 0x96}},  // ZarnSelectGadget
    {0xF25B0E9B, 0x0602, 0x426B, {0x91, 0x2D, 0xB1, 0x29, 0xF7, 0xCA, 0xC2, 0x5B}},  // MechSlamGadget
    {0xBAE38ADC, 0x4629, 0x4974, {0xAB, 0x82, 0x09, 0xCD, 0xAF, 0x41, 0x41, 0x2C}},  // TeleportGadget
    {0xC5C89A3E, 0x504C, 0x4A0E, {0xBA, 0xA4, 0x84, 0xDF, 0x02, 0x2D, 0x15, 0xC6}},  // RandomStrikeGadget
    {0x1DE47FC8, 0x2B3F, 0x49DF, {0xAB, 0xF0, 0x12, 0x3D, 0x7D, 0x86, 0xF1, 0x70}},  // MagnetTossGadget
    {0xF1E7A73A, 0xF738, 0x4271, {0x91, 0x9E, 0x79, 0xC2, 0x53, 0x37, 0x26, 0x1A}},  // GirderGadget
    {0x472EE962, 0x2B12, 0x4315, {0xA7, 0x99, 0x79, 0xB9, 0x36, 0xF9, 0xC4, 0xCD}},  // LaserStrikeGadget
    {0x4BC2A6C9,
     0xD207,
     0x421A,
     {0xBD, 0x04, 0xDA, 0xC2, 0xE7, 0xBD, 0x7A, 0xC3}},  // ParachuteGadget (balloon)
    {0x03CF6F22,
     0x34CC,
     0x41E1,
     {0x91, 0xD5, 0x2D, 0x71, 0xF1, 0x1D, 0xFD, 0x17}},  // JetPackGadget (drop tank)
    {0xE930AB48, 0x3F35, 0x437E, {0xA3, 0x77, 0xBB, 0xE8, 0xE1, 0x20, 0xE7, 0xF2}},  // KamikazeGadget
    {0xFD16A766, 0x76D6, 0x436F, {0x99, 0xA4, 0x72, 0xB5, 0xEE, 0xF5, 0x6C, 0x2C}},  // MultiTossGadget
    {0x64496242, 0xF117, 0x40DB, {0xAE, 0xC4, 0xE8, 0xE5, 0xD9, 0xFD, 0xA4, 0xE5}},  // BulletStrikeGadget
};
constexpr GUID CLSID_TargetHelperClass = {
    0x0E33FA97, 0xD1EB, 0x4F63, {0xBF, 0x0B, 0x45, 0xF7, 0x86, 0x6D, 0x0D, 0x9D}};
constexpr GUID CLSID_FuseTimeHelperClass = {
    0xBB4CEDB0, 0xE087, 0x4454, {0xA5, 0xB3, 0x88, 0x8F, 0x5D, 0xC8, 0xF0, 0x29}};
constexpr GUID CLSID_AimAngleHelperClass = {
    0x85C54702, 0x6F64, 0x4A0F, {0x95, 0x25, 0x8F, 0x4A, 0x63, 0xF2, 0x12, 0x82}};
constexpr GUID CLSID_ZarnSelectHelperClass = {
    0x0AF06BDF, 0x312E, 0x4DDD, {0xA4, 0x37, 0x11, 0x61, 0x7B, 0x3E, 0x1F, 0x64}};
// Makes a helper by class id, stamps a simulation's id on it, initialises it
// and links it under the manager, which holds it; none when the class id
// makes something else.
template <class T>
T* CreateHelper(GadgetMan* pManager, const GUID& clsid, const char* pszName, int32_t iSimID) {
  // The local pointer holds the new object until LinkChild hands it to the manager. The raw
  // pointer returned afterwards is good only while the manager keeps that child.
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(clsid, pszName);
  if (!pObject || !pObject->GetClass()->IsKindOf(&T::c_class)) return nullptr;
  T* pHelper = static_cast<T*>(pObject.Get());
  // The id goes on before Initialize, so that a simulation's helper already knows its world while
  // it initialises.
  if (iSimID != -1) pHelper->SetSimulationID(iSimID);
  pHelper->Initialize();
  TaskMan::LinkChild(pManager, pHelper);
  return pHelper;
}
// The payload kinds whose payloads no gadget waits for.
constexpr uint32_t kPayload_None = 0;
constexpr uint32_t kPayload_NoWait = 82;
}  // namespace GadgetManLocal

const char* GadgetMan::GetKindName(int32_t iKind) {
  static const char* const kNames[kGadget_Max] = {
      "no gadget",    "launcher",     "toss",          "bomb drop",          "homing",
      "jet pack",     "ninja rope",   "parachute",     "punch",              "fire punch",
      "blow torch",   "direct fire",  "timed direct fire", "skip go",        "creature select",
      "mech slam",    "teleport",     "random strike", "magnet toss",        "girder",
      "laser strike", "balloon",      "jet pack drop tank", "kamikaze",      "multi-toss",
      "bullet strike"};
  return iKind >= 0 && iKind < kGadget_Max ? kNames[iKind] : "unknown";
}

const GUID& GadgetMan::GetKindClassID(int32_t iKind) {
  // A kind out of range falls back to row 0, the null gadget, so the returned reference is valid
  // for any argument.
  return GadgetManLocal::kKindClassIDs[iKind >= 0 && iKind < kGadget_Max ? iKind : 0];
}

namespace GadgetManLocal {

// Activities of gadgets and their helpers name them by kind; the main
// manager finds them.
Trackable* FindActivityGadget(uint32_t uKind) {
  // Looks only in the main instance, so an activity is never resolved to a simulation's gadget.
  // GetGadget checks the range, which makes an unknown kind answer null.
  const GadgetMan* pMan = GadgetMan::GetInstance();
  return pMan != nullptr ? pMan->GetGadget(static_cast<int32_t>(uKind)) : nullptr;
}

Trackable* FindActivityHelper(uint32_t uHelper) {
  const GadgetMan* pMan = GadgetMan::GetInstance();
  // Without a main manager the search still goes on to the helpers that other owners registered,
  // because those do not depend on it.
  if (pMan == nullptr) return TargetHelper::FindByActivityHelperId(uHelper);
  if (uHelper == ActivityOwner::kHelper_Target) return pMan->GetTargetHelper();
  if (uHelper == ActivityOwner::kHelper_ZarnSelect) return pMan->GetZarnSelectHelper();
  // Helpers of other owners (the creature placer's cursor).
  return TargetHelper::FindByActivityHelperId(uHelper);
}

}  // namespace GadgetManLocal

GadgetMan::GadgetMan() {
  // Simulation managers run this too and register the same two functions again. That changes
  // nothing, since both functions look up the main instance when called and do not remember which
  // manager registered them.
  ActivityMan::SetOwnerResolver(kActivitySource_Gadget, &GadgetManLocal::FindActivityGadget);
  ActivityMan::SetOwnerResolver(kActivitySource_Helper, &GadgetManLocal::FindActivityHelper);
  m_Ld.m_GadgetID = kGadget_Null;
  m_Ld.m_EquipID = kEquipNothing;
  m_Ld.m_RequestedEquip = kEquipNothing;
  m_Ld.m_AllowSelect = 0;
  // The padding is set because the block is copied and checksummed as raw bytes: leftover values
  // here would make two equal states give different checksum texts.
  m_Ld.m_Pad[0] = m_Ld.m_Pad[1] = m_Ld.m_Pad[2] = 0;
}

GadgetMan::~GadgetMan() {
  // Only the main instance clears the pointer, so destroying a simulation's manager leaves the
  // real match's one in place.
  if (c_pMainInstance == this) c_pMainInstance = nullptr;
}

void GadgetMan::SetMainInstance(GadgetMan* pManager) {
  // The slot must be empty: a previous main manager has to be removed or destroyed before a new
  // one is set.
  if (c_pMainInstance != nullptr) QebAssertFailed("GadgetMan", __LINE__, "c_pMainInstance == 0");
  if (pManager == nullptr) QebAssertFailed("GadgetMan", __LINE__, "pManager != 0");
  c_pMainInstance = pManager;
}

void GadgetMan::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  BaseManager::Initialize();
  // The flag pairs one Load with one Unload in OnRemoved, however often Initialize runs. The data
  // has to be loaded before ScanMeleeExtent reads it at the end.
  if (!m_bEquipDataHeld) {
    EquipData::Load();
    m_bEquipDataHeld = true;
  }
  // Gadgets and helpers are made once per manager and reused for the whole
  // round; only the real match has a creature selection.
  if (m_Gadgets[kGadget_Null] == nullptr) {
    // The null gadget stands for the whole set here: once it exists nothing is made again. The
    // helpers come first because each gadget is given pointers to them below.
    if (m_pTargetHelper == nullptr)
      m_pTargetHelper = GadgetManLocal::CreateHelper<TargetHelper>(
          this, GadgetManLocal::CLSID_TargetHelperClass, "TargetHelper", m_SimulationID);
    if (m_pFuseTimeHelper == nullptr)
      m_pFuseTimeHelper = GadgetManLocal::CreateHelper<FuseTimeHelper>(
          this, GadgetManLocal::CLSID_FuseTimeHelperClass, "FuseTimeHelper", m_SimulationID);
    if (m_pAimAngleHelper == nullptr)
      m_pAimAngleHelper = GadgetManLocal::CreateHelper<AimAngleHelper>(
          this, GadgetManLocal::CLSID_AimAngleHelperClass, "AimAngleHelper", m_SimulationID);
    if (m_SimulationID == -1) {
      QebPtr<TaskObject> pObject =
          FlowCreateTaskObject(GadgetManLocal::CLSID_ZarnSelectHelperClass, "ZarnSelectHelper");
      if (pObject && pObject->GetClass()->IsKindOf(&ZarnSelectHelper::c_class)) {
        m_pZarnSelectHelper = static_cast<ZarnSelectHelper*>(pObject.Get());
        m_pZarnSelectHelper->Initialize();
        TaskMan::LinkChild(this, m_pZarnSelectHelper);
      }
    }
    for (int32_t iKind : kCreationOrder) {
      QebPtr<TaskObject> pObject = FlowCreateTaskObject(GetKindClassID(iKind), "Gadget");
      // A kind that cannot be made leaves its slot null and the others go on; the loop over the
      // table below reports it.
      if (!pObject || !pObject->GetClass()->IsKindOf(&BaseGadget::c_class)) continue;
      BaseGadget* pGadget = static_cast<BaseGadget*>(pObject.Get());
      // Simulation id, helpers and link key are all in place before Initialize, and the gadget is
      // suspended before it is linked, so it enters the tree idle.
      if (m_SimulationID != -1) pGadget->SetSimulationID(m_SimulationID);
      pGadget->SetHelpers(m_pTargetHelper, m_pFuseTimeHelper, m_pAimAngleHelper);
      pGadget->Suspend();
      if (m_SimulationID == -1) pGadget->SetZarnSelectHelper(m_pZarnSelectHelper);
      // The kind serves as the key, which keeps apart the two kinds that share a class with
      // another one.
      pGadget->SetInputLinkKey(iKind);
      pGadget->Initialize();
      TaskMan::LinkChild(this, pGadget);
      m_Gadgets[iKind] = pGadget;
    }
    TaskMan::SetTreeChanged();
  }
  // A second loop, because a gadget can reach the others through the table and creation has to be
  // finished first. It also runs when the gadgets were kept from an earlier Initialize.
  for (int32_t i = 0; i < kGadget_Max; ++i) {
    if (m_Gadgets[i] == nullptr) {
      QebAssertFailed("GadgetMan", __LINE__, "m_Gadgets[i] && \"Gadget not created\"");
      continue;
    }
    m_Gadgets[i]->SetGadgetTable(m_Gadgets);
  }
  m_Ld.m_GadgetID = kGadget_Null;
  m_Ld.m_EquipID = kEquipNothing;
  m_Ld.m_RequestedEquip = kEquipNothing;
  // Selection stays marked as not allowed until OnTurnStart or OnRoundStart raises the flag.
  m_Ld.m_AllowSelect = 0;
  // Comes last because it needs both the equipment data and the finished gadget table.
  ScanMeleeExtent();
}

// The largest reach of any melee equipment: |offset| + size on either axis.
void GadgetMan::ScanMeleeExtent() {
  // Starts from zero each time, so changed data can also shrink the extent. An equipment counts
  // when the gadget of its kind is a PunchGadget or derives from it. With offset (-10, 5) and size
  // (20, 8) the reaches are 10 + 20 = 30 and 5 + 8 = 13, so the extent becomes at least 30.
  m_fMaxTargetExtent = 0.0f;
  for (int32_t iEquip = 0; iEquip < EquipEnum::kEquip_Max; ++iEquip) {
    const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
    if (pDatum == nullptr) {
      QebAssertFailed("GadgetMan", __LINE__, "pEquipDatum != nullptr");
      continue;
    }
    const int32_t iKind = static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip));
    BaseGadget* pGadget = GetGadget(iKind);
    if (pGadget == nullptr || !pGadget->GetClass()->IsKindOf(&PunchGadget::c_class)) continue;
    XVector2f offset{0.0f, 0.0f}, size{0.0f, 0.0f};
    // A melee equipment whose data gives no target box has no reach.
    if (FAILED(QebScript::ToVector(pDatum, "?Gadget.TargetOffset", offset)) ||
        FAILED(QebScript::ToVector(pDatum, "?Gadget.TargetSize", size)))
      continue;
    for (const float f : {std::fabs(offset.x) + size.x, std::fabs(offset.y) + size.y})
      if (std::isfinite(f) && f > m_fMaxTargetExtent) m_fMaxTargetExtent = f;
  }
}

void GadgetMan::OnRemoved() {
  // The main pointer is dropped here already, not only in the destructor, since references may
  // keep the object alive after its removal from the tree.
  if (c_pMainInstance == this) c_pMainInstance = nullptr;
  if (m_bEquipDataHeld) {
    EquipData::Unload();
    m_bEquipDataHeld = false;
  }
  BaseManager::OnRemoved();
}

float GadgetMan::LogicUpdate(float fLogicalTime) {
  // The main task walk visits the main instance's gadgets itself; inside a
  // simulation the manager runs its current gadget.
  if (m_SimulationID != -1) {
    // Stored before the gadget runs, because UpdateGadget later stamps this time on the parameters
    // in place of the match's clock.
    m_fSimulationTime = fLogicalTime;
    if (BaseGadget* pGadget = GetCurrentGadget()) pGadget->LogicUpdate(fLogicalTime);
  }
  BaseManager::LogicUpdate(fLogicalTime);
  return 0.0f;
}

BaseGadget* GadgetMan::GetGadget(int32_t iKind) const {
  return (iKind >= 0 && iKind < kGadget_Max) ? m_Gadgets[iKind] : nullptr;
}

BaseGadget* GadgetMan::GetCurrentGadget() const {
  // The null kind counts as no gadget, so callers test one pointer instead of also comparing
  // kinds. GetGadget(kGadget_Null) still returns the null object itself.
  return m_Ld.m_GadgetID != kGadget_Null ? GetGadget(m_Ld.m_GadgetID) : nullptr;
}

BaseGadget* GadgetMan::GetDeployedGadget() const {
  BaseGadget* pGadget = GetCurrentGadget();
  return (pGadget != nullptr && pGadget->HasDeployed()) ? pGadget : nullptr;
}

int32_t GadgetMan::GetDeployedGadgetType() const {
  // Answers 0, the null kind's number, both when nothing is selected and when the selected gadget
  // has not deployed yet.
  return GetDeployedGadget() != nullptr ? m_Ld.m_GadgetID : 0;
}

uint32_t GadgetMan::GetShotsRemaining() const {
  BaseGadget* pGadget = GetCurrentGadget();
  return pGadget != nullptr ? pGadget->GetShotsRemaining() : 0;
}

bool GadgetMan::IsCurrentGadgetInUse() const {
  BaseGadget* pGadget = GetCurrentGadget();
  return pGadget != nullptr && pGadget->IsInUse();
}

std::string GadgetMan::GetCurrentStatusText() const {
  BaseGadget* pGadget = GetCurrentGadget();
  return pGadget != nullptr ? pGadget->GetStatusText() : std::string();
}

bool GadgetMan::CanChainTo(int32_t iEquip) const {
  const BaseGadget* pGadget = GetCurrentGadget();
  return pGadget != nullptr && pGadget->CanChainTo(iEquip);
}

bool GadgetMan::AreCurrentPayloadsDone() const {
  // Goes by the requested equipment, not the current one: putting a gadget away clears m_EquipID
  // but leaves m_RequestedEquip, so a payload still in flight is waited for after its launcher is
  // gone. OnTurnEnd and OnRoundStart end that wait by clearing the request.
  if (m_Ld.m_RequestedEquip == kEquipNothing) return true;
  const uint32_t uPayload = EquipEnum::GetPayloadID(m_Ld.m_RequestedEquip);
  if (uPayload == GadgetManLocal::kPayload_None || uPayload == GadgetManLocal::kPayload_NoWait) return true;
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  // Without a payload manager there is nothing to wait for, so the answer is true and a new
  // selection is not held up.
  return pPayloads == nullptr || pPayloads->IsKindSettled(static_cast<int32_t>(uPayload));
}

// ---- driving the current gadget ----

void GadgetMan::DeselectCurrent(GadgetParams* pParams) {
  const auto watch = WatchLogical(m_Ld);
  // Uses GetGadget instead of GetCurrentGadget, so the null gadget is an accepted target too. Kind
  // and equipment stay as they were: each caller has to clear or replace them afterwards, or the
  // deselected gadget remains current.
  BaseGadget* pGadget = GetGadget(m_Ld.m_GadgetID);
  if (pGadget == nullptr) {
    QebAssertFailed("GadgetMan", __LINE__, "m_Gadgets[GadgetID] != nullptr");
    return;
  }
  pGadget->Deselect(pParams);
}

void GadgetMan::DeselectGadget() {
  const auto watch = WatchLogical(m_Ld);
  // Returning early makes repeated calls harmless, which the round and turn handlers rely on when
  // nothing is selected. The requested equipment is kept for AreCurrentPayloadsDone.
  if (m_Ld.m_GadgetID == kGadget_Null) return;
  DeselectCurrent(nullptr);
  m_Ld.m_GadgetID = kGadget_Null;
  m_Ld.m_EquipID = kEquipNothing;
}

void GadgetMan::CancelCurrentGadget() {
  // The helpers are cancelled first, while the gadget can still be found as the current one; after
  // DeselectGadget the lookup would give null.
  if (BaseGadget* pGadget = GetCurrentGadget()) pGadget->CancelHelpers();
  DeselectGadget();
}

void GadgetMan::OnTurnStart() {
  const auto watch = WatchLogical(m_Ld);
  // Opens selection for the turn; the first RequestEquip that passes its checks and is not taken
  // over by chaining closes it again.
  m_Ld.m_AllowSelect = 1;
  if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->NotifyTurnStart();
}

void GadgetMan::OnRoundEnd() {
  if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->NotifyRoundEnd();
  DeselectGadget();
}

void GadgetMan::OnTurnEnd() {
  const auto watch = WatchLogical(m_Ld);
  DeselectGadget();
  // With the request cleared, AreCurrentPayloadsDone answers true from here until something is
  // requested again.
  m_Ld.m_RequestedEquip = kEquipNothing;
}

void GadgetMan::OnRoundStart() {
  const auto watch = WatchLogical(m_Ld);
  if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->NotifyRoundStart();
  // A gadget left over from the previous round is put away before the fields are reset, so that it
  // gets its Deselect call while the ids still name it.
  DeselectGadget();
  m_Ld.m_RequestedEquip = kEquipNothing;
  m_Ld.m_AllowSelect = 1;
}

// Refusals come first and change nothing: unsettled payloads, a turn that forbids selection, or a
// deployed gadget that will not let go. Then the running gadget may absorb the request by
// chaining; otherwise the old gadget is deselected and the new one set up and selected. In a
// simulation the refusals and the chaining are skipped, so the AI can try any equipment in range.
// The result is false only for a refusal or an index out of range.
bool GadgetMan::RequestEquip(int32_t iEquip, GadgetParams* pParams) {
  const auto watch = WatchLogical(m_Ld);
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) {
    QebAssertFailed("GadgetMan", __LINE__, "EquipID < kEquip_Max");
    return false;
  }
  const bool bInSim = IsInSimulation();
  const bool bVehicleOrStatic = EquipIsVehicleWeapon(iEquip) || EquipIsStaticGun(iEquip);
  BaseGadget* pCurrent = GetCurrentGadget();
  if (!bInSim) {
    if (!AreCurrentPayloadsDone()) return false;
    if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
        pStats != nullptr && !pStats->IsWeaponSelectAllowed()) {
      // When the turn forbids weapon selection a static gun may still be taken, provided the owner
      // flags do not carry kOwner_FirePermitted; null parameters count as not carrying it.
      const bool bStaticOk =
          EquipIsStaticGun(iEquip) &&
          (pParams == nullptr || !pParams->m_OwnerFlags.Get(GadgetParams::kOwner_FirePermitted));
      if (!bStaticOk) return false;
    }
    if (pCurrent != nullptr && !bVehicleOrStatic) {
      // On success the running gadget stays current and is not deselected. Only the request
      // changes, so m_EquipID goes on naming the equipment the gadget was set up for until
      // UpdateGadget performs the hand-over.
      if (pCurrent->TryChainGadget(iEquip)) {
        m_Ld.m_RequestedEquip = iEquip;
        return true;
      }
      // Only a deployed gadget can refuse. One that has not deployed is replaced without being
      // asked, and vehicle weapons and static guns skip this test altogether.
      if (pCurrent->HasDeployed() && !pCurrent->CanSwitchEquip(iEquip, pParams)) return false;
    }
    if (m_Ld.m_AllowSelect == 0 && pCurrent != nullptr && pCurrent->GetDeploymentCount() != 0 &&
        !bVehicleOrStatic)
      QebAssertFailed(
          "GadgetMan", __LINE__,
          "m_Ld.m_AllowSelect || m_Ld.m_GadgetID == kGadget_Null || "
          "(m_Gadgets[m_Ld.m_GadgetID]->GetDeploymentCount() == 0) || EquipIsVehicleWeapon(EquipID) || "
          "EquipIsStaticGun(EquipID)");
  }
  m_Ld.m_AllowSelect = 0;
  if (m_Ld.m_GadgetID != kGadget_Null) DeselectCurrent(pParams);
  // Compared before the next line overwrites m_EquipID; afterwards the two would always be equal.
  const bool bChanged = iEquip != m_Ld.m_EquipID;
  m_Ld.m_RequestedEquip = m_Ld.m_EquipID = iEquip;
  const uint32_t uKind = EquipEnum::GetGadgetType(iEquip);
  // The unsigned comparison takes in every value from kGadget_Max upwards. Such a kind becomes the
  // null gadget: nothing is set up or selected, yet the request still counts as granted.
  m_Ld.m_GadgetID = uKind < static_cast<uint32_t>(kGadget_Max) ? static_cast<int32_t>(uKind) : kGadget_Null;
  BaseGadget* pGadget = GetCurrentGadget();
  if (pGadget != nullptr) {
    // The real match sets the gadget up on each request. A simulation does so only when the
    // equipment differs from the current one, so selecting the same one again reuses the settings
    // already read; after DeselectGadget m_EquipID is kEquipNothing and the set-up runs again.
    if (!bInSim || bChanged) pGadget->SetUp(iEquip, EquipData::GetDatum(iEquip));
    pGadget->Select(pParams);
    // Synthetic inputs from the previous trial would otherwise still be held when the gadget
    // starts anew.
    if (bInSim) pGadget->ResetInputs();
  }
  return true;
}

// Runs the current gadget for one step, then deals with what it asks for in a fixed order:
// hand-over first, then a plain deselect, then equipping the same weapon again. At most one of the
// last two happens in a call. Simulations stop after the step itself, so their gadget stays
// selected until their owner changes it.
void GadgetMan::UpdateGadget(GadgetParams& rParams) {
  const auto watch = WatchLogical(m_Ld);
  if (!m_bEnabled) return;
  BaseGadget* pGadget = GetCurrentGadget();
  if (pGadget == nullptr) return;
  // A simulation's gadget keeps the simulation's clock, which runs many
  // steps within one tick of the match: its bullet and swing timers run
  // by it.
  if (m_SimulationID != -1) rParams.m_Time = m_fSimulationTime;
  // While a creature is being chosen only the selection gadget runs.
  if (IsZarnSelectionActive()) {
    // The step goes to the selection gadget, but pGadget still names the current one, so the
    // requests below are those of the gadget that waits for the choice.
    if (BaseGadget* pSelect = m_Gadgets[kGadget_ZarnSelect]) pSelect->UpdateGadget(rParams);
  } else {
    pGadget->UpdateGadget(rParams);
  }
  if (IsInSimulation()) return;
  // A hand-over makes the chained kind current; each step drops a gadget,
  // so the walk ends within the number of kinds.
  for (int32_t iGuard = 0; pGadget != nullptr && pGadget->IsHandOverRequested() && iGuard < kGadget_Max;
       ++iGuard) {
    // Both values are read before DeselectCurrent, because the old gadget may drop its chain when
    // it is put away.
    const int32_t iNext = pGadget->GetChainedGadgetID();
    const int32_t iNextEquip = pGadget->GetChainedEquipID();
    DeselectCurrent(&rParams);
    // A chained kind of kGadget_Max or more means that nothing follows: the null gadget becomes
    // current and the walk ends, since GetCurrentGadget then gives null.
    if (iNext >= kGadget_Max) {
      m_Ld.m_GadgetID = kGadget_Null;
      m_Ld.m_EquipID = kEquipNothing;
    } else {
      m_Ld.m_GadgetID = iNext;
      m_Ld.m_EquipID = iNextEquip;
    }
    pGadget = GetCurrentGadget();
  }
  if (pGadget == nullptr) return;
  // Asked of the gadget that is current after the walk, so a gadget that has just been handed over
  // to can be put away in the same call.
  if (pGadget->IsDeselectRequested()) {
    DeselectCurrent(&rParams);
    m_Ld.m_GadgetID = kGadget_Null;
    m_Ld.m_EquipID = kEquipNothing;
    return;
  }
  if (!pGadget->IsReequipRequested(&rParams)) return;
  // The gadget is put away in both outcomes, so a repeated equip starts from a fresh set-up and
  // not from the state after firing.
  DeselectCurrent(&rParams);
  const int32_t iEquip = pGadget->GetEquipID();
  bool bAgain = false;
  // When disabled weapons end the turn, vehicle weapons and static guns are equipped again without
  // looking at the team's ammunition or delay.
  if (MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn() &&
      (EquipIsVehicleWeapon(iEquip) || EquipIsStaticGun(iEquip))) {
    bAgain = true;
  } else if (rParams.m_Input.m_CurrentTeamIndex >= 0) {
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    const uint32_t uTeam = static_cast<uint32_t>(rParams.m_Input.m_CurrentTeamIndex);
    // Any ammunition count other than 0 will do, but the delay must be exactly 0. Ammunition 2
    // with delay 0 equips again; ammunition 2 with delay 1, or ammunition 0, puts the weapon away.
    bAgain =
        pTeams != nullptr && pTeams->GetAmmo(uTeam, iEquip) != 0 && pTeams->GetEquipDelay(uTeam, iEquip) == 0;
  }
  if (bAgain) {
    pGadget->SetUp(iEquip, EquipData::GetDatum(iEquip));
    pGadget->Select(nullptr);
    // Tells the caller through its own parameters that the selection was renewed in this step; the
    // kind and equipment in m_Ld do not show it, as they stay the same.
    rParams.m_StateFlags.Set(GadgetParams::kState_Reequipped, true);
  } else {
    m_Ld.m_GadgetID = kGadget_Null;
    m_Ld.m_EquipID = kEquipNothing;
  }
}

// ---- by equipment ----

bool GadgetMan::IsAutoSelectNextTurn(int32_t iEquip) {
  // The match type decides before the index is checked, so in such a match even an equipment out
  // of range answers true. Otherwise the equipment's own data decides, and a missing entry means
  // false.
  if (MatchSpec::IsAlive() && static_cast<uint32_t>(MatchSpec::GetType()) == 1) return true;
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) return false;
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  if (pDatum == nullptr) return false;
  bool bAuto = false;
  if (FAILED(QebScript::ToBool(pDatum, "?Gadget.AutoSelectNextTurn", bAuto))) return false;
  return bAuto;
}

float GadgetMan::GetRetreatTime(int32_t iEquip) const {
  const BaseGadget* pGadget = iEquip >= 0 && iEquip < EquipEnum::kEquip_Max
                                  ? GetGadget(static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)))
                                  : nullptr;
  if (pGadget == nullptr) {
    QebAssertFailed("GadgetMan", __LINE__, "pGadget != 0");
    return 0.0f;
  }
  // One gadget serves all equipment of its kind and holds the settings of the last set-up only.
  // Asking for another equipment is reported, and the time returned is then that of the one set
  // up.
  if (pGadget->GetEquipID() != iEquip)
    QebAssertFailed("GadgetMan", __LINE__,
                    "m_Gadgets[gadgetID]->GetEquipID() == equipID && \"Getting gadget setting for mismatched "
                    "(unselected) equip!\"");
  return pGadget->GetRetreatTime();
}

bool GadgetMan::HasLaserSight(int32_t iEquip) const {
  BaseGadget* pGadget = iEquip >= 0 && iEquip < EquipEnum::kEquip_Max
                            ? GetGadget(static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)))
                            : nullptr;
  return pGadget != nullptr && pGadget->HasLaserSight();
}

// The shared lookup behind the queries below. iLine is the caller's line, so a report points at
// the query and not at this function. A mismatch is reported but the gadget is still returned;
// null means a bad index or a gadget that was never made.
BaseGadget* GadgetMan::GetGadgetForEquip(int32_t iEquip, int32_t iLine, const char* pszMismatch) const {
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) return nullptr;
  BaseGadget* pGadget = GetGadget(static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)));
  if (pGadget != nullptr && pGadget->GetEquipID() != iEquip)
    QebAssertFailed("GadgetMan", iLine,
                    pszMismatch != nullptr ? pszMismatch
                                           : "pGadget->GetEquipID() == equipID && \"Getting gadget setting for "
                                             "mismatched (unselected) equip!\"");
  return pGadget;
}

namespace GadgetManLocal {
template <class T>
T* As(BaseGadget* pGadget) {
  // Checks the class before casting, so null and a gadget of another class both give null. Derived
  // classes pass, which lets one query serve a whole family of gadgets.
  return (pGadget != nullptr && pGadget->GetClass()->IsKindOf(&T::c_class)) ? static_cast<T*>(pGadget)
                                                                            : nullptr;
}
const BasePayload* PayloadTemplate(int32_t iEquip) {
  const int32_t iPayload = static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip));
  // Equipment without a payload, or with a kind outside the manager's range, has no template;
  // callers then turn to the gadget's own explosion settings.
  if (iPayload <= PayloadMan::kPayload_None || iPayload >= PayloadMan::kPayload_Max) return nullptr;
  const PayloadMan* pPayloads = PayloadMan::GetInstance();
  return pPayloads != nullptr ? pPayloads->GetPayloadTemplate(iPayload) : nullptr;
}
}  // namespace GadgetManLocal

float GadgetMan::GetGunHitDistance(int32_t iEquip, int32_t iZarn, int32_t iVehicle, const XVector2f& start,
                                   const XVector2f& dir) const {
  auto* pGun = GadgetManLocal::As<DirectFireGadget>(GetGadgetForEquip(iEquip, __LINE__));
  if (pGun == nullptr) {
    QebAssertFailed("GadgetMan", __LINE__, "!\"Tried to get gun hit distance of invalid weapon!\"");
    // -1 marks an equipment that is not a gun, since 0 could be taken for a hit right at the
    // muzzle.
    return -1.0f;
  }
  int32_t iKind = 0;
  XVector2f pos{0.0f, 0.0f}, vel{0.0f, 0.0f};
  // The kind, position and velocity of what was hit are required outputs of the gadget's trace,
  // but only the distance is passed on.
  return pGun->GetHitDistance(iZarn, iVehicle, start, dir, iKind, pos, vel);
}

float GadgetMan::GetMaxGunRange(int32_t iEquip) const {
  const auto* pGun = GadgetManLocal::As<DirectFireGadget>(GetGadgetForEquip(iEquip, __LINE__));
  if (pGun == nullptr) {
    QebAssertFailed("GadgetMan", __LINE__, "!\"Tried to get max gun range of invalid weapon!\"");
    return 0.0f;
  }
  return pGun->GetDirectFireMaxRange();
}

XVector2f GadgetMan::GetTargetCentre(int32_t iEquip, const XVector2f& pos, int32_t iFacing) const {
  const auto* pMelee = GadgetManLocal::As<PunchGadget>(GetGadgetForEquip(iEquip, __LINE__));
  if (pMelee == nullptr) {
    QebAssertFailed("GadgetMan", __LINE__, "!\"Tried to get target position of invalid weapon!\"");
    // An equipment that is not a melee weapon gets the given position back unchanged, and
    // GetTargetSize gives it an empty box.
    return pos;
  }
  return pMelee->GetTargetCentre(pos, iFacing);
}

XVector2f GadgetMan::GetTargetSize(int32_t iEquip) const {
  const auto* pMelee = GadgetManLocal::As<PunchGadget>(GetGadgetForEquip(iEquip, __LINE__));
  if (pMelee == nullptr) {
    QebAssertFailed("GadgetMan", __LINE__, "!\"Tried to get target size of invalid weapon!\"");
    return XVector2f{0.0f, 0.0f};
  }
  return pMelee->GetTargetSize();
}

float GadgetMan::GetBulletDelay(int32_t iEquip) const {
  const auto* pLauncher = GadgetManLocal::As<ProjectileGadget>(GetGadgetForEquip(iEquip, __LINE__));
  // Equipment that fires no projectiles is an ordinary case here, so it gets 0 without a report,
  // unlike the gun and melee queries above.
  return pLauncher != nullptr ? pLauncher->GetBulletDelay() : 0.0f;
}

float GadgetMan::GetTotalFiringTime(int32_t iEquip) const {
  const auto* pLauncher = GadgetManLocal::As<ProjectileGadget>(GetGadgetForEquip(iEquip, __LINE__));
  return pLauncher != nullptr ? pLauncher->GetTotalFiringTime() : 0.0f;
}

float GadgetMan::GetMaxDamage(int32_t iEquip) const {
  // The payload's template is preferred, because it can be read without the equipment being set
  // up. Only equipment without one depends on the gadget's present settings.
  if (const BasePayload* pTemplate = GadgetManLocal::PayloadTemplate(iEquip))
    return pTemplate->GetExplosion().m_ShockDamageMax;
  const BaseGadget* pGadget = GetGadgetForEquip(iEquip, __LINE__);
  return pGadget != nullptr ? pGadget->GetExplosionDesc().m_ShockDamageMax : 0.0f;
}

float GadgetMan::GetExplosionRange(int32_t iEquip) const {
  if (const BasePayload* pTemplate = GadgetManLocal::PayloadTemplate(iEquip))
    return pTemplate->GetExplosionRange();
  const BaseGadget* pGadget = GetGadgetForEquip(iEquip, __LINE__);
  if (pGadget == nullptr) return 0.0f;
  const ExplosionDesc desc = pGadget->GetExplosionDesc();
  // The larger of the two ranges counts: shock 60 and push 80 give 80. fmax also passes over a
  // value that is not a number when the other one is valid.
  return std::fmax(desc.m_ShockRangeMax, desc.m_PushRangeMax);
}

bool GadgetMan::GetGadgetResources(int32_t iEquip, GadgetResources& rOut) {
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) {
    QebAssertFailed("GadgetMan", __LINE__, "Index < kEquip_Max");
    return false;
  }
  const QebScript::Datum* pEquip = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pEquip != nullptr ? pEquip->FindChild("Gadget") : nullptr;
  if (pGadget == nullptr) return false;
  auto text = [pGadget](const char* pszKey, std::string& rOut) {
    const char* psz = nullptr;
    // A missing text leaves the caller's string as it was, so defaults can be put into rOut
    // beforehand and survive for each key the data omits.
    if (SUCCEEDED(QebScript::AsText(pGadget, pszKey, psz)) && psz != nullptr) rOut = psz;
  };
  text("?ResourceMesh", rOut.m_Mesh);
  text("?AttachmentPoint", rOut.m_AttachmentPoint);
  text("?AimAnim", rOut.m_AimAnim);
  text("?HoldAnim", rOut.m_HoldAnim);
  text("?FireAnim", rOut.m_FireAnim);
  QebScript::ToNumber(pGadget, "?DeploymentTime", rOut.m_DeploymentTime);
  return true;
}

bool GadgetMan::ExplodeEquipAt(int32_t iEquip, float fX, float fY) {
  // Refused in the real match: this makes an explosion without anything having been fired, which
  // only a simulation may do.
  if (m_SimulationID == -1) return false;
  if (const BasePayload* pTemplate = GadgetManLocal::PayloadTemplate(iEquip)) {
    ExplosionDesc desc = pTemplate->GetExplosion();
    // The payload path negates y for the explosion record, so fY 50 is stored as -50. The gadget
    // path further down passes fY on unchanged.
    desc.SetPosition(fX, -fY);
    desc.SetSimulationID(m_SimulationID);
    // Position, simulation id and range are completed before AddExplosion, and they are written to
    // a copy so that the shared template keeps its own values.
    desc.CalculateRange();
    if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
    return true;
  }
  BaseGadget* pGadget =
      GetGadgetForEquip(iEquip, __LINE__,
                        "m_Gadgets[gadgetType]->GetEquipID() == equipType && \"Getting gadget setting for mismatched "
                        "(unselected) equip!\"");
  if (pGadget == nullptr) return false;
  pGadget->ExplodeAt(iEquip, fX, fY);
  return true;
}

void GadgetMan::RegisterGadgetRanges(int32_t iEquip) {
  // Needs the equipment to be set up like the queries above, since the gadget registers the ranges
  // for its present state.
  if (BaseGadget* pGadget = GetGadgetForEquip(iEquip, __LINE__)) pGadget->RegisterLogicalRanges();
}

float GadgetMan::GetJetPackMaxSpeed() const {
  const auto* pJet = GadgetManLocal::As<JetPackGadget>(GetGadget(kGadget_JetPack));
  if (pJet == nullptr) return 0.0f;
  float fX = 0.0f, fY = 0.0f;
  pJet->GetMaxSpeed(fX, fY);
  // The gadget reports a limit for each axis; only the horizontal one is returned.
  return fX;
}

// ---- the AI's synthetic input ----

bool GadgetMan::SetGadgetInput(int32_t iInput, float fValue) {
  BaseGadget* pGadget = GetCurrentGadget();
  // False means that no gadget is selected or that the gadget did not take the input, so a caller
  // cannot tell the two apart.
  return pGadget != nullptr && pGadget->SetInputValue(iInput, fValue);
}

bool GadgetMan::ClearGadgetInput(int32_t iInput) {
  BaseGadget* pGadget = GetCurrentGadget();
  return pGadget != nullptr && pGadget->SetInputZero(iInput);
}

void GadgetMan::ResetGadgetInputs() {
  if (BaseGadget* pGadget = GetCurrentGadget()) pGadget->ResetInputs();
}

void GadgetMan::SetGadgetWatcher(GadgetWatcher* pWatcher) {
  // The watcher goes to the gadget that is current now, and the manager keeps no note of it. It
  // has to be set after RequestEquip, and again after a change to another gadget.
  if (BaseGadget* pGadget = GetCurrentGadget()) pGadget->SetWatcher(pWatcher);
}

void GadgetMan::SetFuseTime(uint32_t uFuseIndex) {
  // The helper belongs to the manager and is shared by its gadgets, so the fuse set here holds for
  // whichever gadget is used next, not just for the current one.
  if (m_pFuseTimeHelper != nullptr) m_pFuseTimeHelper->SetFuseTime(uFuseIndex);
}

void GadgetMan::RegisterHelperRanges() {
  // Each helper is registered on its own, so one that could not be made does not keep the others
  // out.
  if (m_pTargetHelper != nullptr) m_pTargetHelper->RegisterLogicalRanges();
  if (m_pFuseTimeHelper != nullptr) m_pFuseTimeHelper->RegisterLogicalRanges();
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->RegisterLogicalRanges();
}

void GadgetMan::SetTargetInput(int32_t iInput, float fValue) {
  // Works without a selected gadget, unlike SetGadgetInput, because target inputs live in the
  // shared helper.
  if (m_pTargetHelper != nullptr) m_pTargetHelper->SetInputValue(iInput, fValue);
}

void GadgetMan::ClearTargetInput(int32_t iInput) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->ClearInput(iInput);
}

void GadgetMan::SetTargetPosition(float fX, float fY) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->SetTargetPosition(fX, fY);
}

void GadgetMan::SetStrikeDirection(int32_t iDirection) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->SetStrikeDirection(iDirection);
}

void GadgetMan::SetAimAngle(int32_t iFacing, float fAngle) {
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->SetAimAngle(iFacing, fAngle);
}

float GadgetMan::GetAimVector(int32_t iFacing, XVector2f* pOut) const {
  // Without the helper the answer is 0 and *pOut is not written, so callers should give the vector
  // a value first.
  return m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAimVector(iFacing, pOut) : 0.0f;
}

float GadgetMan::GetAimBaseAngle() const {
  return m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAngleOffset() : 0.0f;
}

// ---- creature selection ----

bool GadgetMan::HasSelectHelper(int32_t iLine) const {
  // Simulation managers have no selection helper, so the calls that go through here belong to the
  // real match; elsewhere they are reported under the caller's line and do nothing.
  if (m_pZarnSelectHelper != nullptr) return true;
  QebAssertFailed("GadgetMan", iLine, "m_ZarnSelectHelper != nullptr");
  return false;
}

void GadgetMan::StartZarnSelection(uint32_t uTeam, uint32_t uUnit) {
  if (HasSelectHelper(__LINE__))
    m_pZarnSelectHelper->Start(static_cast<int32_t>(uTeam), static_cast<int32_t>(uUnit));
}

void GadgetMan::StartZarnSelectionAutomatic(uint32_t uTeam, uint32_t uUnit) {
  if (!HasSelectHelper(__LINE__)) return;
  const uint8_t uFlags = m_pZarnSelectHelper->GetFlags();
  // The immediate flag is lent to this one Start call and the former flags are put back right
  // after it, so a later StartZarnSelection behaves as before.
  m_pZarnSelectHelper->SetFlags(uFlags | ZarnSelectHelper::kFlag_Immediate);
  m_pZarnSelectHelper->Start(static_cast<int32_t>(uTeam), static_cast<int32_t>(uUnit));
  m_pZarnSelectHelper->SetFlags(uFlags);
}

void GadgetMan::SetZarnSelectionFlags(bool bOn) {
  if (!HasSelectHelper(__LINE__)) return;
  const uint8_t uBoth = ZarnSelectHelper::kFlag_Immediate | ZarnSelectHelper::kFlag_Second;
  const uint8_t uFlags = m_pZarnSelectHelper->GetFlags();
  // Both flags are switched together and the other bits kept. The cast is needed because ~ and &
  // work on int, while the flags are one byte.
  m_pZarnSelectHelper->SetFlags(bOn ? (uFlags | uBoth) : static_cast<uint8_t>(uFlags & ~uBoth));
}

void GadgetMan::UpdateZarnSelection() {
  if (HasSelectHelper(__LINE__)) m_pZarnSelectHelper->Update();
}

void GadgetMan::StopZarnSelection() {
  if (HasSelectHelper(__LINE__)) m_pZarnSelectHelper->Stop();
}

bool GadgetMan::ApplyZarnSelection() { return HasSelectHelper(__LINE__) && m_pZarnSelectHelper->Commit(); }

bool GadgetMan::IsZarnSelectionActive() const {
  // Tests the pointer itself instead of using HasSelectHelper: UpdateGadget asks this on each
  // step, also in simulations, where a missing helper is normal and must not be reported.
  return m_pZarnSelectHelper != nullptr &&
         m_pZarnSelectHelper->GetState() == ZarnSelectHelper::kState_Selecting;
}

int32_t GadgetMan::GetSelectedZarn() const {
  // -1 outside an active selection, so the helper's last choice does not show through once
  // selecting has ended.
  return IsZarnSelectionActive() ? m_pZarnSelectHelper->GetSelectedZarn() : -1;
}

// ---- snapshot data ----

FLOW_DATA_DEFINE_CHAIN(GadgetMan, BaseManager, m_Ld)

uint32_t GadgetMan::RestoreData(const uint8_t* pIn) {
  // The block is copied into a local first, so the checks read aligned fields whatever the
  // alignment of pIn and m_Ld is untouched until they all pass.
  GadgetData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: a bad kind or equipment is
  // refused whole.
  if (incoming.m_GadgetID >= 0 && incoming.m_GadgetID < kGadget_Max && incoming.m_EquipID >= 0 &&
      incoming.m_EquipID <= EquipEnum::kEquip_Max && incoming.m_RequestedEquip >= 0 &&
      incoming.m_RequestedEquip <= EquipEnum::kEquip_Max && incoming.m_AllowSelect <= 1)
    FlowData::Restore(this, "GadgetMan", &m_Ld, pIn, kOwnDataSize);
  // Moves past this block whether it was accepted or refused and returns the full size, so the
  // blocks behind it stay lined up. The base's part is restored in either case.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string GadgetMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "GadgetMan";
  // The base counts offsets from the start of its own block: offset kOwnDataSize + 4 here is its
  // offset 4.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void GadgetMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // The texts follow the order of the snapshot, this class's block before the base's, so a
  // difference can be matched to its place in the data.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
